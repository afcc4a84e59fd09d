/*
 * Writes an import's progress to a FILE stream: a percentage while a file is scanned for its
 * column types, a running row count with rate and time left for each table, one closing line per
 * table, and a final summary. On a terminal it redraws a single line using a carriage return and
 * an erase-to-end escape, about five times a second. On a log it writes a full line at most every
 * five seconds. beginTable must come before rows and endTable, because they use the table's name,
 * expected count and start time.
 */
#include "tools/import/ProgressDisplay.h"

#include <unistd.h>

namespace pellmor::importing {
namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Rounds to the nearest second, so 59.5 gives "1 min 0 s" and 125.4 gives "2 min 5 s".
std::string duration(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

} // namespace

std::string groupedNumber(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Commas go in from the right, so an earlier insertion never shifts a later one. For "1234567"
    // a comma goes in at 4 and then at 1, giving "1,234,567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return (value < 0 ? "-" : "") + digits;
}

ProgressDisplay::ProgressDisplay(std::FILE* out, bool quiet)
    : out_(out), quiet_(quiet), terminal_(::isatty(::fileno(out)) == 1), started_(Clock::now())
{
}

void ProgressDisplay::scanning(const std::string& file, std::uint64_t bytesRead, std::uint64_t fileBytes)
{
    if (quiet_)
        return;
    const auto now = Clock::now();
    // The last call, with everything read, always passes the throttle. On a terminal it ends the
    // line; a log gets no 100 % line.
    const bool done = bytesRead >= fileBytes;
    if (!done && secondsBetween(lastShown_, now) < (terminal_ ? 0.2 : 5.0))
        return;
    lastShown_ = now;
    // A file of zero bytes counts as 100 % rather than dividing by zero. 3 of 8 bytes shows 37.
    const int percent = fileBytes ? static_cast<int>(bytesRead * 100 / fileBytes) : 100;
    const std::string text = file + ": reading the columns' types, " + std::to_string(percent) + " %";
    if (terminal_)
        std::fprintf(out_, done ? "\r%s\033[K\n" : "\r%s\033[K", text.c_str());
    else if (!done)
        std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void ProgressDisplay::beginTable(const std::string& table, std::optional<std::int64_t> expected)
{
    table_ = table;
    expected_ = expected;
    // lastShown_ is reset here as well, so the first row update of a table waits a full interval.
    tableStarted_ = lastShown_ = Clock::now();
}

std::string ProgressDisplay::line(std::int64_t done) const
{
    const double seconds = secondsBetween(tableStarted_, Clock::now());
    const double perSecond = seconds > 0 ? done / seconds : 0;
    std::string text = table_ + ": " + groupedNumber(done);
    if (expected_)
        text += " of " + groupedNumber(*expected_);
    text += " rows, " + groupedNumber(static_cast<std::int64_t>(perSecond)) + " rows/s";
    // Time left is shown only when the row count is known, the rate is above zero and the count is
    // not yet passed. For example, 50,000 of 200,000 rows in 10 s is 5,000 rows/s with 30 s left.
    if (expected_ && perSecond > 0 && *expected_ >= done)
        text += ", " + duration((*expected_ - done) / perSecond) + " left";
    return text;
}

void ProgressDisplay::rows(std::int64_t done)
{
    if (quiet_)
        return;
    const auto now = Clock::now();
    // A terminal is redrawn a few times a second; a log gets a line every few seconds.
    const double every = terminal_ ? 0.2 : 5.0;
    if (secondsBetween(lastShown_, now) < every)
        return;
    lastShown_ = now;
    if (terminal_)
        std::fprintf(out_, "\r%s\033[K", line(done).c_str());
    else
        std::fprintf(out_, "%s\n", line(done).c_str());
    std::fflush(out_);
}

void ProgressDisplay::endTable(const TableWritten& written)
{
    // Counts are kept even when quiet.
    ++tables_;
    totalRows_ += written.rows;
    if (quiet_)
        return;
    std::string text = written.name + ": " + groupedNumber(written.rows) + " rows in "
                       + duration(secondsBetween(tableStarted_, Clock::now()));
    if (written.clustered)
        text += ", clustered by ANLAGE and ABLBELNR";
    if (written.indexed)
        text += ", indexed by ANLAGE and ABLESTYP";
    // On a terminal the carriage return overwrites the last progress line with this final one.
    std::fprintf(out_, terminal_ ? "\r%s\033[K\n" : "%s\n", text.c_str());
    for (const std::string& exact : written.exactColumns)
        std::fprintf(out_, "%s: values with more digits than a double holds are compared as the nearest number; "
                           "their exact digits are in the column \"%s\"\n",
                     written.name.c_str(), exact.c_str());
    if (!written.note.empty())
        std::fprintf(out_, "%s: kept the plain layout: %s\n", written.name.c_str(), written.note.c_str());
    std::fflush(out_);
}

void ProgressDisplay::summary(const std::string& database)
{
    if (quiet_)
        return;
    std::fprintf(out_, "Imported %d table%s, %s rows, into %s in %s.\n", tables_, tables_ == 1 ? "" : "s",
                 groupedNumber(totalRows_).c_str(), database.c_str(),
                 duration(secondsBetween(started_, Clock::now())).c_str());
    std::fflush(out_);
}

void ProgressDisplay::note(const std::string& text)
{
    if (quiet_)
        return;
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

} // namespace pellmor::importing
