// A Jet crosstab (TRANSFORM Count(*) … PIVOT ABLESTYP) opened as the cross tab
// dialog opens its dataset, beside the sqlite3 shell running the query one
// would write by hand (one COUNT(CASE …) column per type that occurs), and the
// time the program takes to read and translate its typical command texts.
//   bench_crosstab_pivot DATABASE [TABLE] [--rounds N] [--alternatives]
// DATABASE is a demo database (pellmor-demo-db --readings 5000000 FILE);
// TABLE defaults to eableablg1; N rounds (default 3) take turns after one run
// of each that warms the page cache.
// The pivot values are listed once with the shell before any timing, to write
// the hand-made query; the program lists them itself on every run, as it must.
// With --alternatives, or when the program takes more than 1.5 times the
// shell, other forms of the translated statements run through the program's
// engine (which knows the JETTEXT collation) to show where the time goes: the
// pivot listing, the crosstab statement one change at a time, both together
// in the suggested forms, the cell test alone and the final ordering alone.
#include "bench/BenchSupport.h"
#include "bench/ShellBaseline.h"
#include "check/CheckQueries.h"
#include "crosstab/QueryTemplate.h"
#include "crosstab/ReplacePlaceholders.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/QueryRun.h"
#include "data/StatementRun.h"
#include "jetsql/SqlDialect.h"
#include "jetsql/SqlParser.h"

#include "DemoTexts.h"

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/resource.h>

using namespace pellmor;

namespace {

constexpr double kTargetRatio = 1.5;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Prints the engine's plan of a statement in the engine's own SQL.
void printPlan(data::Engine& engine, const std::string& sql)
{
    const std::unique_ptr<data::Snapshot> plan = engine.run("EXPLAIN QUERY PLAN " + sql);
    const int detail = plan->columnIndex("detail");
    for (int row = 0; row < plan->rowCount(); ++row)
        std::printf("      plan: %s\n", std::string(plan->raw(row, detail)).c_str());
}

// The statements a crosstab sends, in order, each with the time from its
// sending to the next one (or to the end of the run).
struct SentStep {
    std::string sql;
    double seconds = 0;
};

std::vector<SentStep> runInSteps(data::Engine& engine, const std::string& jet)
{
    std::vector<SentStep> steps;
    auto mark = std::chrono::steady_clock::now();
    const auto close = [&] {
        if (!steps.empty())
            steps.back().seconds = bench::secondsSince(mark);
        mark = std::chrono::steady_clock::now();
    };
    data::runJetStatement(engine, jet, -1, [&](const std::string& sql) {
        close();
        steps.push_back({sql, 0});
    });
    close();
    return steps;
}

// Wall and processor time of one piece of work. On a machine shared with
// other jobs the wall time also counts the waits for a processor, which the
// processor time (user and system) of the working process leaves out.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The shell and the sqlite3 it starts are waited for, so their processor
// time shows among the children's.
Cost shellCost(const std::string& command)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const double wall = bench::timeShell(command);
    return {wall, cpuSeconds(RUSAGE_CHILDREN) - before};
}

Cost programCost(const std::function<void()>& work)
{
    const double before = cpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    work();
    return {bench::secondsSince(start), cpuSeconds(RUSAGE_SELF) - before};
}

struct Figures {
    Cost median;
    Cost best;
};

Figures figuresOf(const std::vector<Cost>& runs)
{
    std::vector<double> wall, cpu;
    for (const Cost& c : runs) {
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {{wall[wall.size() / 2], cpu[cpu.size() / 2]}, {wall.front(), cpu.front()}};
}

// Parsing and translating one text as runJetStatement does, without sending
// anything: a crosstab gives both of its statements, with the pivot values
// the run would have found.
std::size_t translateOnce(const jetsql::SqlDialect& dialect, const std::string& text,
                          const std::vector<std::optional<std::string>>& pivotValues)
{
    const jetsql::ParsedStatement statement = jetsql::parseSql(text);
    if (!std::holds_alternative<jetsql::Crosstab>(statement.body))
        return dialect.translate(statement).size();
    std::size_t size = 0;
    if (const std::optional<std::string> listing = dialect.pivotValuesQuery(statement))
        size += listing->size();
    return size + dialect.crosstabQuery(statement, pivotValues).size();
}

// Many runs, since one takes microseconds; the median leaves out the runs
// that another process interrupted, the slowest shows what such a run costs.
void timeTranslation(const jetsql::SqlDialect& dialect, const char* name, const std::string& text,
                     const std::vector<std::optional<std::string>>& pivotValues)
{
    constexpr int kWarmUp = 200;
    constexpr int kRuns = 5000;
    std::size_t sink = 0;
    for (int i = 0; i < kWarmUp; ++i)
        sink += translateOnce(dialect, text, pivotValues);
    std::vector<double> each;
    each.reserve(kRuns);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sink += translateOnce(dialect, text, pivotValues);
        each.push_back(bench::secondsSince(start));
    }
    const double cpuMean = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / kRuns;
    std::sort(each.begin(), each.end());
    std::printf("  %-28s %4zu chars: median %6.1f us, processor mean %6.1f us, slowest %7.1f us%s\n", name,
                text.size(), each[each.size() / 2] * 1e6, cpuMean * 1e6, each.back() * 1e6,
                sink == 0 ? " (empty translation)" : "");
}

// pattern with every {key} replaced by value.
std::string filled(std::string pattern, const std::string& key, const std::string& value)
{
    const std::string mark = "{" + key + "}";
    for (std::size_t at = 0; (at = pattern.find(mark, at)) != std::string::npos; at += value.size())
        pattern.replace(at, mark.size(), value);
    return pattern;
}

// One form of the crosstab's second statement for Count(*) per t.ANLAGE
// pivoted by t.ABLESTYP: the cell test ({v}: the quoted value), the cell's
// value ({c}: the cell test) and the final ordering.
struct CrosstabForm {
    const char* name;
    std::string cell;
    std::string value;
    std::string order;
};

// The forms the translation has sent or might send, each part on its own.
const std::string kJetCell = "CAST((t.ABLESTYP) AS TEXT) = {v} COLLATE JETTEXT";
const std::string kCastCell = "CAST((t.ABLESTYP) AS TEXT) = {v}";
const std::string kPlainCell = "t.ABLESTYP = {v}";
const std::string kCaseValue =
    "CASE WHEN count(*) FILTER (WHERE {c}) = 0 THEN NULL ELSE Count(*) FILTER (WHERE {c}) END";
const std::string kNullifValue = "nullif(Count(*) FILTER (WHERE {c}), 0)";
const std::string kJetOrder = " ORDER BY t.ANLAGE COLLATE JETTEXT";
const std::string kBinaryOrder = " ORDER BY t.ANLAGE";

std::string crosstabText(const CrosstabForm& form, const std::string& table, const std::vector<std::string>& types)
{
    std::string out = "SELECT t.ANLAGE";
    for (const std::string& type : types)
        out += ", " + filled(form.value, "c", filled(form.cell, "v", pellmor::jetsql::sqlQuoted(type))) + " AS \"" + type + '"';
    return out + " FROM " + table + " AS t GROUP BY t.ANLAGE" + form.order;
}

void printCost(const char* name, const Figures& f)
{
    std::printf("  %-62s %6.3f s wall, %6.3f s processor\n", name, f.best.wall, f.best.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    bool alternatives = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alternatives")
            alternatives = true;
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(arg);
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: bench_crosstab_pivot DATABASE [TABLE] [--rounds N] [--alternatives]\n");
        return 2;
    }
    const std::string database = args[0];
    const std::string table = args.size() > 1 ? args[1] : "eableablg1";
    const std::string q = pellmor::jetsql::sqlTableName(table);
    const std::string jet =
        "TRANSFORM Count(*) SELECT t.ANLAGE FROM " + q + " AS t GROUP BY t.ANLAGE PIVOT t.ABLESTYP";
    QTemporaryDir work;

    // What the result must hold, from the shell before any timing: the
    // installations, and the readings of each type, which the cells of each
    // column add up to. The types also make the hand-written query.
    const std::string shell = "sqlite3 " + bench::shellQuote(database) + " ";
    const int installations =
        std::atoi(bench::shellOutput(shell + bench::shellQuote("SELECT count(DISTINCT ANLAGE) FROM " + q)).c_str());
    std::map<std::string, long long> readingsOfType;
    std::vector<std::string> types;
    for (const std::string& line :
         lines(bench::shellOutput(shell + bench::shellQuote("SELECT ABLESTYP, count(*) FROM " + q
                                                           + " GROUP BY ABLESTYP ORDER BY ABLESTYP")))) {
        const std::size_t bar = line.find('|');
        types.push_back(line.substr(0, bar));
        readingsOfType[types.back()] = std::atoll(line.c_str() + bar + 1);
    }
    std::string baseline = "SELECT ANLAGE";
    for (const std::string& type : types)
        baseline += ", COUNT(CASE WHEN ABLESTYP = " + pellmor::jetsql::sqlQuoted(type) + " THEN 1 END) AS \"" + type + '"';
    baseline += " FROM " + q + " GROUP BY ANLAGE";
    const auto shellCommandFor = [&](const std::string& name, const std::string& sql) {
        const std::string script = work.filePath(QString::fromStdString(name + ".sql")).toStdString();
        bench::writeTextFile(script, sql + ";\n");
        return bench::sqliteScriptCommand(database, script) + " > /dev/null";
    };
    const std::string shellCommand = shellCommandFor("baseline", baseline);

    data::Connection connection;
    connection.setProvider("Provider=SQLite");
    connection.setConnectionString("Data Source=" + database);
    connection.open();
    data::Engine& engine = connection.engine();

    std::printf("database %s, table %s: %d installations, %zu reading types\n", database.c_str(), table.c_str(),
                installations, types.size());
    std::printf("program query: %s\n", jet.c_str());
    std::printf("shell query:   %s\n\n", baseline.c_str());

    // The dataset the cross tab dialog shows its result in, opened as the
    // dialog opens it (close, text, filter off, open, record count), taking
    // turns with the shell after one run of each that warms the page cache.
    data::Dataset dataset(connection, "ADODataSetObj2", "");
    int count = 0;
    const auto openCrosstab = [&] { count = data::rerunQuery(dataset, jet).count; };
    shellCost(shellCommand);
    programCost(openCrosstab);
    std::vector<Cost> shellRuns, programRuns;
    for (int round = 0; round < rounds; ++round) {
        shellRuns.push_back(shellCost(shellCommand));
        programRuns.push_back(programCost(openCrosstab));
    }
    const Figures shellFigures = figuresOf(shellRuns);
    const Figures programFigures = figuresOf(programRuns);

    // The result as the last run left it, checked against the shell's counts.
    const data::Snapshot* result = dataset.snapshot();
    bool same = result && count == installations && result->columnCount() == 1 + int(types.size());
    for (const auto& [type, readings] : readingsOfType) {
        const int column = result ? result->columnIndex(type) : -1;
        long long sum = 0;
        for (int row = 0; column > 0 && row < result->rowCount(); ++row)
            if (result->type(row, column) != data::ValueType::Null)
                sum += std::atoll(std::string(result->raw(row, column)).c_str());
        same = same && column > 0 && sum == readings;
    }
    std::printf("result: %d rows x %d columns, %s the shell's counts\n", count, result ? result->columnCount() : 0,
                same ? "matching" : "NOT MATCHING");
    dataset.close();

    std::printf("%d rounds, taking turns:\n", rounds);
    std::printf("  %-48s median %6.3f s, best %6.3f s; processor median %6.3f s\n",
                "sqlite3 shell, hand-written query to /dev/null:", shellFigures.median.wall, shellFigures.best.wall,
                shellFigures.median.cpu);
    std::printf("  %-48s median %6.3f s, best %6.3f s; processor median %6.3f s\n",
                "program, crosstab dataset open (both steps):", programFigures.median.wall,
                programFigures.best.wall, programFigures.median.cpu);
    const double ratio = programFigures.median.wall / shellFigures.median.wall;
    std::printf("ratio program/shell: %.2f by median wall time (target <= %.1f: %s), %.2f by best, %.2f by processor "
                "time\n",
                ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "NOT MET",
                programFigures.best.wall / shellFigures.best.wall,
                programFigures.median.cpu / shellFigures.median.cpu);
    std::printf("peak resident memory %ld kB\n\n", bench::statusKb("VmHWM"));

    // The same run once more, statement by statement, with what is sent and
    // the engine's plan for it.
    std::printf("the crosstab's steps as sent to the engine:\n");
    const std::vector<SentStep> steps = runInSteps(engine, jet);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::printf("  step %zu, %.3f s: %s\n", i + 1, steps[i].seconds, steps[i].sql.c_str());
        printPlan(engine, steps[i].sql);
    }
    std::printf("\n");

    // Parsing and translation alone, the pivot values given.
    const jetsql::SqlDialect& dialect = engine.dialect();
    const std::vector<std::optional<std::string>> values(types.begin(), types.end());
    const std::string typeText = "Turnusablesung";
    const auto expanded = [&](std::string_view konf) {
        return crosstab::ReplacePlaceholders(crosstab::withCrLfLineBreaks(konf), typeText, table);
    };
    std::printf("parse + translate, no engine involved (target < 1000 us):\n");
    timeTranslation(dialect, "crosstab (both statements)", jet, values);
    timeTranslation(dialect, "konf1.txt expanded", expanded(demo::kKonf1Template), values);
    timeTranslation(dialect, "konf2.txt expanded", expanded(demo::kKonf2Template), values);
    timeTranslation(dialect, "check query", check::checkQuery(table, "01"), values);
    std::printf("\n");

    if (!alternatives && ratio <= kTargetRatio)
        return 0;
    if (steps.size() != 2) {
        std::printf("no alternatives: the crosstab was not sent in two steps\n");
        return 0;
    }

    // Other forms of the two statements, each a change or two away from what
    // the translation sends, run through the program's engine (which knows
    // JETTEXT) with the result fetched in full, best of as many runs as the
    // side-by-side rounds.
    const int repeats = rounds;
    const auto engineFigures = [&](const std::string& sql) {
        std::vector<Cost> runs;
        for (int i = 0; i < repeats; ++i)
            runs.push_back(programCost([&] { engine.run(sql); }));
        return figuresOf(runs);
    };
    const auto shellFiguresOf = [&](const std::string& command) {
        std::vector<Cost> runs;
        for (int i = 0; i < repeats; ++i)
            runs.push_back(shellCost(command));
        return figuresOf(runs);
    };

    std::printf("pivot values (best of %d, result fetched):\n", repeats);
    const std::string distinctBinary = "SELECT DISTINCT (t.ABLESTYP) AS v FROM " + q + " AS t";
    const std::string twoLevel = "SELECT CAST(v AS TEXT) FROM (SELECT DISTINCT v COLLATE JETTEXT AS v FROM ("
                                 + distinctBinary + ")) ORDER BY v COLLATE JETTEXT";
    printCost("as translated (DISTINCT … COLLATE JETTEXT over every reading)", engineFigures(steps[0].sql));
    printCost("binary DISTINCT first, then DISTINCT … COLLATE JETTEXT", engineFigures(twoLevel));
    printPlan(engine, twoLevel);
    printCost("binary DISTINCT only", engineFigures(distinctBinary));
    printCost("binary DISTINCT only, sqlite3 shell", shellFiguresOf(shellCommandFor("distinct", distinctBinary)));
    std::printf("\n");

    // Which of the known forms the translation sent, so that the changes
    // below start from it whatever the translation does today.
    std::optional<CrosstabForm> sent;
    for (const std::string& cell : {kJetCell, kCastCell})
        for (const std::string& value : {kCaseValue, kNullifValue})
            if (crosstabText({"", cell, value, kJetOrder}, q, types) == steps[1].sql)
                sent = CrosstabForm{"", cell, value, kJetOrder};
    std::printf("the crosstab statement sent: %s\n",
                !sent ? "none of the known forms, changes of it left out"
                      : sent->cell == kJetCell ? (sent->value == kCaseValue ? "cell with COLLATE JETTEXT, CASE value"
                                                                            : "cell with COLLATE JETTEXT, nullif value")
                                               : (sent->value == kCaseValue ? "cell without collation, CASE value"
                                                                            : "cell without collation, nullif value"));

    // Whether SQLite folds the two equal count(*) FILTER calls of the CASE
    // form into one aggregate: the aggregate steps of the program tell.
    const auto aggregateSteps = [&](const std::string& sql) {
        const std::unique_ptr<data::Snapshot> program = engine.run("EXPLAIN " + sql);
        const int opcode = program->columnIndex("opcode");
        int found = 0;
        for (int row = 0; row < program->rowCount(); ++row)
            found += program->raw(row, opcode).rfind("AggStep", 0) == 0;
        return found;
    };
    std::printf("aggregate steps in the engine's program for %zu cells: as sent %d, CASE form %d, nullif form %d\n",
                types.size(), aggregateSteps(steps[1].sql),
                aggregateSteps(crosstabText({"", kJetCell, kCaseValue, kJetOrder}, q, types)),
                aggregateSteps(crosstabText({"", kJetCell, kNullifValue, kJetOrder}, q, types)));

    std::printf("crosstab statement (best of %d, result fetched):\n", repeats);
    printCost("as sent", engineFigures(steps[1].sql));
    if (sent) {
        for (const auto& [name, order] : {std::pair{"as sent, without the final ORDER BY", ""},
                                          std::pair{"as sent, final ORDER BY t.ANLAGE (binary)", " ORDER BY t.ANLAGE"},
                                          std::pair{"as sent, final ORDER BY t.ANLAGE COLLATE NOCASE (built in)",
                                                    " ORDER BY t.ANLAGE COLLATE NOCASE"}})
            printCost(name, engineFigures(crosstabText({"", sent->cell, sent->value, order}, q, types)));
    }
    const std::vector<CrosstabForm> forms = {
        {"cell CAST(…) = '01' COLLATE JETTEXT, CASE value", kJetCell, kCaseValue, kJetOrder},
        {"cell CAST(…) = '01', CASE value", kCastCell, kCaseValue, kJetOrder},
        {"cell CAST(…) = '01' COLLATE JETTEXT, nullif value", kJetCell, kNullifValue, kJetOrder},
        {"cell CAST(…) = '01', nullif value", kCastCell, kNullifValue, kJetOrder},
        {"cell t.ABLESTYP = '01' (no CAST), nullif value", kPlainCell, kNullifValue, kJetOrder},
        {"cell CAST(…) = '01', nullif value, no ORDER BY", kCastCell, kNullifValue, ""},
        {"cell t.ABLESTYP = '01', nullif value, no ORDER BY", kPlainCell, kNullifValue, ""},
        {"COUNT(CASE WHEN t.ABLESTYP = '01' THEN 1 END), no ORDER BY", kPlainCell, "COUNT(CASE WHEN {c} THEN 1 END)",
         ""},
    };
    for (const CrosstabForm& form : forms)
        printCost(form.name, engineFigures(crosstabText(form, q, types)));
    printCost("the shell's hand-written query", engineFigures(baseline));
    printCost("the shell's hand-written query, sqlite3 shell", shellFiguresOf(shellCommand));
    std::printf("\n");

    // The whole crosstab (both statements) as sent and in the forms the
    // figures above suggest, taking turns with the shell as the first
    // comparison does: the binary DISTINCT before the JETTEXT one and, as a
    // bound for a cheaper final ordering, the final ORDER BY binary.
    struct WholeForm {
        const char* name;
        std::string listing;
        std::string cells;
        std::vector<Cost> runs;
    };
    std::vector<WholeForm> wholeForms = {{"as sent", steps[0].sql, steps[1].sql, {}},
                                         {"binary DISTINCT first in the listing", twoLevel, steps[1].sql, {}}};
    if (sent)
        wholeForms.push_back({"the same, and the final ORDER BY binary", twoLevel,
                              crosstabText({"", sent->cell, sent->value, kBinaryOrder}, q, types), {}});
    std::vector<Cost> shellAgain;
    for (int round = 0; round < rounds; ++round) {
        shellAgain.push_back(shellCost(shellCommand));
        for (WholeForm& form : wholeForms)
            form.runs.push_back(programCost([&] {
                engine.run(form.listing);
                engine.run(form.cells);
            }));
    }
    const Figures shellWhole = figuresOf(shellAgain);
    std::printf("both statements through the program's engine, %d rounds taking turns with the shell:\n", rounds);
    std::printf("  %-52s median %6.3f s, processor median %6.3f s\n", "sqlite3 shell, hand-written query",
                shellWhole.median.wall, shellWhole.median.cpu);
    for (const WholeForm& form : wholeForms) {
        const Figures f = figuresOf(form.runs);
        std::printf("  %-52s median %6.3f s, processor median %6.3f s, ratio %.2f\n", form.name, f.median.wall,
                    f.median.cpu, f.median.wall / shellWhole.median.wall);
    }
    std::printf("\n");

    // The price of the cell test itself: each reading tested against every
    // value, as the cells of a row do, summed so that nothing is grouped or
    // sorted; the plain binary test subtracted, per test.
    long long readings = 0;
    for (const auto& entry : readingsOfType)
        readings += entry.second;
    std::printf("cell tests alone, %lld readings x %zu values (best of %d):\n", readings, types.size(), repeats);
    const std::vector<std::string> tests = {
        "t.ABLESTYP = {v}",
        "CAST((t.ABLESTYP) AS TEXT) = {v}",
        "t.ABLESTYP = {v} COLLATE NOCASE",
        "(t.ABLESTYP) = {v} COLLATE JETTEXT",
        kJetCell,
    };
    double plainTests = 0;
    for (const std::string& test : tests) {
        std::string sum;
        for (const std::string& type : types)
            sum += (sum.empty() ? "(" : " + (") + filled(test, "v", pellmor::jetsql::sqlQuoted(type)) + ')';
        const Figures f = engineFigures("SELECT sum(" + sum + ") FROM " + q + " AS t");
        if (&test == &tests.front())
            plainTests = f.best.cpu;
        std::printf("  %-52s %6.3f s processor, %+6.1f ns a test against the plain one\n",
                    filled(test, "v", "'01'").c_str(), f.best.cpu,
                    (f.best.cpu - plainTests) / double(readings * long(types.size())) * 1e9);
    }
    std::printf("\n");

    // The price of the final ordering alone: the installations grouped as
    // the crosstab groups them, one narrow column, ordered each way.
    std::printf("ordering %d installations alone (best of %d):\n", installations, repeats);
    for (const char* order : {"", " ORDER BY t.ANLAGE", " ORDER BY t.ANLAGE COLLATE NOCASE",
                              " ORDER BY t.ANLAGE COLLATE JETTEXT"}) {
        const Figures f = engineFigures("SELECT t.ANLAGE FROM " + q + " AS t GROUP BY t.ANLAGE" + order);
        std::printf("  %-52s %6.3f s processor\n", *order ? order + 1 : "(no ORDER BY)", f.best.cpu);
    }
    return 0;
}
