// Starts the program's objects like its entry does, on a database of the
// benchmark's choosing, with the check dialog shown and a table selected.
#pragma once

#include "app/Pellmor.h"
#include "kit/ProgramDirectory.h"
#include "bench/BenchDesktop.h"
#include "check/CheckAuditAction.h"
#include "data/DbAccess.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <fstream>

namespace pellmor::bench {

struct ProgramUnderBench {
    ProgramUnderBench(const std::string& database, const std::string& table)
    {
        std::ofstream(dir.filePath("konf.ini").toStdString())
            << "[Check]\nCheck=Turnusablesung\nCheck1=01\n[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source="
            << database << "\n";
        ui::setProgramDirectory(dir.path().toStdString());
        new TDbAccess();
        new TPellmor();
        new TCheckAuditAction();
        CheckAuditAction->FormShow();
        QListWidget* list = CheckAuditAction->ListBox2;
        list->setCurrentItem(list->findItems(QString::fromStdString(table), Qt::MatchExactly).value(0));
    }

    BenchDesktop desktop;
    QTemporaryDir dir;
};

} // namespace pellmor::bench
