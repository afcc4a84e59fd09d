#include "ui/Pellmor.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"
#include "engines/DbError.h"
#include "engines/IgnoredErrors.h"
#include "engines/ValueText.h"
#include "export/WorkbookFolder.h"
#include "trail/TrailGap.h"
#include "trail/TrailNewest.h"
#include "ui/CheckAuditAction.h"
#include "ui/DbAccess.h"
#include "ui/kit/Desktop.h"
#include "ui/kit/Form.h"
#include "ui/kit/HandlerGuard.h"
#include "ui/kit/ProgramDirectory.h"

#include <QApplication>
#include <QSessionManager>

TPellmor* Pellmor = nullptr;

using pellmor::ui::desktop;
using pellmor::data::ignoringErrors;

namespace {
QString text(const std::string& value) { return QString::fromStdString(value); }

// The platform check of the start-up: the program runs on every Linux desktop.
bool platformIsSupported() { return true; }

const char* openFailureMessage(pellmor::data::ErrorKind kind)
{
    switch (kind) {
    case pellmor::data::ErrorKind::Database:
        return pellmor::messages::kDatabaseFailure;
    case pellmor::data::ErrorKind::InputOutput:
        return pellmor::messages::kInputOutputFailure;
    default:
        return pellmor::messages::kConnectionFailure;
    }
}
} // namespace

TPellmor::TPellmor(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("Pellmor");
    setWindowTitle("Dovuv AVUZUR");
    setFixedSize(190, 8);
    Pellmor = this;
    FormCreate();
}

TPellmor::~TPellmor()
{
    if (Pellmor == this)
        Pellmor = nullptr;
}

void TPellmor::FormCreate()
{
    pellmor::ui::setApplicationExceptionHandler(
        [this](std::exception_ptr error) { AppException(nullptr, error); });
    // Qt would append a display name to every window caption; the title is
    // kept for the message boxes instead.
    pellmor::ui::setApplicationTitle("Dovuv AVUZUR");
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (EndSessionQuery() == 0)
                manager.cancel();
        });
    }

    // Workbooks of the grid export live in a folder of this run, removed at
    // the end; a crashed run's folder goes at a later start.
    pellmor::exporting::removeStaleWorkbookFolders();
    pellmor::ui::setAtProcessEnd([] { pellmor::exporting::removeWorkbookFolder(); });

    readConfiguration();

    if (!platformIsSupported())
        fatalExit(pellmor::messages::kWrongPlatform);
    if (ProviderText.size() <= 9)
        fatalExit(pellmor::messages::kNoConnectionString);

    auto& connection = DbAccess->ADOConnection1;
    const bool handedOver = ignoringErrors("hand over the connection string", [&] {
        connection.setConnectionString(ConnectionString.toStdString());
        connection.setProvider(ProviderText.toStdString());
    });
    if (!handedOver)
        pellmor::ui::endProcess(0);

    try {
        connection.open();
    } catch (const pellmor::data::DbError&) {
        try {
            connection.setConnected(true);
        } catch (const pellmor::data::DbError& second) {
            // The engine's reason goes on a line under the fixed text, so the
            // auditor can tell a locked file from a read-only one.
            fatalExit(openFailureMessage(second.kind()), QString::fromStdString(second.what()));
        }
    }
    reportTrailGap();
}

void TPellmor::reportTrailGap()
{
    // Said once, each: what is reported is forgotten.
    if (const std::optional<std::string> lost = pellmor::data::lostNewestEntry(DbAccess->ADOConnection1))
        desktop().noticeBox(QString::fromStdString(*lost));
    const std::optional<pellmor::data::TrailGap> gap = pellmor::data::takeTrailGap();
    if (!gap)
        return;
    desktop().noticeBox(QString("The audit trail has a gap: %1 since %2 (UTC) could not be recorded. The log names the "
                                "reasons.")
                            .arg(gap->steps == 1 ? QString("1 step") : QString("%1 steps").arg(gap->steps))
                            .arg(QString::fromStdString(gap->since)));
}

void TPellmor::readConfiguration()
{
    const std::filesystem::path file = pellmor::ui::programDirectory() / "konf.ini";
    const auto profile = pellmor::config::ProfileFile::load(file);
    const pellmor::config::SettingsRead read = pellmor::config::readSettings(profile);
    const auto& s = read.settings;
    DateSeparatorText = text(s.dateSeparatorText);
    pellmor::data::setDateSeparator(s.dateSeparator);
    CheckTypeText = text(s.checkTypeText);
    CheckTypeCode = text(s.checkTypeCode);
    if (read.providerMissing) {
        // Without the file the fixed text alone would not say where to put it.
        fatalExit(pellmor::messages::kNoProvider,
                  profile.unreadReason().empty()
                      ? QString()
                      : QString("konf.ini was looked for at %1: %2")
                            .arg(QString::fromStdString(file.string()), QString::fromStdString(profile.unreadReason())));
    }
    ProviderText = text(s.providerText);
    Driver = text(s.driver);
    Extend1 = text(s.extend1);
    Pfad = text(s.pfad);
    UID = text(s.uid);
    UIPWD = text(s.uipwd);
    ConnectionString = text(s.connectionString);
}

void TPellmor::closeConnectionQuietly()
{
    if (!DbAccess)
        return;
    ignoringErrors("close the connection", [] {
        DbAccess->ADOConnection1.setConnected(false);
        DbAccess->ADOConnection1.close();
    });
}

void TPellmor::fatalExit(const char* message, const QString& reason)
{
    closeConnectionQuietly();
    desktop().errorBox(QString::fromUtf8(message) + reason);
    pellmor::ui::endProcess(0);
}

void TPellmor::FormShow()
{
    Datumformat();
    if (CheckAuditAction)
        desktop().showModal(*CheckAuditAction);
    closeConnectionQuietly();
    pellmor::ui::endProcess(0);
}

void TPellmor::Datumformat()
{
    try {
        pellmor::data::setShortDateFormat(pellmor::data::kProgramShortDateFormat);
    } catch (const std::exception& e) {
        pellmor::data::logIgnoredError("the date format", e);
        desktop().errorBox(QString::fromUtf8(pellmor::messages::kDateFormatFailure));
        closeConnectionQuietly();
        pellmor::ui::endProcess(0);
    }
}

void TPellmor::PlaySound()
{
    ignoringErrors("the beep", [] { desktop().beep(); });
}

void TPellmor::AppException(QObject*, std::exception_ptr error)
{
    // Exceptions that no handler caught are dropped without a message; the
    // event that raised them simply ends, and the log keeps the cause.
    pellmor::data::logIgnoredError("an event handler", error);
}

int TPellmor::EndSessionQuery() { return 0; }

void TPellmor::EndSessionNotice() {}
