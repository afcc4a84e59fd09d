#include "TrailListing.h"

#include "Output.h"
#include "ResultTable.h"

#include "export/SpreadsheetFormula.h"
#include "jetsql/SqlText.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace pellmor::konf {
namespace {

constexpr std::size_t kDigestShown = 12;
// The outcome of an entry written before the trail kept outcomes.
constexpr const char* kOutcomeNotRecorded = "-";

std::string valueOr(const Trail& trail, std::size_t row, const char* column, std::string fallback = {})
{
    return trail.value(row, column).value_or(std::move(fallback));
}

// 2024-03-15T14:05:09.123Z shows as "2024-03-15 14:05:09".
std::string secondsOf(std::string time)
{
    if (time.size() >= 19 && time[10] == 'T') {
        time = time.substr(0, 19);
        time[10] = ' ';
    }
    return time;
}

// Taken at +01:00, the desktop's time shows as "2024-03-15 14:05:09 +01:00":
// the time stays UTC, the offset says how the auditor's desktop clock stood.
std::string timeCell(const Trail& trail, std::size_t row)
{
    const std::string time = secondsOf(valueOr(trail, row, "UTC_TIME"));
    const std::string offset = valueOr(trail, row, "LOCAL_OFFSET");
    return offset.empty() ? time : time + " " + offset;
}

std::string userCell(const Trail& trail, std::size_t row)
{
    const std::string user = valueOr(trail, row, "OS_USER");
    const std::string host = valueOr(trail, row, "HOST");
    return host.empty() ? user : user + "@" + host;
}

std::string typeCell(const Trail& trail, std::size_t row)
{
    const std::string code = valueOr(trail, row, "TYPE_CODE");
    const std::string text = valueOr(trail, row, "TYPE_TEXT");
    return code.empty() || text.empty() ? code + text : code + " " + text;
}

std::string rowsCell(const Trail& trail, std::size_t row)
{
    const std::string cutOff = valueOr(trail, row, "CUT_OFF", "0");
    return valueOr(trail, row, "ROW_COUNT") + (cutOff != "0" ? "+" : "");
}

std::string outcomeCell(const Trail& trail, std::size_t row)
{
    return valueOr(trail, row, "OUTCOME", kOutcomeNotRecorded);
}

// Milliseconds as seconds with three decimals: 1234 shows as "1.234 s".
std::string durationCell(const Trail& trail, std::size_t row)
{
    const std::string text = valueOr(trail, row, "DURATION_MS");
    long long ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0)
        return text;
    char out[32];
    std::snprintf(out, sizeof out, "%lld.%03lld s", ms / 1000, ms % 1000);
    return out;
}

} // namespace

void printTrailTable(std::FILE* stream, const Trail& trail)
{
    bool anyCutOff = false;
    bool anyFailure = false;
    bool anyNotRecorded = false;
    for (std::size_t row = 0; row < trail.size(); ++row) {
        anyCutOff = anyCutOff || valueOr(trail, row, "CUT_OFF", "0") != "0";
        anyFailure = anyFailure || !valueOr(trail, row, "FAILURE").empty();
        anyNotRecorded = anyNotRecorded || !trail.value(row, "OUTCOME");
    }
    // The reason of a failed step comes last, where its length pushes no
    // other column aside; a listing without one has no such column.
    // On a server its own clock and the session's role come first: the
    // desktop's time and user are what the desktop said, shown beside them.
    const bool server = trail.fromServer();
    std::vector<std::vector<std::string>> lines{{"ID"}};
    if (server)
        lines.front().insert(lines.front().end(), {"Server time (UTC)", "Role", "Desktop time (UTC, offset)"});
    else
        lines.front().emplace_back("Time (UTC, desktop offset)");
    lines.front().insert(lines.front().end(),
                         {"User@host", "Action", "Outcome", "Table", "Type", "Rows", "Duration", "Result", "File"});
    if (anyFailure)
        lines.front().push_back("Failure");
    for (std::size_t row = 0; row < trail.size(); ++row) {
        std::vector<std::string>& line = lines.emplace_back(std::vector<std::string>{valueOr(trail, row, "ID")});
        if (server)
            line.insert(line.end(), {secondsOf(valueOr(trail, row, kServerUtcTime)), valueOr(trail, row, "DB_ROLE")});
        line.insert(line.end(), {timeCell(trail, row), userCell(trail, row), valueOr(trail, row, "ACTION"),
                                 outcomeCell(trail, row), valueOr(trail, row, "DATA_TABLE"), typeCell(trail, row),
                                 rowsCell(trail, row), durationCell(trail, row),
                                 valueOr(trail, row, "RESULT_SHA256").substr(0, kDigestShown),
                                 valueOr(trail, row, "FILE_PATH")});
        if (anyFailure)
            line.push_back(valueOr(trail, row, "FAILURE"));
    }
    printAlignedTable(stream, lines);
    writeLine(stream, std::to_string(trail.size()) + (trail.size() == 1 ? " entry" : " entries")
                          + (anyCutOff ? "; rows with \"+\": the result went beyond the step's cut-off" : "")
                          + (anyNotRecorded ? std::string("; outcome \"") + kOutcomeNotRecorded
                                                  + "\": written before the trail kept outcomes"
                                            : ""));
}

std::string csvField(std::string_view value)
{
    // Anyone may write into the trail: a cell a spreadsheet would take for a
    // formula is written as text.
    const std::string guarded = exporting::withoutFormula(value);
    // A field in quotes, inner ones doubled, is quoted as SQL quotes a name.
    if (guarded.find_first_of(",\"\r\n") == std::string::npos)
        return guarded;
    return pellmor::jetsql::sqlQuotedIdentifier(guarded);
}

void printTrailCsv(std::FILE* stream, const Trail& trail)
{
    const auto writeRecord = [stream](const std::vector<std::string>& fields) {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i > 0 ? "," : "") + fields[i];
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), stream);
    };
    // The columns as stored: not the server's time read a second time as UTC text.
    std::vector<std::size_t> stored;
    for (std::size_t column = 0; column < trail.columns().size(); ++column)
        if (trail.columns()[column] != kServerUtcTime)
            stored.push_back(column);
    std::vector<std::string> fields;
    for (const std::size_t column : stored)
        fields.push_back(csvField(trail.columns()[column]));
    writeRecord(fields);
    for (std::size_t row = 0; row < trail.size(); ++row) {
        fields.clear();
        for (const std::size_t column : stored)
            fields.push_back(csvField(trail.value(row, column).value_or(std::string())));
        writeRecord(fields);
    }
}

} // namespace pellmor::konf
