/*
 * Returns the directory set through setProgramDirectory, or, while that path is empty, the running
 * application's own directory as Qt reports it.
 */
#include "ui/kit/ProgramDirectory.h"

#include <QCoreApplication>

namespace pellmor::ui {
namespace {
std::filesystem::path& overridden()
{
    static std::filesystem::path directory;
    return directory;
}
} // namespace

std::filesystem::path programDirectory()
{
    if (!overridden().empty())
        return overridden();
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

void setProgramDirectory(std::filesystem::path directory) { overridden() = std::move(directory); }

} // namespace pellmor::ui
