// A step whose query or file fails tells the auditor so: an error box with
// the step's fixed text and the reason on the line under it (the reader's
// line and column, the engine's message, the file's error). An empty grid
// after a failure must never pass for an empty result.
#pragma once

#include <QString>

#include <string>

namespace pellmor::ui {

inline constexpr const char* kCheckFailed = "Check not possible !";
inline constexpr const char* kDetailsFailed = "Details not possible !";
inline constexpr const char* kCrossTabFailed = "Cross Tab. not possible !";
inline constexpr const char* kSecondCrossTabFailed = "2. Rel. Cross Tab. not possible !";
inline constexpr const char* kDownloadFailed = "Download not possible !";
inline constexpr const char* kGridExportFailed = "Download to Excel not possible !\n\r";

// "Check not possible !\nThe query cannot be read: line 1, column 8: …"
QString failedStepText(const QString& fixedText, const std::string& reason);

// Shows that text in the error box.
void reportFailedStep(const QString& fixedText, const std::string& reason);

} // namespace pellmor::ui
