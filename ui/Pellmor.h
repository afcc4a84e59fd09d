// The main window. It is never displayed: it carries the start-up (exception
// policy, configuration, database connection) in its creation handler, and its
// show handler runs the check dialog and then ends the process.
#pragma once

#include "ui/Workspace.h"

#include <QWidget>

#include <exception>
#include <string>

class TPellmor : public QWidget {
    Q_OBJECT

public:
    explicit TPellmor(QWidget* parent = nullptr);
    ~TPellmor() override;

    // What the dialogs share; made with the main window, handed to each dialog.
    pellmor::ui::Workspace workspace;

    // Settings read from konf.ini, with their values before it is read.
    QString DateSeparatorText = ".";
    // The reading type, kept in the workspace.
    QString& CheckTypeText = workspace.CheckTypeText;
    QString& CheckTypeCode = workspace.CheckTypeCode;
    QString ProviderText;
    QString Driver, Extend1, Pfad, UID, UIPWD;
    QString ConnectionString;

    void FormCreate();
    [[noreturn]] void FormShow();
    void Datumformat();
    void PlaySound();
    void AppException(QObject* sender, std::exception_ptr error);
    // The answer to the session manager's question whether the session may end.
    int EndSessionQuery();
    void EndSessionNotice();

private:
    [[noreturn]] void fatalExit(const char* message, const QString& reason = {});
    void closeConnectionQuietly();
    // Says once that steps of an earlier run are missing from the audit trail.
    void reportTrailGap();
    void readConfiguration();
};

extern TPellmor* Pellmor;
