// One unit of work on the engine for a writer of many rows. It begins when
// made and is rolled back when it goes out of scope uncommitted, whatever was
// thrown on the way, so no transaction is ever left open on the program's one
// connection.
#pragma once

namespace pellmor::data {

class Engine;

class Batch {
public:
    // Throws DbError when the engine cannot begin one.
    explicit Batch(Engine& engine);
    ~Batch() noexcept;
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Throws DbError; the unit is then rolled back and over.
    void commit();
    // The engine ended the unit by itself (a full disk or an I/O error can
    // make it roll back everything written since the begin).
    bool lostByEngine() const;
    bool open() const { return open_; }

private:
    Engine& engine_;
    bool open_ = true;
};

} // namespace pellmor::data
