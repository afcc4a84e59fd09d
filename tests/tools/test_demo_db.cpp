// The demo database generator, run as the built program: its command line,
// the layout and shapes of what it writes, that it repeats itself exactly,
// and that the configuration of --setup opens the database and its query
// templates run on it.
#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/ConnectionString.h"
#include "engines/Engine.h"
#include "engines/sqlite/SqliteEngine.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using pellmor::test::queryRows;
using pellmor::test::readFileBytes;
using pellmor::test::runSql;
using pellmor::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Filled only when the generator reached a normal exit; otherwise all three fields keep their
// defaults, including empty texts.
struct Run {
    int exitCode = -1; // -1: did not start, crashed or hung
    QString out;
    QString err;
};

// Small enough to write in a moment, large enough for every type code to occur.
const QString kReadings = QStringLiteral("2000");

// Runs the built generator with no standard input. waitForFinished also returns false when the
// process never started, so that case too leaves exitCode at -1. The working directory lets a test
// see where relative names such as x.db would land.
Run runGenerator(const QStringList& args, const fs::path& workingDir = {})
{
    QProcess process;
    if (!workingDir.empty())
        process.setWorkingDirectory(QString::fromStdString(workingDir.string()));
    process.start(QStringLiteral(PELLMOR_DEMO_DB_PATH), args);
    Run run;
    // A guard against a hung child, not a measure of speed.
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A path becomes an argument through its native string form.
QString arg(const fs::path& path) { return QString::fromStdString(path.string()); }

// Reduces a query to its single value. Any other shape gives "<not one value>", so a comparison
// fails with a readable message instead of indexing past the rows.
std::string one(const fs::path& db, const std::string& sql)
{
    const Rows rows = queryRows(db, sql);
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "<not one value>";
}

// Takes the first value of each row; at(0) throws on a row without columns.
std::vector<std::string> column(const Rows& rows)
{
    std::vector<std::string> values;
    for (const auto& row : rows)
        values.push_back(row.at(0));
    return values;
}

// What the cross-tab dialog makes of a template: the final line feed goes,
// "@" becomes the configured type text and "#" the selected table.
std::string expand(std::string text, const std::string& typeText, const std::string& table)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string query;
    for (const char c : text) {
        if (c == '@')
            query += typeText;
        else if (c == '#')
            query += table;
        else
            query += c;
    }
    return query;
}

// Every object the generator makes, the view included, compared row by row when checking
// repeatability.
const std::vector<std::string> kAllTables = {"te614", "te436", "eableablg1", "eableablg2", "eabl_turnus",
                                             "EABL_EABLG_EANL"};

// Every row of the table, ordered by all its columns.
Rows contents(const fs::path& db, const std::string& table)
{
    const int columns = std::stoi(one(db, "SELECT count(*) FROM pragma_table_info('" + table + "')"));
    std::string order = "1";
    for (int c = 2; c <= columns; ++c)
        order += ", " + std::to_string(c);
    return queryRows(db, "SELECT * FROM " + table + " ORDER BY " + order);
}

// The result of a Jet statement run the program's way: the column names,
// then each row as text.
Rows jetRows(pellmor::data::Engine& engine, const std::string& jet)
{
    // A DbError is rethrown as a plain exception carrying the SQL that was run, so a failing
    // template shows the statement the engine produced.
    std::unique_ptr<pellmor::data::Snapshot> result;
    try {
        result = pellmor::data::runJetStatement(engine, jet);
    } catch (const pellmor::data::DbError& error) {
        throw std::runtime_error(std::string(error.what()) + "\n" + error.sql());
    }
    // Row 0 holds the column names, matching the layout of handWrittenCrosstab.
    Rows rows(1);
    for (const auto& column : result->columns())
        rows[0].push_back(column.name);
    for (int row = 0; row < result->rowCount(); ++row) {
        rows.emplace_back();
        for (int c = 0; c < result->columnCount(); ++c)
            rows.back().push_back(result->text(row, c));
    }
    return rows;
}

// The same crosstab written by hand: one count per code that occurs in the
// records passing the filter, null-free; the column names first.
Rows handWrittenCrosstab(const fs::path& db, const std::string& code, const std::vector<std::string>& headings,
                         const std::string& from, const std::string& where, const std::string& having)
{
    // The distinct codes, in text order ("01" before "02"), decide which count columns exist and
    // in what order.
    const Rows codes = queryRows(db, "SELECT DISTINCT e." + code + " FROM " + from + " " + where + " ORDER BY 1");
    Rows rows{{"ANLAGE"}};
    std::string sql = "SELECT e.ANLAGE";
    for (const std::string& heading : headings) {
        // The column name is the text after the last blank, so "count(*) AS Total" gives "Total".
        // With no blank, rfind yields npos, and npos + 1 wraps to 0, so the whole heading is used.
        rows[0].push_back(heading.substr(heading.rfind(' ') + 1));
        sql += ", " + heading;
    }
    for (const auto& value : codes) {
        rows[0].push_back(value.at(0));
        // count of a CASE without ELSE counts only matches, giving 0 rather than null for an
        // installation without that code.
        sql += ", count(CASE WHEN e." + code + " = '" + value.at(0) + "' THEN 1 END)";
    }
    // having follows GROUP BY, so it filters whole installations; an empty string keeps them all.
    sql += " FROM " + from + " " + where + " GROUP BY e.ANLAGE " + having + " ORDER BY e.ANLAGE";
    const Rows found = queryRows(db, sql);
    rows.insert(rows.end(), found.begin(), found.end());
    return rows;
}

} // namespace

// Runs the generator as a separate process and inspects what it writes with SQLite directly. The
// templates and konf.ini are also checked through the program's own engine and settings reader.
class TestDemoDb : public QObject {
    Q_OBJECT

private:
    // One database for the tests that only read it.
    TempDir shared_;
    // The database built once in initTestCase and only read by the later tests.
    fs::path db_;

private slots:
    void initTestCase()
    {
        db_ = shared_.file("demo.db");
        const Run run = runGenerator({QStringLiteral("--readings"), kReadings, arg(db_)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(fs::exists(db_));
        // A successful run must leave no side file named after the target plus .tmp.
        QVERIFY(!fs::exists(db_.string() + ".tmp"));
    }

    // --- Command line: the inputs that must fail first. ---

    void usageErrors_data()
    {
        // Each row is an invalid command line, and none of them may create a file.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--fast", "x.db"};
        QTest::newRow("readings without a value") << QStringList{"x.db", "--readings"};
        QTest::newRow("readings not a number") << QStringList{"--readings", "12x", "x.db"};
        QTest::newRow("readings zero") << QStringList{"--readings", "0", "x.db"};
        QTest::newRow("readings negative") << QStringList{"--readings", "-5", "x.db"};
        QTest::newRow("readings above the limit") << QStringList{"--readings", "100000001", "x.db"};
        QTest::newRow("seed not a number") << QStringList{"--seed", "abc", "x.db"};
        QTest::newRow("two files") << QStringList{"a.db", "b.db"};
        QTest::newRow("setup without a directory") << QStringList{"--setup"};
        QTest::newRow("setup with force") << QStringList{"--setup", "demo", "--force"};
        QTest::newRow("setup with a file") << QStringList{"--setup", "demo", "x.db"};
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        TempDir dir;
        // Runs in an empty directory, so a relative x.db, a.db or demo made by mistake would show
        // up in the emptiness check.
        const Run run = runGenerator(args, dir.path());
        // Usage errors exit with 2, unlike the 1 of a run that fails while writing.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("pellmor-demo-db: "), qPrintable(run.err));
        QVERIFY2(run.err.contains("\nusage: pellmor-demo-db [--readings N] [--seed S] [--scratch] [--force] FILE\n"),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(fs::is_empty(dir.path()));
    }

    void helpGoesToStandardOutput()
    {
        // --help is a request, not an error: it exits with 0, prints the usage on standard output
        // and writes nothing to standard error.
        const Run run = runGenerator({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("usage: pellmor-demo-db "));
        QCOMPARE(run.err, QString());
    }

    void refusesToReplaceWithoutForce()
    {
        TempDir dir;
        // The existing file is not a database, so the refusal cannot depend on what the file
        // holds.
        const auto target = dir.write("taken.db", "not a database, and not to be lost");
        const Run refused = runGenerator({QStringLiteral("--readings"), kReadings, arg(target)});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("--force"), qPrintable(refused.err));
        // The refused run must leave every byte of the file as it was.
        QCOMPARE(readFileBytes(target), std::string("not a database, and not to be lost"));

        const Run forced = runGenerator({QStringLiteral("--force"), QStringLiteral("--readings"), kReadings, arg(target)});
        QCOMPARE(forced.exitCode, 0);
        // With --force the file is replaced by a full database of 2000 readings.
        QCOMPARE(one(target, "SELECT count(*) FROM eableablg1"), std::string("2000"));
        QVERIFY(!fs::exists(target.string() + ".tmp"));
    }

    void failureLeavesNoFile()
    {
        TempDir dir;
        // The parent folder does not exist, so writing must fail with exit 1, and the generator
        // must not create the folder.
        const auto target = dir.file("missing-folder") / "demo.db";
        const Run run = runGenerator({QStringLiteral("--readings"), kReadings, arg(target)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("pellmor-demo-db: "), qPrintable(run.err));
        QVERIFY(!fs::exists(dir.file("missing-folder")));
    }

    // --- What the database holds. ---

    void schemaObjects()
    {
        // sqlite_master lists tables, the view and indexes. ORDER BY name compares bytes, so the
        // upper-case EABL_EABLG_EANL sorts before the lower-case names.
        const Rows objects = queryRows(db_, "SELECT type || ' ' || name FROM sqlite_master"
                                            " WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        const std::vector<std::string> expected = {
            "table EABL_EABLG_EANL", "view eabl_turnus", "table eableablg1", "index eableablg1_anlage_ablestyp",
            "table eableablg2", "index eableablg2_anlage_ablestyp", "table te436", "table te614"};
        QCOMPARE(column(objects), expected);
        QCOMPARE(one(db_, "SELECT count(*) FROM eableablg1"), std::string("2000"));
        // The second readings table holds 500 rows when 2000 are asked for.
        QCOMPARE(one(db_, "SELECT count(*) FROM eableablg2"), std::string("500"));
    }

    void readingTableLayout_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("eableablg1") << "eableablg1";
        QTest::newRow("eableablg2") << "eableablg2";
    }

    void readingTableLayout()
    {
        QFETCH(QString, table);
        const std::string t = table.toStdString();
        QCOMPARE(one(db_, "SELECT wr FROM pragma_table_list WHERE name = '" + t + "'"), std::string("1"));
        // pk gives a column's place in the primary key and 0 outside it, so the key is (ANLAGE,
        // ABLBELNR).
        const Rows columns = queryRows(db_, "SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('" + t + "')");
        const std::vector<std::string> expected = {
            "ANLAGE varchar(10) 1",  "SPARTE varchar(2) 0",    "ABLBELNR varchar(12) 2",
            "ABLESTYP varchar(2) 0", "ABLESART varchar(2) 0",  "ISTABLART varchar(2) 0",
            "ADAT date 0",           "V_ZWSTAND decimal(17,3) 0", "MASSREAD varchar(3) 0"};
        QCOMPARE(column(columns), expected);
        // seqno orders the index columns as declared.
        const Rows indexed = queryRows(db_, "SELECT name FROM pragma_index_info('" + t + "_anlage_ablestyp') ORDER BY seqno");
        QCOMPARE(column(indexed), (std::vector<std::string>{"ANLAGE", "ABLESTYP"}));
    }

    // Runs over the same two tables as the layout test.
    void readingShapes_data() { readingTableLayout_data(); }

    void readingShapes()
    {
        QFETCH(QString, table);
        const std::string t = table.toStdString();
        const auto count = [&](const std::string& condition) {
            return one(db_, "SELECT count(*) FROM " + t + " WHERE " + condition);
        };
        // GLOB matches the whole value, so these patterns demand exactly 10 and 12 digits with no
        // leading zero.
        const std::string tenDigits = "'[1-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'";
        const std::string twelveDigits = "'[1-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'";
        QCOMPARE(count("NOT ANLAGE GLOB " + tenDigits), std::string("0"));
        QCOMPARE(count("NOT ABLBELNR GLOB " + twelveDigits), std::string("0"));
        QCOMPARE(count("ABLESTYP NOT IN ('01','02','03','04','05','06','07','08','09')"), std::string("0"));
        QCOMPARE(count("ABLESART NOT IN (SELECT ISTABLART FROM te436)"), std::string("0"));
        QCOMPARE(count("ISTABLART NOT IN (SELECT ISTABLART FROM te436)"), std::string("0"));
        // Each reading's unit goes with its division: KWH for 01, M3 for 02 and 03. Any other
        // division counts as a failure.
        QCOMPARE(count("NOT ((SPARTE = '01' AND MASSREAD = 'KWH') OR (SPARTE IN ('02','03') AND MASSREAD = 'M3'))"),
                 std::string("0"));
        // date() returns the canonical YYYY-MM-DD form or null. IS NOT treats null as a value, so
        // an unparsable or non-canonical date is counted.
        QCOMPARE(count("typeof(ADAT) <> 'text' OR date(ADAT) IS NOT ADAT"), std::string("0"));
        // Register readings are numbers, never negative, with at most three decimals.
        QCOMPARE(count("typeof(V_ZWSTAND) NOT IN ('real','integer') OR V_ZWSTAND < 0"
                       " OR round(V_ZWSTAND, 3) <> V_ZWSTAND"),
                 std::string("0"));
        QVERIFY(count("V_ZWSTAND <> round(V_ZWSTAND, 2)") != "0"); // three decimals do occur

        // In key order the dates and the register readings of an installation rise.
        QCOMPARE(one(db_, "SELECT count(*) FROM (SELECT ADAT, V_ZWSTAND,"
                          " lag(ADAT) OVER w AS before, lag(V_ZWSTAND) OVER w AS valueBefore FROM " + t +
                          " WINDOW w AS (PARTITION BY ANLAGE ORDER BY ABLBELNR))"
                          " WHERE ADAT <= before OR V_ZWSTAND <= valueBefore"),
                 std::string("0"));

        // 1 to 8 readings per installation, about 4 on average.
        const Rows perInstallation = queryRows(db_, "SELECT min(n), max(n), avg(n) FROM"
                                                    " (SELECT count(*) AS n FROM " + t + " GROUP BY ANLAGE)");
        // min and max are integers, so their text is exact; avg comes back as real text and is
        // read with stod.
        QCOMPARE(perInstallation.at(0).at(0), std::string("1"));
        QCOMPARE(perInstallation.at(0).at(1), std::string("8"));
        const double average = std::stod(perInstallation.at(0).at(2));
        QVERIFY2(average > 3.5 && average < 4.5, perInstallation.at(0).at(2).c_str());

        // The periodic reading is the most common type; "09" occurs and has no text.
        QCOMPARE(one(db_, "SELECT ABLESTYP FROM " + t + " GROUP BY ABLESTYP ORDER BY count(*) DESC LIMIT 1"),
                 std::string("01"));
        QVERIFY(count("ABLESTYP = '09'") != "0");
        // A reading whose type has no row in te614 gets a null text in the left join. That count
        // must equal the count of 09 readings, so 09 is the one type without a text.
        QCOMPARE(one(db_, "SELECT count(*) FROM " + t + " LEFT JOIN te614 ON ABLESTYP = te614.ABLESART"
                          " WHERE te614.TEXT40 IS NULL"),
                 count("ABLESTYP = '09'"));
    }

    void tablesHoldDifferentInstallations()
    {
        // No installation may occur in both readings tables.
        QCOMPARE(one(db_, "SELECT count(*) FROM eableablg2 WHERE ANLAGE IN (SELECT ANLAGE FROM eableablg1)"),
                 std::string("0"));
    }

    void codeTexts()
    {
        const Rows types = queryRows(db_, "SELECT ABLESART || ' ' || TEXT40 FROM te614 ORDER BY ABLESART");
        // Exactly the codes 01 to 08 have texts, which leaves 09 without one, as readingShapes
        // expects.
        const std::vector<std::string> expectedTypes = {
            "01 Turnusablesung", "02 Zwischenablesung", "03 Einzugsablesung", "04 Auszugsablesung",
            "05 Geräteeinbau",   "06 Gerätewechsel",    "07 Kontrollablesung", "08 Tarifwechsel"};
        QCOMPARE(column(types), expectedTypes);
        const Rows categories = queryRows(db_, "SELECT ISTABLART || ' ' || TEXT40 FROM te436 ORDER BY ISTABLART");
        // There are six categories; only the first four texts are fixed here.
        QCOMPARE(categories.size(), std::size_t(6));
        QCOMPARE(categories[0][0], std::string("01 Ablesung durch Ableser"));
        QCOMPARE(categories[1][0], std::string("02 Kundenselbstablesung"));
        QCOMPARE(categories[2][0], std::string("03 Maschinelle Schätzung"));
        QCOMPARE(categories[3][0], std::string("04 Fernablesung"));
    }

    void viewOfPeriodicReadings()
    {
        // The view must give the same rows, in the same order, as filtering the table directly.
        QCOMPARE(queryRows(db_, "SELECT * FROM eabl_turnus"),
                 queryRows(db_, "SELECT * FROM eableablg1 WHERE ABLESTYP = '01'"));
        QVERIFY(one(db_, "SELECT count(*) FROM eabl_turnus") != "0");
        // The view's columns carry the table's declared types, compared as one blank-separated
        // list.
        QCOMPARE(one(db_, "SELECT group_concat(type, ' ') FROM pragma_table_info('eabl_turnus')"),
                 one(db_, "SELECT group_concat(type, ' ') FROM pragma_table_info('eableablg1')"));
    }

    void sampleForTheStoredJoin()
    {
        // Five named columns in this order, unlike the one-column table of the miniature fixture.
        QCOMPARE(one(db_, "SELECT group_concat(name, ',') FROM pragma_table_info('EABL_EABLG_EANL')"),
                 std::string("ANLAGE,SPARTE,ABLBELNR,ABLESTYP,ISTABLART"));
        const std::string rows = one(db_, "SELECT count(*) FROM EABL_EABLG_EANL");
        QVERIFY2(std::stoi(rows) >= 3 && std::stoi(rows) <= 24, rows.c_str());
        // The join the details grid starts with, as the program stores it.
        const Rows joined = queryRows(db_,
            "SELECT EABL_EABLG_EANL.ANLAGE, EABL_EABLG_EANL.SPARTE, EABL_EABLG_EANL.ABLBELNR,"
            " EABL_EABLG_EANL.ABLESTYP, EABL_EABLG_EANL.ISTABLART, te614.TEXT40 FROM EABL_EABLG_EANL"
            " LEFT JOIN te614 ON EABL_EABLG_EANL.ABLESTYP = te614.ABLESART");
        // ABLESART is the key of te614, so the left join keeps exactly one row per sample row.
        QCOMPARE(std::to_string(joined.size()), rows);
        // Every sample row is a real reading: none lacks a match in eableablg1 on installation and
        // document number.
        QCOMPARE(one(db_, "SELECT count(*) FROM EABL_EABLG_EANL e LEFT JOIN eableablg1 r"
                          " ON r.ANLAGE = e.ANLAGE AND r.ABLBELNR = e.ABLBELNR WHERE r.ANLAGE IS NULL"),
                 std::string("0"));
    }

    // --- Repeating itself. ---

    void sameArgumentsGiveSameRows()
    {
        TempDir dir;
        const auto again = dir.file("again.db");
        const auto other = dir.file("other.db");
        // Uses the same default seed as initTestCase, so every table must match the shared
        // database; seed 2 must change both readings tables.
        QCOMPARE(runGenerator({QStringLiteral("--readings"), kReadings, arg(again)}).exitCode, 0);
        QCOMPARE(runGenerator({QStringLiteral("--seed"), QStringLiteral("2"), QStringLiteral("--readings"), kReadings,
                               arg(other)}).exitCode, 0);
        for (const auto& table : kAllTables)
            QVERIFY2(contents(again, table) == contents(db_, table), table.c_str());
        QVERIFY(contents(other, "eableablg1") != contents(db_, "eableablg1"));
        QVERIFY(contents(other, "eableablg2") != contents(db_, "eableablg2"));
    }

    // --- Scratch tables for the download. ---

    void scratchTables()
    {
        TempDir dir;
        const auto db = dir.file("scratch.db");
        QCOMPARE(runGenerator({QStringLiteral("--scratch"), QStringLiteral("--readings"), kReadings, arg(db)}).exitCode, 0);
        // Both scratch tables have the single column ANLAGE varchar(20), outside any key. With one
        // column, group_concat's separator never appears.
        for (const char* table : {"TMP1", "TMP2"})
            QCOMPARE(one(db, std::string("SELECT group_concat(name || ' ' || type || ' ' || pk) FROM pragma_table_info('")
                                 + table + "')"),
                     std::string("ANLAGE varchar(20) 0"));
        const Rows tmp1 = queryRows(db, "SELECT ANLAGE FROM TMP1 ORDER BY rowid");
        // TMP1 holds each installation with a periodic reading once, written in ascending order.
        QCOMPARE(tmp1, queryRows(db, "SELECT DISTINCT ANLAGE FROM eableablg1 WHERE ABLESTYP = '01' ORDER BY ANLAGE"));
        QVERIFY(tmp1.size() > 100);
        const Rows tmp2 = queryRows(db, "SELECT ANLAGE FROM TMP2 ORDER BY rowid");
        Rows everySeventh;
        // TMP2 takes every seventh entry of TMP1, starting at the seventh. With 150 entries that
        // is indexes 6, 13, …, 146, so 21 rows.
        for (std::size_t i = 6; i < tmp1.size(); i += 7)
            everySeventh.push_back(tmp1[i]);
        QCOMPARE(tmp2, everySeventh);
    }

    // --- The ready-to-run demo. ---

    void setupCreatesTheFourFiles()
    {
        TempDir dir;
        // The folder does not exist yet; --setup creates it.
        const auto demo = dir.file("demo"); // not there yet
        const Run run = runGenerator({QStringLiteral("--setup"), arg(demo), QStringLiteral("--readings"), kReadings});
        QCOMPARE(run.exitCode, 0);
        // The four files in this order, each reported on its own line with the folder as given.
        const QString expected = QStringLiteral("created %1/pellmor-demo.db\ncreated %1/konf.ini\n"
                                                "created %1/konf1.txt\ncreated %1/konf2.txt\n")
                                     .arg(arg(demo));
        QCOMPARE(run.out, expected);
        QCOMPARE(one(demo / "pellmor-demo.db", "SELECT count(*) FROM eableablg1"), std::string("2000"));

        const std::string ini = readFileBytes(demo / "konf.ini");
        QVERIFY(ini.starts_with(";"));
        // konf.ini uses plain LF line ends and opens with a ';' comment line.
        QVERIFY(ini.find('\r') == std::string::npos);
        const std::vector<std::string> lines = {
            "[Datum]\nDatSep=.\n", "[Check]\nCheck=Turnusablesung\nCheck1=01\n", "[Provider]\nProvider=SQLite\n",
            "[Driver]\nDriver=\n", "[Extend1]\nExtend1=\n", "[UID]\nUID=\n", "[UIPWD]\nUIPWD=\n",
            "\nPfad=;Data Source=" + (demo / "pellmor-demo.db").string() + "\n"};
        for (const auto& line : lines)
            QVERIFY2(ini.find(line) != std::string::npos, line.c_str());

        for (const char* name : {"konf1.txt", "konf2.txt"}) {
            const std::string text = readFileBytes(demo / name);
            QVERIFY2(text.ends_with("\r\n"), name);
            // Every LF must follow a CR; i > 0 keeps text[i - 1] inside the string.
            for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
                QVERIFY2(i > 0 && text[i - 1] == '\r', name);
            // Each template names its table through the # placeholder.
            QVERIFY2(text.find('#') != std::string::npos, name);
        }
        QVERIFY(readFileBytes(demo / "konf1.txt").starts_with("TRANSFORM "));
        // konf1.txt is a TRANSFORM with the type text quoted where @ stands.
        QVERIFY(readFileBytes(demo / "konf1.txt").find("'@'") != std::string::npos);
    }

    void setupNeverReplaces()
    {
        TempDir dir;
        const auto demo = dir.path();
        QCOMPARE(runGenerator({QStringLiteral("--setup"), arg(demo), QStringLiteral("--readings"), kReadings}).exitCode, 0);
        const std::string database = readFileBytes(demo / "pellmor-demo.db");
        // Simulates an edited template and a deleted one: a second setup must restore only the
        // missing file.
        dir.write("konf1.txt", "SELECT ANLAGE, 1, 2 FROM #\r\n");
        fs::remove(demo / "konf2.txt");

        // A different reading count would produce a different database, so unchanged bytes show it
        // was not rebuilt.
        const Run second = runGenerator({QStringLiteral("--setup"), arg(demo), QStringLiteral("--readings"), QStringLiteral("10")});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out, "created " + arg(demo / "konf2.txt") + "\n");
        QCOMPARE(readFileBytes(demo / "konf1.txt"), std::string("SELECT ANLAGE, 1, 2 FROM #\r\n"));
        QVERIFY(readFileBytes(demo / "pellmor-demo.db") == database);

        const Run third = runGenerator({QStringLiteral("--setup"), arg(demo)});
        QCOMPARE(third.exitCode, 0);
        // With all four files present nothing is written, and the run still succeeds.
        QVERIFY2(third.out.startsWith("nothing to create"), qPrintable(third.out));
    }

    // The templates on every data table of the demo, expanded the way the
    // cross-tab dialogs expand them, with the type text of the demo konf.ini.
    void templatesRun_data()
    {
        // Includes the view as well as both tables, since the templates take any table name
        // through #.
        QTest::addColumn<QString>("table");
        QTest::newRow("eableablg1") << "eableablg1";
        QTest::newRow("eableablg2") << "eableablg2";
        QTest::newRow("view eabl_turnus") << "eabl_turnus";
    }

    void templatesRun()
    {
        QFETCH(QString, table);
        const std::string t = table.toStdString();
        TempDir dir;
        // A fresh demo for each row, since the test adds TMP2 to it.
        QCOMPARE(runGenerator({QStringLiteral("--setup"), arg(dir.path()), QStringLiteral("--readings"), kReadings}).exitCode, 0);
        const auto db = dir.file("pellmor-demo.db");

        // The program's SQLite engine runs the expanded templates, while the expected results come
        // from plain SQLite through queryRows.
        pellmor::data::SqliteEngine engine(db);

        // Cross tab: per installation with more than one periodic reading, the
        // row headings, then the count per reading type in code order, 0 for none.
        const Rows crossTab = jetRows(engine, expand(readFileBytes(dir.file("konf1.txt")), "Turnusablesung", t));
        QVERIFY(crossTab.size() > 1);
        // Kept are the installations with more than one periodic reading. The comparison yields 1
        // or 0, or null where the type has no text, and sum skips the nulls.
        QCOMPARE(crossTab, handWrittenCrosstab(db, "ABLESTYP", {"max(e.SPARTE) AS SPARTE", "count(*) AS Total"},
                                               t + " AS e LEFT JOIN te614 ON e.ABLESTYP = te614.ABLESART", "",
                                               "HAVING sum(te614.TEXT40 = 'Turnusablesung') > 1"));
        QCOMPARE(crossTab.front().at(0), std::string("ANLAGE"));

        // Category cross tab over the installations the cross tab left in TMP2.
        runSql(db, "CREATE TABLE TMP2 (ANLAGE varchar(20));");
        for (std::size_t row = 1; row < crossTab.size(); ++row)
            runSql(db, "INSERT INTO TMP2 VALUES ('" + crossTab[row][0] + "');");
        const Rows categories = jetRows(engine, expand(readFileBytes(dir.file("konf2.txt")), "Turnusablesung", t));
        // One row per installation in TMP2, plus the names row, as in the cross tab.
        QCOMPARE(categories.size(), crossTab.size());
        QCOMPARE(categories, handWrittenCrosstab(db, "ISTABLART", {"count(*) AS Total"}, t + " AS e",
                                                 "WHERE e.ANLAGE IN (SELECT ANLAGE FROM TMP2)", ""));
    }

    // The program's own reading of the demo konf.ini leads its engine to the
    // database, also from folders whose names need quoting in a connection string.
    void configurationOpensTheDatabase_data()
    {
        // Folder names with a blank, a semicolon or a quotation mark must survive quoting in the
        // connection string.
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "demo";
        QTest::newRow("with a blank") << "audit demo";
        QTest::newRow("with a semicolon") << "demo;2024";
        QTest::newRow("with a quotation mark") << "the \"demo\"";
    }

    void configurationOpensTheDatabase()
    {
        QFETCH(QString, folder);
        TempDir dir;
        const auto demo = dir.file(folder.toStdString());
        QCOMPARE(runGenerator({QStringLiteral("--setup"), arg(demo), QStringLiteral("--readings"), kReadings}).exitCode, 0);

        // Uses the program's own reading of konf.ini, not a test parser.
        const auto read = pellmor::config::readSettings(pellmor::config::ProfileFile::load(demo / "konf.ini"));
        QVERIFY(!read.providerMissing);
        QVERIFY(!pellmor::config::configurationFailure(read).has_value());
        QCOMPARE(read.settings.checkTypeText, std::string("Turnusablesung"));
        QCOMPARE(read.settings.checkTypeCode, std::string("01"));
        const auto connection = pellmor::data::ConnectionString::parse(read.settings.connectionString);
        QCOMPARE(connection.value("Provider"), std::optional<std::string>("SQLite"));
        // The parsed Data Source must be the exact path, whatever characters the folder holds.
        QCOMPARE(connection.value("Data Source"), std::optional<std::string>((demo / "pellmor-demo.db").string()));

        const auto engine = pellmor::data::openEngine(read.settings.providerText, read.settings.connectionString);
        // Grouping by installation and type, then keeping type 01, yields one row per installation
        // that has a 01 reading.
        const auto found = engine->run("SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE,"
                                       " eableablg1.ABLESTYP HAVING (((eableablg1.ABLESTYP) = '01'))");
        QVERIFY(found);
        QCOMPARE(std::to_string(found->rowCount()),
                 one(demo / "pellmor-demo.db", "SELECT count(DISTINCT ANLAGE) FROM eableablg1 WHERE ABLESTYP = '01'"));
        const auto crossTab = pellmor::data::runJetStatement(
            *engine, expand(readFileBytes(demo / "konf1.txt"), read.settings.checkTypeText, "eableablg1"));
        QVERIFY(crossTab);
        // The row headings, then one column per reading type that occurs.
        std::vector<std::string> names;
        for (const auto& column : crossTab->columns())
            names.push_back(column.name);
        const std::vector<std::string> headings = {"ANLAGE", "SPARTE", "Total"};
        // The first three names are fixed; the rest are reading types.
        QVERIFY(std::equal(headings.begin(), headings.end(), names.begin()));
        // One column per distinct ABLESTYP found anywhere in the table.
        QCOMPARE(std::to_string(names.size() - 3), one(demo / "pellmor-demo.db", "SELECT count(DISTINCT ABLESTYP) FROM eableablg1"));
        QVERIFY(crossTab->rowCount() > 0);
    }
};

// Runs the tests under a QCoreApplication without a GUI. The moc include follows because Q_OBJECT
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDemoDb)
#include "test_demo_db.moc"
