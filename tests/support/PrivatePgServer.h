// A PostgreSQL server of one test alone (tests/support/pg_server.sh), which
// the test may stop and start again without ending the sessions of the tests
// that share the fixture's server. While it lives, PgServer::fromFixture()
// and the test databases (TestDatabase.h) of this process name it.
#pragma once

#include "support/PgServer.h"
#include "support/TempDir.h"

#include <QByteArray>

namespace pellmor::test {

class PrivatePgServer {
public:
    // Throws std::runtime_error when the server cannot be started.
    PrivatePgServer();
    // Stops the server and removes its cluster, also when the test failed
    // with the server halted.
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    // Ends every session, as an administrator's restart does; the cluster stays.
    void halt();
    // The halted server once more, on its port and socket.
    void resume();
    void restart()
    {
        halt();
        resume();
    }
    void resumeIfHalted()
    {
        if (halted_)
            resume();
    }

    PgServer server() const { return PgServer::fromFixture(); }

private:
    TempDir dir_;
    QByteArray previousState_;
    bool halted_ = false;
};

} // namespace pellmor::test
