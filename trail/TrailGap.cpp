/*
 * Appends one line for each missing trail entry to a file in the application data folder and, at
 * the next start, counts those lines and deletes the file. rememberTrailGap and takeTrailGap both
 * reach the file through trailGapFile, which setTrailGapFile can redirect; an empty override falls
 * back to the standard location.
 */
#include "trail/TrailGap.h"

#include "engines/IgnoredErrors.h"

#include <QDateTime>
#include <QStandardPaths>

#include <fstream>
#include <stdexcept>

namespace pellmor::data {
namespace {

// A function-local static, so the override exists from its first use.
std::filesystem::path& overriddenFile()
{
    static std::filesystem::path file;
    return file;
}

} // namespace

std::filesystem::path trailGapFile()
{
    if (!overriddenFile().empty())
        return overriddenFile();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return std::filesystem::path(folder.toStdString()) / "trail-gap";
}

void setTrailGapFile(std::filesystem::path file) { overriddenFile() = std::move(file); }

void rememberTrailGap(const std::string& reason)
{
    ignoringErrors("remember the gap in the audit trail", [&] {
        const std::filesystem::path file = trailGapFile();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::app);
        // One line a missing step: its time, then the reason on one line.
        std::string line = reason;
        // Line breaks in the reason become spaces so a step stays on one line and takeTrailGap
        // counts it once.
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        out << QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() << ' ' << line << '\n';
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
    });
}

std::optional<TrailGap> takeTrailGap()
{
    const std::filesystem::path file = trailGapFile();
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    TrailGap gap;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        // Lines are appended, so the timestamp before the first space of the first nonempty line
        // is the earliest gap.
        if (gap.steps++ == 0)
            gap.since = line.substr(0, line.find(' '));
    }
    // The stream is closed before the remove; a remove that fails is ignored, so the same gap is
    // reported again at the next start.
    in.close();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // A file of blank lines only is deleted and reports nothing.
    if (gap.steps == 0)
        return std::nullopt;
    return gap;
}

} // namespace pellmor::data
