#include "ui/StepFailure.h"

#include "ui/kit/Desktop.h"

namespace pellmor::ui {

QString failedStepText(const QString& fixedText, const std::string& reason)
{
    // The export's fixed text ends its own line already.
    const QString separator = fixedText.endsWith('\n') || fixedText.endsWith('\r') ? "" : "\n";
    return fixedText + separator + QString::fromStdString(reason);
}

void reportFailedStep(const QString& fixedText, const std::string& reason)
{
    desktop().errorBox(failedStepText(fixedText, reason));
}

} // namespace pellmor::ui
