// Starts the program's objects like its entry does, on a database of a
// PostgreSQL server as one auditor's role, with the check dialog shown, a
// table selected and the reading type of the auditor's konf.ini.
#pragma once

#include "app/Pellmor.h"
#include "bench/BenchDesktop.h"
#include "bench/PostgresBenchServer.h"
#include "check/CheckAuditAction.h"
#include "data/DbAccess.h"
#include "kit/ProgramDirectory.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <fstream>

namespace pellmor::bench {

struct PostgresProgramUnderBench {
    PostgresProgramUnderBench(const PgAddress& server, const std::string& database, const std::string& role,
                              const std::string& table, const std::string& typeCode)
    {
        std::ofstream(dir.filePath("konf.ini").toStdString())
            << "[Check]\nCheck=Ablesung " << typeCode << "\nCheck1=" << typeCode
            << "\n[Provider]\nProvider=PostgreSQL\n[Database]\nPfad=" << programConnection(server, database, role)
            << "\n";
        ui::setProgramDirectory(dir.path().toStdString());
        new TDbAccess();
        new TPellmor();
        new TCheckAuditAction();
        CheckAuditAction->FormShow();
        QListWidget* list = CheckAuditAction->ListBox2;
        QListWidgetItem* item = list->findItems(QString::fromStdString(table), Qt::MatchExactly).value(0);
        if (!item) {
            std::fprintf(stderr, "the check dialog lists no table %s for %s\n", table.c_str(), role.c_str());
            std::exit(1);
        }
        list->setCurrentItem(item);
    }

    BenchDesktop desktop;
    QTemporaryDir dir;
};

} // namespace pellmor::bench
