// Starts the program's objects like its entry does, on a database of the
// benchmark's choosing, with the check dialog shown and a table selected.
#pragma once

#include "bench/BenchDesktop.h"
#include "trail/TrailGap.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/Pellmor.h"
#include "ui/kit/ProgramDirectory.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace pellmor::bench {

// The konf.ini of the program under bench, written as it stands.
struct KonfIni {
    std::string text;
};

struct ProgramUnderBench {
    // On a database file, with the demo's reading type.
    ProgramUnderBench(const std::string& database, const std::string& table)
        : ProgramUnderBench(KonfIni{"[Check]\nCheck=Turnusablesung\nCheck1=01\n[Provider]\nProvider=SQLite\n[Database]\n"
                                    "Pfad=;Data Source=" + database + "\n"},
                            table)
    {
    }

    ProgramUnderBench(const KonfIni& konf, const std::string& table)
    {
        std::ofstream(dir.filePath("konf.ini").toStdString()) << konf.text;
        ui::setProgramDirectory(dir.path().toStdString());
        // The trail's own files of the desktop stay in the run's folder.
        data::setTrailGapFile(dir.filePath("trail-gap").toStdString());
        new TDbAccess();
        new TPellmor();
        new TCheckAuditAction(Pellmor->workspace);
        CheckAuditAction->FormShow();
        QListWidget* list = CheckAuditAction->ListBox2;
        QListWidgetItem* item = list->findItems(QString::fromStdString(table), Qt::MatchExactly).value(0);
        if (!item) {
            std::fprintf(stderr, "the check dialog lists no table %s\n", table.c_str());
            std::exit(1);
        }
        list->setCurrentItem(item);
    }

    // The details grid filled with the first readings of the table and the
    // text of their type, six columns, as a grid to export.
    static void showReadingsInDetails(int rows)
    {
        auto& details = DbAccess->ADODataSetDyn2;
        details.close();
        // The dialect of the auditors' queries limits the rows with TOP.
        details.setCommandText("SELECT TOP " + std::to_string(rows)
                               + " eableablg1.ANLAGE, eableablg1.SPARTE, eableablg1.ABLBELNR, eableablg1.ABLESTYP, "
                                 "eableablg1.ISTABLART, te614.TEXT40 FROM eableablg1 LEFT JOIN te614 ON "
                                 "eableablg1.ABLESTYP = te614.ABLESART");
        details.open();
    }

    BenchDesktop desktop;
    QTemporaryDir dir;
};

} // namespace pellmor::bench
