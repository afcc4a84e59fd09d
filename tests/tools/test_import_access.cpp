// The Access reader of pellmor-import on real Access files (the fixtures of
// tests/fixtures/access and access-more, and damaged copies of them): the files it refuses and
// why, the names and types of every table, every value against what
// mdb-export reports for it, text in a Jet 3 code page and beyond ASCII, the
// NOT NULL and unique keys of a file whose data break them, and the exact
// decoding of stored values.
#include "engines/sqlite/AccessSignature.h"
#include "tools/import/AccessAttachment.h"
#include "tools/import/AccessFile.h"
#include "tools/import/AccessValues.h"
#include "tools/import/AccessWorker.h"

#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

using namespace pellmor::importing;
using pellmor::test::TempDir;

namespace {

// Folder of the older fixtures, given by the build as PELLMOR_ACCESS_FIXTURES. The data-driven
// tests list it, and fixture() reads from it, including paths such as "../access-more/…" that lead
// out of it.
const std::filesystem::path kFixtures = PELLMOR_ACCESS_FIXTURES;
// Files of Access 2007 and later (tests/fixtures/access-more).
const std::filesystem::path kMoreFixtures = PELLMOR_ACCESS_MORE_FIXTURES;

// Returns the whole file as bytes, so a test can change its copy and write that into a TempDir.
// The fixture on disk is only read here.
std::string fixture(const char* name) { return pellmor::test::readFileBytes(kFixtures / name); }
std::string moreFixture(const char* name) { return pellmor::test::readFileBytes(kMoreFixtures / name); }

// corrupted.accdb's catalog (MSysObjects) counts 50 entries in its definition
// and holds 47, so the file is refused as damaged. With the count (4 bytes at
// offset 16 of the catalog's definition, page 2) set to the 47 it holds, its
// tables open, and the faults of their own data show.
std::string corruptedWithWholeCatalog()
{
    // Starts from the catalog that is refused, so the other tests meet the faults in the tables
    // themselves.
    std::string bytes = fixture("corrupted.accdb");
    // 2 * 4096 is the start of page 2 at 4096 bytes a page. Only the first byte of the 4-byte
    // count is written. This is enough while the count's other bytes already hold what 47 needs,
    // as they do for 50, since both fit in one byte.
    bytes[2 * 4096 + 16] = 47;
    return bytes;
}

// The first pages of a file, as a copy that stopped at a page boundary leaves it.
std::string firstPages(const std::string& bytes, std::size_t pages) { return bytes.substr(0, pages * 4096); }

// The bytes with every `from` replaced by `to`, of the same length; empty
// when `from` is not there, which the caller checks.
std::string replaced(std::string bytes, const std::string& from, const std::string& to)
{
    // Counts replacements, so that finding nothing can be told apart from finding something.
    std::size_t found = 0;
    // The next search starts after the text just written, so the replacement is never searched
    // again. For example, replaced("abab", "ab", "xy") gives "xyxy" with found 2. The callers keep
    // from and to the same length, so the file's offsets stay valid.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, from.size(), to);
        ++found;
    }
    // An empty string is the "not found" signal. A caller that chains two calls gets empty from
    // the second too when the first found nothing, so one QVERIFY covers both.
    return found > 0 ? bytes : std::string();
}

std::string utf16(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Reads the bytes as UTF-8, which is how the reader's names and values are compared throughout.
QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

using Table = std::vector<Row>;

// Opens the file and reads every table through.
// only: the one table to read, all when empty.
std::vector<std::pair<std::string, Table>> readAll(const std::filesystem::path& file, const AccessOptions& options = {},
                                                   const std::string& only = {})
{
    // Opens the file with the test's options, so failures such as a wrong charset or a stall limit
    // surface either here or in readRows below.
    const AccessFile access(file, options);
    std::vector<std::pair<std::string, Table>> tables;
    // A name in `only` skips tableNames(). The file's own list is not consulted, and table()
    // throws ImportError for a name it does not hold.
    for (const std::string& name : only.empty() ? access.tableNames() : std::vector<std::string>{only}) {
        Table rows;
        const auto source = access.table(name);
        // The sink copies each row, because the Row it receives is passed by reference.
        source->readRows([&](const Row& row) { rows.push_back(row); });
        tables.emplace_back(name, std::move(rows));
    }
    return tables;
}

QString describe(const ImportColumn& column)
{
    // Indexed by the enum's numeric value, so the order here has to follow ColumnType's values
    // from 0 to 7.
    static const char* const names[] = {"text", "integer", "real", "decimal", "date", "datetime", "boolean", "binary"};
    QString type = names[static_cast<int>(column.type)];
    // A text column of length 0 is written as plain "text", as for memo columns. A column of
    // length 10 gives "field1 text(10)".
    if (column.type == ColumnType::Text && column.length > 0)
        type += QString("(%1)").arg(column.length);
    // Every decimal carries its precision and scale. Currency shows as "decimal(19,4)", and an
    // unsized calculated decimal shows as "decimal(0,0)".
    if (column.type == ColumnType::Decimal)
        type += QString("(%1,%2)").arg(column.precision).arg(column.scale);
    // Gives, for example, "notnull text(255) not null"; the expected strings of several tests are
    // built in this form.
    return text(column.name) + " " + type + (column.notNull ? " not null" : "");
}

QString describe(const Row& row)
{
    // Absent values print as NULL, so "1, föö" and "NULL, x" stay distinct from empty text.
    QStringList values;
    for (const auto& value : row)
        values << (value ? text(*value) : QString("NULL"));
    return values.join(", ");
}

// mdb-export's CSV: text-like values in quotation marks, NULL as nothing.
struct CsvField {
    // Holds the field's characters, with any doubled quotation marks already collapsed to one.
    std::string text;
    // Set when the field was in quotation marks. It tells mdb-export's empty text ("") apart from
    // NULL (nothing between the commas).
    bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// A character-by-character state machine. It splits on commas and newlines outside quotation marks
// and reads "" inside quotes as one quotation mark. For example, "a""b",,3 followed by a newline
// gives a"b (quoted), an empty unquoted field and 3.
std::vector<CsvRecord> parseCsv(const QByteArray& bytes)
{
    std::vector<CsvRecord> records;
    CsvRecord record;
    CsvField field;
    bool inQuotes = false;
    // Whether the current line has any content yet. This lets a last record without a closing
    // newline be kept, while a closing newline adds no empty record.
    bool pending = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inQuotes) {
            if (c != '"')
                field.text += c;
            else if (i + 1 < bytes.size() && bytes[i + 1] == '"')
                field.text += bytes[++i];
            else
                inQuotes = false;
        } else if (c == '"') {
            // An opening quotation mark marks the field as quoted, even when nothing follows
            // before the closing one.
            inQuotes = field.quoted = pending = true;
        } else if (c == ',') {
            // std::exchange hands over the finished field and starts a fresh one, whose quoted
            // flag is reset.
            record.push_back(std::exchange(field, {}));
            pending = true;
        } else if (c == '\n') {
            // A newline ends both the field and the record. A comma just before it still yields a
            // trailing empty field.
            record.push_back(std::exchange(field, {}));
            records.push_back(std::exchange(record, {}));
            pending = false;
        } else {
            field.text += c;
            pending = true;
        }
    }
    // Only reached for output that does not end in a newline.
    if (pending) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

QByteArray mdbExport(const std::filesystem::path& file, const std::string& table)
{
    // Runs mdb-export from mdb-tools as a separate program found on PATH; the test fails fatally
    // when it cannot run.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables change how mdb-export decodes text. Removing them keeps its output the same
    // whatever readsJet3TextInItsCodePage has left in the environment.
    environment.remove("MDB_JET3_CHARSET");
    environment.remove("MDBICONV");
    process.setProcessEnvironment(environment);
    const QString iso = "%Y-%m-%d %H:%M:%S";
    // -q sets the quotation mark, -b hex prints binary fields as hex, and -D and -T print dates
    // and date/times in ISO form, matching how the reader writes them.
    process.start("mdb-export", {"-q", "\"", "-b", "hex", "-D", iso, "-T", iso, text(file.string()), text(table)});
    // Waits up to 60 s. A failure or timeout ends the whole test run with mdb-export's error
    // output, rather than only the current row.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("mdb-export failed: %s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Empty when our value and mdb-export's field agree for a column of this
// type: by value for reals (mdb-export prints 16 or 8 digits), without the
// dashes for replication ids (it groups their last 8 bytes as one), as hex
// for bytes, else as the same text.
QString difference(const ImportColumn& column, const std::optional<std::string>& ours, const CsvField& theirs)
{
    // The message shared by every disagreement, naming both values.
    const QString said = QString("ours %1, mdb-export %2").arg(ours ? text(*ours) : "NULL", text(theirs.text));
    // An unquoted empty field is mdb-export's NULL, so it agrees only with an absent value of
    // ours.
    if (!theirs.quoted && theirs.text.empty())
        return ours ? said : QString();
    // Ours is NULL while mdb-export printed something, even if that was only "".
    if (!ours)
        return said;
    switch (column.type) {
    case ColumnType::Real: {
        const double a = std::strtod(ours->c_str(), nullptr);
        const double b = std::strtod(theirs.text.c_str(), nullptr);
        // Relative tolerance of 1e-7 of the larger magnitude. 0.1 and 0.100000001 agree. Two zeros
        // give 0 <= 0 and also agree.
        return std::fabs(a - b) <= 1e-7 * std::fmax(std::fabs(a), std::fabs(b)) ? QString() : said;
    }
    case ColumnType::Binary:
        // Our raw bytes are turned into lowercase hex, and mdb-export's hex is lowered, so the
        // case of its letters does not matter.
        return QByteArray::fromStdString(*ours).toHex() == QByteArray::fromStdString(theirs.text).toLower() ? QString()
                                                                                                          : said;
    case ColumnType::Text:
        // A 38-character text starting with '{' is taken for a replication id, such as
        // "{6B29FC40-CA47-1067-B31D-00DD010662DA}". Both sides lose their dashes before comparing.
        if (column.length == 38 && ours->starts_with('{'))
            return text(*ours).remove('-') == text(theirs.text).remove('-') ? QString() : said;
        [[fallthrough]];
    default:
        // Every other type, including dates, integers and decimals, must match mdb-export
        // character for character.
        return *ours == theirs.text ? QString() : said;
    }
}

} // namespace

class TestImportAccess : public QObject {
    Q_OBJECT

private slots:
    // Each row sets up one file that must be refused, or must fail while a named table is read. It
    // also gives the reason, and the "table/row" place the ImportError must report.
    void refusesWithTheReason_data()
    {
        QTest::addColumn<QString>("name");        // the file's name; ending in "/" makes it a folder
        QTest::addColumn<QByteArray>("contents"); // a null array leaves the file missing
        QTest::addColumn<QString>("charset");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<bool>("signature");      // what isAccessDatabaseFile says
        QTest::addColumn<QString>("where");       // "table/row" of the failure
        QTest::addColumn<QString>("reason");

        const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        // The advice appended to every reason that calls the file damaged.
        const QString repair = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";
        std::string newer = fixture("pivot.mdb");
        // Puts a version byte the reader does not know into a good Jet 4 file. The refusal reports
        // it as code 9.
        newer[0x14] = 9;
        // One byte of a page's usage map changed: libmdb reads past its buffer.
        std::string damagedMap = corruptedWithWholeCatalog();
        damagedMap[0x47037] = 0x2e;
        // The end of the last page zeroed, as a write that stopped half-way
        // leaves it: libmdb then adds catalog properties without end.
        std::string zeroedEnd = fixture("charsetGBK.mdb");
        // Zeroes everything from this offset to the end.
        std::fill(zeroedEnd.begin() + 42763, zeroedEnd.end(), '\0');
        // Trims the file to a length the size check accepts. The damage is then met by the
        // reader's stall limit and not by the cut-off check.
        zeroedEnd.resize(43008);

        // A null QByteArray leaves no file at all. An empty table and row 0 ("/0") mean a failure
        // before any table is read.
        QTest::newRow("missing") << "missing.mdb" << QByteArray() << "" << 60000 << false << "/0"
                                 << "the file does not exist";
        QTest::newRow("folder") << "folder.mdb/" << QByteArray() << "" << 60000 << false << "/0"
                                << "this is a folder, not an Access file";
        // QByteArray("") is empty but not null, so an empty file is written.
        QTest::newRow("empty") << "empty.mdb" << QByteArray("") << "" << 60000 << false << "/0" << "the file is empty";
        QTest::newRow("text") << "text.mdb" << QByteArray("just some text, no database\n") << "" << 60000 << false
                              << "/0" << "the file is not an Access database (.mdb or .accdb)";
        // 100000 bytes is 24 pages of 4096 plus 1696 bytes, so the size is not a whole number of
        // pages. The signature is still recognised.
        QTest::newRow("cut off") << "cut.mdb" << bytes(fixture("pivot.mdb").substr(0, 100000)) << "" << 60000 << true
                                 << "/0"
                                 << "the file is incomplete: its size is not a whole number of database pages (was it "
                                    "cut off while copying?)";
        QTest::newRow("unknown version") << "newer.accdb" << bytes(newer) << "" << 60000 << true << "/0"
                                         << "the file is an Access database of a version this import does not know "
                                            "(code 9)";
        std::string laterFlagUnknown = moreFixture("fixedNumericTestV2010.accdb");
        // This fixture's version code is 0x0103, so byte 0x15 holds 1. Setting it to 2 makes
        // 0x0203, that is 2 * 256 + 3 = 515, the code the reason reports.
        laterFlagUnknown[0x15] = 2;
        const QString password = "the file is protected by a password: remove it in Access (open the file "
                                 "exclusively, then File, Info, Decrypt Database) and import again";
        QTest::newRow("unknown second version byte") << "later.accdb" << bytes(laterFlagUnknown) << "" << 60000
                                                     << true << "/0"
                                                     << "the file is an Access database of a version this import "
                                                        "does not know (code 515)";
        QTest::newRow("password") << "password.mdb" << bytes(fixture("password.mdb")) << "" << 60000 << true << "/0"
                                  << password;
        QTest::newRow("password of Access 2010") << "V2010.accdb" << bytes(moreFixture("V2010_with-password.accdb"))
                                                 << "" << 60000 << true << "/0" << password;
        // The charset option overrides the file's own code page, and a name iconv does not know is
        // refused before any table is read.
        QTest::newRow("unknown character set") << "gbk.mdb" << bytes(fixture("charsetGBK.mdb")) << "NO-SUCH-SET" << 60000
                                               << true << "/0"
                                               << "the character set NO-SUCH-SET of the file's text is not known";
        const std::string complex = moreFixture("complexDataTestV2007.accdb");
        std::string zeroedCatalogPage = complex; // page 17 holds entries of its catalog
        // Zeroes exactly page 17, bytes 69632 up to 73728.
        std::fill(zeroedCatalogPage.begin() + 17 * 4096, zeroedCatalogPage.begin() + 18 * 4096, '\0');
        // The raw fixture, without corruptedWithWholeCatalog's change, is refused for its short
        // catalog.
        QTest::newRow("damaged catalog") << "corrupted.accdb" << bytes(fixture("corrupted.accdb")) << "" << 60000
                                         << true << "/0"
                                         << "the file is damaged: its catalog ends after 47 of its 50 entries" + repair;
        // Twenty pages hold 37 of the 43 entries that the catalog's definition counts.
        QTest::newRow("cut at a page boundary") << "cut.accdb" << bytes(firstPages(complex, 20)) << "" << 60000 << true
                                                << "/0"
                                                << "the file is damaged: its catalog ends after 37 of its 43 entries"
                                                       + repair;
        // Ten pages end before any of the catalog's rows, so the catalog cannot be read at all.
        QTest::newRow("cut before its catalog's rows") << "cut.accdb" << bytes(firstPages(complex, 10)) << "" << 60000
                                                       << true << "/0"
                                                       << "the file is damaged: its catalog (the list of its tables) "
                                                          "cannot be read" + repair;
        QTest::newRow("catalog page zeroed") << "zeroed.accdb" << bytes(zeroedCatalogPage) << "" << 60000 << true << "/0"
                                             << "the file is damaged: its catalog (the list of its tables) cannot be "
                                                "read" + repair;
        // Only NotNull is read; its second row lacks the required notnull value. Row numbers start
        // at 1.
        QTest::newRow("required value missing") << "required.accdb" << bytes(corruptedWithWholeCatalog()) << "" << 60000
                                                << true << "NotNull/2"
                                                << "the column notnull requires a value and the row has none: the file "
                                                   "is damaged" + repair;
        // The reader's crash is caught and its signal named. A segfault therefore becomes an
        // ImportError for UKBaby row 1, not the end of the test process.
        QTest::newRow("reader crashes") << "map.accdb" << bytes(damagedMap) << "" << 60000 << true << "UKBaby/1"
                                        << "the file is damaged: reading it crashed the Access reader (Segmentation "
                                           "fault)" + repair;
        // A stall limit of 500 ms is reported as "0.5 s". The other rows allow 60000 ms, so their
        // stall limit never applies.
        QTest::newRow("reader stalls") << "zeroed.mdb" << bytes(zeroedEnd) << "" << 500 << true << "/0"
                                       << "the file is damaged: the Access reader made no progress on it for 0.5 s"
                                              + repair;
    }

    void refusesWithTheReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, charset);
        QFETCH(int, stallMs);
        QFETCH(bool, signature);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        const TempDir dir;
        // The path exists only if one of the branches below creates it, so "missing" stays absent.
        auto file = dir.file(name.toStdString());
        // A name ending in '/' becomes a directory of that name.
        if (name.endsWith('/'))
            std::filesystem::create_directory(file);
        else if (!contents.isNull())
            dir.write(name.toStdString(), contents.toStdString());
        // The signature check only looks at the start of the file, so a cut-off, damaged or
        // password-protected file still passes it.
        QCOMPARE(pellmor::data::isAccessDatabaseFile(file), signature);
        try {
            // The table the failure names is the one read.
            readAll(file, {charset.toStdString(), std::chrono::milliseconds(stallMs)},
                    where.section('/', 0, 0).toStdString());
            // Reached only if nothing threw, which these rows all forbid.
            QFAIL("the file was read");
        } catch (const ImportError& e) {
            QCOMPARE(text(e.reason()), reason);
            QCOMPARE(text(e.file()), text(file.string()));
            // The failure's place is rebuilt as "table/row", for example "NotNull/2" or "/0".
            QCOMPARE(QString("%1/%2").arg(text(e.table())).arg(e.row()), where);
        }
    }

    void refusesATableThatIsNotThere()
    {
        const TempDir dir;
        // Uses the readable copy, so that looking up a table is what fails, not opening the file.
        const AccessFile access(dir.write("corrupted.accdb", corruptedWithWholeCatalog()));
        try {
            access.table("Mummy");
            QFAIL("a table was found");
        } catch (const ImportError& e) {
            QCOMPARE(text(e.table()), QString("Mummy"));
            // The reason lists the file's tables in catalog order, to help the caller pick a real
            // one.
            QCOMPARE(text(e.reason()),
                     QString("the file has no table of this name (its tables: NotNull, Daddy, Baby, UK, UKBaby)"));
        }
        // The lookup ignores case: "notnull" finds the table, and tableName() returns its stored
        // spelling.
        QCOMPARE(text(access.table("notnull")->tableName()), QString("NotNull"));
    }

    // Each row names a fixture, its format as format() reports it, all its table names joined by
    // '|', and the described columns of its first table.
    void keepsNamesAndTypes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("columns"); // of the first table

        QTest::newRow("Jet 3") << "size97.mdb" << "Jet 3" << "table1" << "ID integer, field1 text(10)";
        QTest::newRow("Jet 3 in a Chinese code page")
            << "charsetGBK.mdb" << "Jet 3" << "table1" << "ID integer, field1 text(10)";
        QTest::newRow("Jet 4 currency and date") << "pivot.mdb" << "Jet 4" << "t_pivot"
                                                 << "c_cod text(50) not null, c_val decimal(19,4), c_dt datetime";
        QTest::newRow("Jet 4 memo and decimal") << "functionsV2003.mdb" << "Jet 4" << "t_funcs"
                                                << "id integer, descr text, num decimal(12,3), date0 datetime";
        QTest::newRow("Jet 4 name with blanks") << "weirdObjectNames.mdb" << "Jet 4" << "19 MB 01 BEZAHLT ???"
                                                << "ID integer, TextField text(255)";
        QTest::newRow("ACE 12 column order") << "columnOrder.accdb" << "ACE 12" << "t_columnorder"
                                             << "txt3 text(255), dt2 datetime, ID1 integer";
        QTest::newRow("ACE 12 required column") << "corrupted.accdb" << "ACE 12" << "NotNull|Daddy|Baby|UK|UKBaby"
                                                << "ID integer, notnull text(255) not null, vvv text(255), "
                                                   "fk1 integer";
        // The relative path leads from kFixtures into the newer folder, so fixture() reads it too.
        QTest::newRow("ACE 14 with version code 0x0103")
            << "../access-more/fixedNumericTestV2010.accdb" << "ACE 14" << "test"
            << "col1 text, col2 decimal(18,0), col3 decimal(18,0), col4 decimal(18,0), col5 decimal(18,0), "
               "col6 decimal(18,0), col7 decimal(18,0)";
        // Once its password field is masked back, password.mdb opens and has no tables to list.
        QTest::newRow("no tables") << "password.mdb" << "Jet 4" << "" << "";
    }

    void keepsNamesAndTypes()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(QString, tables);
        QFETCH(QString, columns);
        const TempDir dir;
        // The toStdString() temporary lives until the end of this statement, so c_str() stays
        // valid while fixture() runs.
        std::string bytes = fixture(file.toStdString().c_str());
        // Without its password, password.mdb opens: the field holds the
        // password XOR-ed with a mask, so XOR-ing "ucanaccess" out of it
        // leaves the mask alone, as in a file that never had one.
        if (file == "password.mdb")
            for (std::size_t i = 0; i < 20; ++i)
                bytes[0x42 + i] = static_cast<char>(bytes[0x42 + i] ^ utf16(u"ucanaccess")[i]);
        if (file == "corrupted.accdb")
            bytes = corruptedWithWholeCatalog();
        // filename() drops "../access-more/", so the copy lands inside the temp dir under its bare
        // name.
        const auto path = dir.write(std::filesystem::path(file.toStdString()).filename().string(), bytes);
        const AccessFile access(path);
        QCOMPARE(text(access.format()), format);
        QStringList names;
        for (const std::string& name : access.tableNames())
            names << text(name);
        QCOMPARE(names.join('|'), tables);
        QStringList described;
        // With no tables there is no first table, and the expected columns are "".
        if (!names.isEmpty()) {
            const auto first = access.table(names.front().toStdString());
            for (const ImportColumn& column : first->columns())
                described << describe(column);
        }
        QCOMPARE(described.join(", "), columns);
    }

    void everyValueAsMdbExportReportsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        // Sorted by name, so the rows are generated in a stable order.
        for (const QString& file : QDir(text(kFixtures.string())).entryList({"*.mdb", "*.accdb"}, QDir::Files, QDir::Name))
            if (file != "password.mdb" && file != "corrupted.accdb") // refused; its tables are read from a copy above
                for (const std::string& table : AccessFile(kFixtures / file.toStdString()).tableNames())
                    QTest::newRow(qPrintable(file + "/" + text(table))) << text((kFixtures / file.toStdString()).string())
                                                                       << text(table);
        // Of the newer files, those whose every column mdb-export reads right.
        for (const char* file : {"fixedNumericTestV2010.accdb", "linkerTestV2007.accdb"})
            for (const std::string& table : AccessFile(kMoreFixtures / file).tableNames())
                QTest::newRow(qPrintable(QString(file) + "/" + text(table))) << text((kMoreFixtures / file).string())
                                                                            << text(table);
    }

    void everyValueAsMdbExportReportsIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        const std::filesystem::path path = file.toStdString();
        const auto source = AccessFile(path).table(table.toStdString());
        // The first record is mdb-export's header line of column names; every later record is a
        // row.
        const std::vector<CsvRecord> exported = parseCsv(mdbExport(path, table.toStdString()));
        QVERIFY(!exported.empty());
        // Column count and names must match the header, so that comparing by position below is
        // meaningful.
        QCOMPARE(exported.front().size(), source->columns().size());
        for (std::size_t c = 0; c < source->columns().size(); ++c)
            QCOMPARE(text(source->columns()[c].name), text(exported.front()[c].text));

        std::vector<Row> rows;
        // readRows returns how many rows it delivered, and that must equal the rows the sink saw.
        const std::int64_t count = source->readRows([&](const Row& row) { rows.push_back(row); });
        QCOMPARE(count, static_cast<std::int64_t>(rows.size()));
        // Bounded by both lists, so a row count mismatch cannot index past either one. The
        // mismatch itself fails at the check after the loop.
        for (std::size_t r = 0; r < rows.size() && r + 1 < exported.size(); ++r) {
            // Rows are compared from exported[1] on, skipping the header.
            QCOMPARE(rows[r].size(), exported[r + 1].size());
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const QString difference = ::difference(source->columns()[c], rows[r][c], exported[r + 1][c]);
                QVERIFY2(difference.isEmpty(), qPrintable(QString("row %1, %2: %3")
                                                              .arg(r + 1)
                                                              .arg(text(source->columns()[c].name), difference)));
            }
        }
        // Checked after the values, so a difference in values is reported before a difference in
        // counts.
        QCOMPARE(rows.size(), exported.size() - 1);
        // The count the table announces before reading must equal the rows it then delivers.
        QCOMPARE(source->expectedRows(), std::optional<std::int64_t>(rows.size()));
    }

    void readsJet3TextInItsCodePage_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("variable"); // MDB_JET3_CHARSET
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("field1");

        // The header names Windows-1252; the text is GBK ("编码", encoding).
        QTest::newRow("the header's code page") << "" << "" << "CP1252" << "GBK±àÂë";
        QTest::newRow("named by the caller") << "GBK" << "" << "GBK" << "GBK编码";
        QTest::newRow("named by MDB_JET3_CHARSET") << "" << "CP936" << "CP936" << "GBK编码";
        // The charset option wins over MDB_JET3_CHARSET when both are set.
        QTest::newRow("the caller before the variable") << "GBK" << "CP1252" << "GBK" << "GBK编码";
    }

    void readsJet3TextInItsCodePage()
    {
        QFETCH(QString, option);
        QFETCH(QString, variable);
        QFETCH(QString, charset);
        QFETCH(QString, field1);
        // Set or cleared explicitly, so each row starts from a known environment.
        if (variable.isEmpty())
            qunsetenv("MDB_JET3_CHARSET");
        else
            qputenv("MDB_JET3_CHARSET", variable.toUtf8());
        // Unsets the variable when the test ends, including when a QCOMPARE returns early.
        // mdbExport removes it for its child process as well.
        const auto restore = qScopeGuard([] { qunsetenv("MDB_JET3_CHARSET"); });
        // The option's first field is the charset. Empty means: take it from MDB_JET3_CHARSET, and
        // failing that from the header.
        const AccessFile access(kFixtures / "charsetGBK.mdb", {option.toStdString()});
        // charset() reports the name that was chosen, for example "CP936" when the name comes from
        // the variable.
        QCOMPARE(text(access.charset()), charset);
        const auto tables = readAll(kFixtures / "charsetGBK.mdb", {option.toStdString()});
        QCOMPARE(tables.size(), std::size_t{1});
        QCOMPARE(tables[0].second.size(), std::size_t{1});
        // The table holds one row, ID 2 and field1, and field1 must be decoded with the chosen
        // charset.
        QCOMPARE(describe(tables[0].second[0]), "2, " + field1);
    }

    void namesAndTextBeyondAsciiComeOutAsUtf8()
    {
        // weirdObjectNames.mdb stores its table's name as plain UTF-16 with
        // three question marks, and "foo" compressed to one byte a character;
        // a copy changes them to "Ä€ß" (€ beyond one byte) and "föö".
        std::string bytes = replaced(fixture("weirdObjectNames.mdb"), utf16(u"BEZAHLT ???"), utf16(u"BEZAHLT Ä€ß"));
        // The literal is split after "\xff\xfe" because "\xfefoo" would be read as one hex escape.
        // 0xf6 is ö as a single byte in compressed text.
        bytes = replaced(bytes, "\xff\xfe" "foo", "\xff\xfe" "f\xf6\xf6");
        // An empty result from the first call also empties the second, so this checks that both
        // texts were found.
        QVERIFY(!bytes.empty());
        const TempDir dir;
        const auto tables = readAll(dir.write("weird.mdb", bytes));
        QCOMPARE(tables.size(), std::size_t{1});
        // The name must come out as UTF-8, so "€" arrives as three bytes and compares equal
        // through text().
        QCOMPARE(text(tables[0].first), QString("19 MB 01 BEZAHLT Ä€ß"));
        QCOMPARE(tables[0].second.size(), std::size_t{1});
        QCOMPARE(describe(tables[0].second[0]), QString("1, föö"));
    }

    void leavesOutAColumnOfATypeItCannotRead()
    {
        // unsupportedFieldsTestV2007.accdb: types 70 and 71 are no type Access
        // has shipped; the rest of the table is read.
        const AccessFile access(kMoreFixtures / "unsupportedFieldsTestV2007.accdb");
        // warnings() names each left-out column with its type code. The table still opens instead
        // of being refused.
        QCOMPARE(access.warnings("Test"),
                 std::vector<std::string>(
                     {"the column UnknownVar has a type this import cannot read (Access type code 70) and is left out",
                      "the column UnknownFix has a type this import cannot read (Access type code 71) and is left out"}));
        const auto table = access.table("Test");
        QStringList columns;
        for (const ImportColumn& column : table->columns())
            columns << describe(column);
        // Only ID is left, and each row below carries only its value.
        QCOMPARE(columns.join(", "), QString("ID integer"));
        QStringList rows;
        table->readRows([&](const Row& row) { rows << describe(row); });
        QCOMPARE(rows, QStringList({"1", "2", "3"}));
        // UnknownComplex is a multi-value column whose values are of type 72.
        QCOMPARE(access.warnings("Test UnknownComplex"),
                 std::vector<std::string>(
                     {"the column Value has a type this import cannot read (Access type code 72) and is left out"}));
    }

    void listsALinkedTableWithWhereItsRowsAre()
    {
        const AccessFile access(kMoreFixtures / "linkerTestV2007.accdb");
        // The linked table is not among the tables that can be read.
        QCOMPARE(access.tableNames(), std::vector<std::string>({"Table1"}));
        // linkedTables() pairs each linked table with where its rows are, as the file records it.
        QCOMPARE(access.linkedTables(), (std::vector<std::pair<std::string, std::string>>(
                                            {{"Table2", "table Table1 of Z:\\jackcess_test\\linkeeTest.accdb"}})));
        try {
            // Reading a linked table throws, naming both the table and the file it points to.
            access.table("Table2");
            QFAIL("a linked table was read");
        } catch (const ImportError& e) {
            QCOMPARE(text(e.table()), QString("Table2"));
            QCOMPARE(text(e.reason()), QString("the table is linked to table Table1 of Z:\\jackcess_test\\linkeeTest."
                                               "accdb, whose rows are not in this file: import that one"));
        }
    }

    void readsDateTimeExtendedWithItsFraction()
    {
        // extDateTestV2019.accdb keeps beside each Date/Time Extended value
        // (DateExt) the text Access shows for it (DateExtStr, "6/14/2021
        // 10:45:12.3456789 PM"), and the same moment as an ordinary date/time
        // (DateNormal), which holds whole seconds here; DateNormalCalc is
        // calculated as [DateNormal].
        const auto tables = readAll(kMoreFixtures / "extDateTestV2019.accdb");
        QCOMPARE(tables.size(), std::size_t{1});
        // "6/14/100 12:45:00.1234567 PM" → "0100-06-14 12:45:00.1234567"
        const auto shown = [](const std::string& access) {
            const QStringList parts = text(access).split(' ');
            const QStringList day = parts[0].split('/');
            QString iso = QString("%1-%2-%3")
                              .arg(day[2].toInt(), 4, 10, QChar('0'))
                              .arg(day[0].toInt(), 2, 10, QChar('0'))
                              .arg(day[1].toInt(), 2, 10, QChar('0'));
            // A date-only text stands for midnight, with the seven fraction digits DateExt always
            // carries.
            if (parts.size() == 1)
                return iso + " 00:00:00.0000000";
            const QStringList time = parts[1].split(':');
            // 12 AM becomes hour 0, 12 PM stays 12, and 10 PM becomes 22, because 12 % 12 is 0
            // before PM adds 12.
            const int hour = time[0].toInt() % 12 + (parts[2] == "PM" ? 12 : 0);
            // Minutes and seconds are copied as text, so the fraction of the seconds, for example
            // "12.3456789", passes through unchanged.
            return iso + QString(" %1:%2:%3").arg(hour, 2, 10, QChar('0')).arg(time[1], time[2]);
        };
        int compared = 0;
        for (const Row& row : tables[0].second) {
            QCOMPARE(row.size(), std::size_t{6});
            // The calculated DateNormalCalc must equal DateNormal, NULL included.
            QCOMPARE(row[5], row[3]);
            // A row without DateExtStr must have neither date; it is skipped.
            if (!row[4]) {
                QVERIFY(!row[2] && !row[3]);
                continue;
            }
            QCOMPARE(text(row[2].value()), shown(*row[4]));
            // DateNormal must equal the first 19 characters of DateExt: the same moment, in whole
            // seconds.
            QCOMPARE(text(row[3].value()), text(row[2]->substr(0, 19)));
            ++compared;
        }
        // Exactly eight rows carry dates, which guards against a loop that compared nothing.
        QCOMPARE(compared, 8);
    }

    void readsCalculatedColumnsAsAccessHoldsThem()
    {
        // calcFieldTestV2010.accdb: each calculated column with the type of
        // its result and the results Access keeps and shows (its Format only
        // rounds what it shows: MonthlySalary 83333.3333 as "$83,333.33").
        // LastFirst is [LastName] & ", " & [FirstName], LastFirstLen
        // Len([LastFirst]), MonthlySalary [Salary]/12 (currency), IsRich
        // [Salary]>100000, AllNames [LastName] & ", " & [FirstName] & "=" &
        // [LastFirst] (memo), WeeklySalary [Salary]/52 (decimal), SalaryTest
        // [Salary], BoolTest True, DecimalTest [Popularity], FloatTest
        // [Salary]*0.13/[DecimalTest] (single), BigNumTest
        // ([Salary]*[MonthlySalary]/[DecimalTest])*34.12342134 (decimal).
        const AccessFile access(kMoreFixtures / "calcFieldTestV2010.accdb");
        const auto table = access.table("Table1");
        QStringList columns;
        for (const ImportColumn& column : table->columns())
            columns << describe(column);
        // Calculated columns take the type of their result. LastFirst is text, LastFirstLen
        // integer, MonthlySalary decimal(19,4), FloatTest real. Results of unsized decimal type
        // show as decimal(0,0).
        QCOMPARE(columns.join(", "),
                 QString("ID integer, FirstName text(255), LastName text(255), LastFirst text, City text(255), "
                         "LastFirstLen integer, Salary decimal(19,4), MonthlySalary decimal(19,4), IsRich boolean, "
                         "AllNames text, WeeklySalary decimal(0,0), SalaryTest decimal(19,4), BoolTest boolean, "
                         "Popularity decimal(18,6), DecimalTest decimal(0,0), FloatTest real, BigNumTest decimal(0,0)"));
        QStringList rows;
        table->readRows([&](const Row& row) {
            QStringList calculated;
            // The positions of the calculated columns in the list above, 3 being LastFirst and 16
            // BigNumTest. The stored columns between them are skipped.
            for (const std::size_t c : {3, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16})
                calculated << (row[c] ? text(*row[c]) : QString("NULL"));
            rows << calculated.join(" | ");
        });
        // Booleans read as 1 and 0. MonthlySalary 1000000 / 12 is kept as 83333.3333 at scale 4.
        // The decimal(0,0) results keep as many digits as Access stored for each.
        QCOMPARE(rows, QStringList({"Wayne, Bruce | 12 | 83333.3333 | 1 | Wayne, Bruce=Wayne, Bruce | 19230.7692307692 | "
                                    "1000000.0000 | 1 | 50.325000 | 2583.2092 | 56505085819.424791296572280180",
                                    "Simpson, Bart | 13 | -0.0833 | 0 | Simpson, Bart=Simpson, Bart | "
                                    "-0.0192307692307692 | -1.0000 | 1 | -36.222200 | 0.0035889593 | "
                                    "-0.0784734499180612994241100748",
                                    "Doe, John | 9 | 0.0000 | 0 | Doe, John=Doe, John | 0 | 0.0000 | 1 | 0.012300 | 0 | "
                                    "0.00000000",
                                    "User, Test | 10 | 8.3333 | 0 | User, Test=User, Test | 1.92307692307692 | "
                                    "100.0000 | 1 | 102030405060.654321 | 1.27413e-10 | "
                                    "0.0000002787019289824216980830"}));
    }

    void aCalculatedValueThatCannotBeDecodedFails()
    {
        // Row 1's LastFirstLen (12, a Long) said to be 3 bytes long.
        const std::string zeros(16, '\0');
        // Finds a calculated Long's length, 4, followed by its value 12, after 16 zero bytes, and
        // sets the length to 3. Each match is changed, and the first one met is in row 1.
        const std::string bytes = replaced(moreFixture("calcFieldTestV2010.accdb"),
                                           zeros + std::string("\x04\0\0\0\x0c\0\0\0", 8),
                                           zeros + std::string("\x03\0\0\0\x0c\0\0\0", 8));
        // Empty means the pattern was not found, and the test must not go on with an unchanged
        // file.
        QVERIFY(!bytes.empty());
        const TempDir dir;
        const auto path = dir.write("calc.accdb", bytes);
        try {
            readAll(path);
            QFAIL("the damaged value was read");
        } catch (const ImportError& e) {
            // The damage is reported at the first row that holds it, not at the opening of the
            // file.
            QCOMPARE(QString("%1/%2").arg(text(e.table())).arg(e.row()), QString("Table1/1"));
            QCOMPARE(text(e.reason()), QString("the column LastFirstLen is damaged: its calculated value has 3 bytes, "
                                               "not the 4 of its type; repair it in Access (Database Tools, Compact "
                                               "and Repair Database) and import again"));
        }
    }

    void keepsTheValuesOfAttachmentAndMultiValueColumns()
    {
        // complexDataTestV2007.accdb: Table1 (primary key id) with a
        // multi-value, an attachment and an append-only memo column, whose
        // values Access keeps in hidden tables.
        const auto path = kMoreFixtures / "complexDataTestV2007.accdb";
        const AccessFile access(path);
        const std::string history = "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880";
        const std::vector<std::string> names = access.tableNames();
        // The hidden tables are listed after their parent, each named "Table1 " plus its column's
        // name.
        QCOMPARE(names, std::vector<std::string>({"Table1", "Table1 " + history, "Table1 multi-value-data",
                                                  "Table1 attach-data"}));
        // valueTablesOf() gives the tables made from Table1's columns, which are all the listed
        // tables but Table1.
        QCOMPARE(access.valueTablesOf("Table1"), std::vector<std::string>(names.begin() + 1, names.end()));
        // origin() tells in words where a made table's rows come from, and by which key they join
        // the parent.
        QCOMPARE(text(access.origin("Table1 attach-data")),
                 QString("the files attached in column attach-data of Table1, by its id"));
        // A full read covers the hidden tables as well as Table1.
        const auto tables = readAll(path);
        std::map<std::string, QStringList> rows;
        std::map<std::string, QStringList> columns;
        for (const auto& [name, table] : tables)
            for (const Row& row : table)
                rows[name] << describe(row);
        for (const std::string& name : names) {
            // Columns are read from a table() of each name, apart from the rows gathered above.
            const auto table = access.table(name);
            for (const ImportColumn& column : table->columns())
                columns[name] << describe(column);
        }
        // The multi-value and attachment columns are left out of Table1 itself; their values are
        // in their own tables.
        QCOMPARE(columns["Table1"].join(", "), QString("id text(255), memo-data text, append-memo-data text"));
        // The attachment table leads with the parent's id, made not null because it is the join
        // key.
        QCOMPARE(columns["Table1 attach-data"].join(", "),
                 QString("id text(255) not null, FileName text(255), FileType text(255), FileData binary"));

        // The multi-value values as mdb-export reads the hidden table, each
        // with the id of the row whose key (mdb-export's multi-value-data of
        // Table1) it names.
        std::map<std::string, std::string> idOfKey;
        // Table1 as mdb-export reads it gives fields 0 (id) and 4 (the multi-value key). The
        // header record maps one name to another harmlessly.
        for (const CsvRecord& record : parseCsv(mdbExport(path, "Table1")))
            idOfKey[record[4].text] = record[0].text;
        QStringList expected;
        // The hidden table's name as it is stored in the file.
        for (const CsvRecord& record :
             parseCsv(mdbExport(path, "f_FCC66D28D650455480D923D1BD446BA6_multi-value-data")))
            if (record[0].text != "_multi-value-data")
                expected << text(idOfKey.at(record[0].text) + ", " + record[2].text);
        QCOMPARE(rows["Table1 multi-value-data"], expected);
        // Guards that the comparison above was not between two empty lists.
        QCOMPARE(expected.size(), 6);

        // The files as Access opens them (test_data.txt and test_data2.txt).
        QCOMPARE(rows["Table1 attach-data"],
                 QStringList({"row2, test_data.txt, txt, this is some test data for attachment.",
                              "row2, test_data2.txt, txt, this is some more test data for attachment.",
                              "row4, test_data2.txt, txt, this is some more test data for attachment."}));
        // Each earlier text of append-memo-data, with when it was written.
        QCOMPARE(rows["Table1 " + history],
                 QStringList({"row2, row2-memo, 2011-09-12 21:21:02.334", "row3, row3-memo, 2011-09-12 21:21:19.126",
                              "row4, row4-memo, 2011-09-12 21:22:25.758",
                              "row3, row3-memo-revised, 2011-09-12 21:22:33.077",
                              "row3, row3-memo-again, 2011-09-12 21:22:45.382"}));
    }

    void keysTheValuesByRowNumberWithoutAPrimaryKey()
    {
        // complexDataTestV2007.accdb with its primary key made an ordinary
        // index (the index's type byte at 0x302 of Table1's definition, page
        // 109): the rows of Table1 are then told apart by their number.
        std::string bytes = moreFixture("complexDataTestV2007.accdb");
        // Page 109 at 4096 bytes a page, plus the offset within it.
        constexpr std::size_t kPrimaryKeyType = 109 * 4096 + 0x302;
        // Checks the byte is the primary-key type 1 before changing it, so a changed offset cannot
        // silently alter something else.
        QCOMPARE(static_cast<int>(bytes[kPrimaryKeyType]), 1);
        bytes[kPrimaryKeyType] = 0;
        const TempDir dir;
        const auto path = dir.write("nokey.accdb", bytes);
        const AccessFile access(path);
        // Without a primary key, the parent's rows are told apart by their number, and origin()
        // says so.
        QCOMPARE(text(access.origin("Table1 multi-value-data")),
                 QString("the values of column multi-value-data of Table1, by the number of its row"));
        const auto table = access.table("Table1 multi-value-data");
        QStringList columns;
        for (const ImportColumn& column : table->columns())
            columns << describe(column);
        // The row number becomes a not-null integer join column instead of the id.
        QCOMPARE(columns.join(", "), QString("row integer not null, Value text(255)"));
        QStringList rows;
        table->readRows([&](const Row& row) { rows << describe(row); });
        // Rows 2 and 3 of Table1 hold the values: one row has two, the other four.
        QCOMPARE(rows, QStringList({"2, value1", "2, value4", "3, value1", "3, value2", "3, value3", "3, value4"}));
    }

    void aTableMadeOfAColumnMayNotTakeATablesName()
    {
        AccessTableInfo table;
        table.name = "Table1 Attachments";
        AccessTableInfo parent;
        parent.name = "Table1";
        AccessTableInfo made;
        made.name = "Table1 attachments";
        made.valuesOf.emplace();
        made.valuesOf->table = "Table1";
        made.valuesOf->column = "attachments";
        // Passes: the parent and the table made from its column have different names.
        access::requireDistinctNames({parent, made}, "f.accdb");
        try {
            // Throws, because "Table1 attachments" and "Table1 Attachments" clash though they
            // differ only in case.
            access::requireDistinctNames({table, parent, made}, "f.accdb");
            QFAIL("two tables of one name");
        } catch (const ImportError& e) {
            // what() begins with the file and the table, then gives the reason.
            QCOMPARE(QString(e.what()), QString("f.accdb, table Table1 Attachments: the values of column attachments of "
                                                "table Table1 would become a table of this name, which the file has "
                                                "already: rename one of them in Access and import again"));
        }
    }

    void decodesAttachedFiles_data()
    {
        QTest::addColumn<QByteArray>("hex");
        // Holds either the decoded file's text or the message of the error that decoding must
        // throw.
        QTest::addColumn<QString>("expected"); // the file, or the error

        QTest::newRow("deflated") << QByteArray("010000003A000000785E1361606060046216202E61A80062209D9159AC0044C5F9B9A9"
                                                "0A25A9C5250A298925890A69F9450A89252589C919B9A979257A0052A90F7A")
                                  << "this is some test data for attachment.";
        QTest::newRow("stored") << QByteArray("00000000" "19000000" "14000000" "01000000" "04000000" "7400780074000000"
                                              "68656c6c6f")
                                << "hello";
        // The deflated row's first bytes, cut short, so inflating them fails.
        QTest::newRow("cut off") << QByteArray("010000003A000000785E1361606060046216202E61A80062209D9159AC00")
                                 << "its attached file cannot be inflated";
        // The first word is a form the decoder does not know, and the message reports it as (2).
        QTest::newRow("unknown form") << QByteArray("02000000" "05000000" "68656c6c6f")
                                      << "its attached file has an unknown form (2)";
        // A header claiming more bytes than the data holds.
        QTest::newRow("header beyond the file") << QByteArray("00000000" "0c000000" "40000000" "01000000" "04000000")
                                                << "its attached file's header is damaged";
    }

    void decodesAttachedFiles()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, expected);
        try {
            // A row that expects an error fails here if decoding returns instead. A row that
            // expects a file fails in the catch if decoding throws.
            QCOMPARE(text(access::attachedFile(QByteArray::fromHex(hex).toStdString())), expected);
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), expected);
        }
    }

    void notNullComesFromTheColumnsOwnRequiredProperty()
    {
        // extDateTestV2019.accdb with its primary key's key column number
        // changed from 0 (ID) to 3 (DateNormal, not required, NULL in row 5):
        // libmdb's list of indexes then puts DateNormal in the primary key.
        std::string bytes = moreFixture("extDateTestV2019.accdb");
        // Page 89 at 4096 bytes a page, plus the key column's offset within Table1's definition.
        constexpr std::size_t kPrimaryKeyColumn = 89 * 4096 + 0x1d3; // of Table1's definition, page 89
        // Checks the bytes still read 000001 before the key column is changed.
        QCOMPARE(QByteArray::fromStdString(bytes.substr(kPrimaryKeyColumn, 3)).toHex(), QByteArray("000001"));
        // The primary key now claims DateNormal, which is NULL in row 5.
        bytes[kPrimaryKeyColumn] = 3;
        const TempDir dir;
        const auto path = dir.write("misindexed.accdb", bytes);
        const AccessFile access(path);
        const auto table = access.table("Table1");
        // The index list takes its key column from what libmdb reports. The column's not-null flag
        // does not.
        QCOMPARE(text(table->uniqueIndexes().back().columns.front()), QString("DateNormal"));
        QStringList columns;
        for (const ImportColumn& column : table->columns())
            columns << describe(column);
        // DateNormal is not marked not null, though it now sits in the primary key.
        QCOMPARE(columns.join(", "), QString("ID integer, Field1 text(255), DateExt datetime, DateNormal datetime, "
                                             "DateExtStr text(255), DateNormalCalc datetime"));
        // All nine rows are read, row 5's NULL included, with no refusal.
        QCOMPARE(table->readRows([](const Row&) {}), std::int64_t{9});
    }

    void reportsUniqueIndexes()
    {
        // corrupted.accdb: UK has a unique index on uk, and two rows with uk = 1.
        const TempDir dir;
        // The readable copy of corrupted.accdb, where UK's duplicate uk values are present.
        const AccessFile access(dir.write("corrupted.accdb", corruptedWithWholeCatalog()));
        const auto table = access.table("UK");
        QStringList indexes;
        for (const AccessIndex& index : table->uniqueIndexes())
            indexes << text(index.name) + "(" + text(index.columns.front()) + ")" + (index.primaryKey ? " primary" : "");
        // The unique index on uk is reported even though the data break it; reporting does not
        // check the rows.
        QCOMPARE(indexes, QStringList({"PrimaryKey(ID) primary", "uk(uk)"}));
    }

    // A reader that runs away on a damaged file, in a loop or in taking
    // memory, is stopped by its limits within seconds.
    void aRunawayReaderIsStoppedByItsLimits_data()
    {
        QTest::addColumn<QString>("runaway");
        QTest::addColumn<QString>("reason");
        // The advice appended to both reasons.
        const QString repair = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";
        QTest::newRow("spins") << "spins"
                               << "the file is damaged: reading it took the Access reader more than 1 s of processor "
                                  "time" + repair;
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's allocator ends a process whose allocation fails
        // instead of throwing std::bad_alloc, so under it the reader cannot
        // say why it stopped; the ordinary build shows that it does.
        QTest::newRow("takes memory") << "takes memory"
                                      << "the file is damaged: reading it took more memory than any Access file needs"
                                             + repair;
#endif
    }

    void aRunawayReaderIsStoppedByItsLimits()
    {
        QFETCH(QString, runaway);
        QFETCH(QString, reason);
        // One body serves both rows: the loop either spins or takes memory.
        const bool spins = runaway == "spins";
        QElapsedTimer timer;
        timer.start();
        try {
            // Runs the body as the reader, under a 60 s stall limit.
            access::Worker worker(
                [spins](access::MessageWriter&) {
                    std::vector<std::unique_ptr<char[]>> taken;
                    // volatile keeps each increment as a real write, so the loop does not reduce
                    // to an empty one and keeps using processor time.
                    volatile unsigned long spun = 0;
                    for (;;) {
                        if (spins) {
                            spun = spun + 1;
                            continue;
                        }
                        // Takes 16 MiB a time. 256 MiB is reached after 16 blocks.
                        taken.emplace_back(new char[std::size_t{16} << 20]);
                        // Writes every byte so that the memory is really used, not only reserved.
                        std::memset(taken.back().get(), 1, std::size_t{16} << 20);
                    }
                },
                std::chrono::milliseconds(60000), {std::uint64_t{256} << 20, spins ? 1u : 0u});
            // Reads the worker's messages until there are none. A Failure message is decoded and
            // rethrown with its reason.
            while (const auto message = worker.next())
                if (message->kind == access::MessageKind::Failure)
                    throw access::WorkerFailure(access::decodeFailure(message->payload).reason);
            // Reached only if the worker ended without reporting a failure.
            QFAIL("the reader ended");
        } catch (const access::WorkerFailure& e) {
            QCOMPARE(QString(e.what()), reason);
        }
        // The limits must stop the reader within 10 s, well before the 60 s stall limit would.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    void aSinkThatThrowsEndsTheReader()
    {
        // The table's source stays usable after the temporary AccessFile is gone; it is read twice
        // below.
        const auto table = AccessFile(kFixtures / "pivot.mdb").table("t_pivot");
        int seen = 0;
        try {
            // The sink throws on its first row. readRows must end at once and pass the exception
            // on unchanged.
            table->readRows([&](const Row&) {
                ++seen;
                throw std::runtime_error("the disk is full");
            });
            QFAIL("the sink's exception was lost");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), QString("the disk is full"));
        }
        // Exactly one row reached the sink, so no further rows were delivered after the throw.
        QCOMPARE(seen, 1);
        // With WNOHANG, waitpid returns -1 when this process has no child left, so the reading
        // process was ended and reaped.
        QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1); // no reading process left behind
        // A new read after the failed one works and delivers all 4 rows.
        QCOMPARE(table->readRows([](const Row&) {}), std::int64_t{4});
    }

    void decodesExactValues_data()
    {
        // kind picks the decoder; scale applies only to decimals.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("currency") << "currency" << QByteArray("00ebd25000000000") << 4 << "135600.0000";
        // Eight 0xff bytes are -1 ten-thousandths, which is -0.0001.
        QTest::newRow("currency negative") << "currency" << QByteArray("ffffffffffffffff") << 4 << "-0.0001";
        // The lowest 64-bit value, -9223372036854775808 ten-thousandths, is -922337203685477.5808.
        // It must print without overflowing when negated.
        QTest::newRow("currency lowest") << "currency" << QByteArray("0000000000000080") << 4 << "-922337203685477.5808";
        QTest::newRow("decimal as stored") << "decimal" << QByteArray("80000000000000000000000000" "1af21000") << 3
                                           << "-1110.554";
        // A value below one keeps its leading zero and all of its scale: 5 at scale 3 is 0.005.
        QTest::newRow("decimal below one") << "decimal" << QByteArray("00000000000000000000000000" "05000000") << 3
                                           << "0.005";
        // The sign is set on a zero value, yet no minus is printed.
        QTest::newRow("decimal negative zero") << "decimal" << QByteArray("80000000000000000000000000" "00000000") << 2
                                               << "0.00";
        // All 128 bits set give 2^128 - 1, which has 39 digits.
        QTest::newRow("decimal of 39 digits") << "decimal" << QByteArray("00" "ffffffff" "ffffffff" "ffffffff" "ffffffff")
                                              << 0 << "340282366920938463463374607431768211455";
        // The words count from most significant to least: 1 in the second word and 2 in the last
        // give 2^64 + 2, which is 18446744073709551618.
        QTest::newRow("decimal words in order") << "decimal" << QByteArray("00" "00000000" "01000000" "00000000" "02000000")
                                                << 0 << "18446744073709551618";
        // An ordinary date is a double counting days, whose day zero is 1899-12-30, as the next
        // row shows.
        QTest::newRow("date and time") << "date" << QByteArray("b913c4497e87e240") << 0 << "2003-11-22 22:42:58";
        QTest::newRow("date zero") << "date" << QByteArray("0000000000000000") << 0 << "1899-12-30 00:00:00";
        // A value before day zero: its time of day still runs forward from midnight, giving 06:00
        // on the 29th.
        QTest::newRow("date before 1899") << "date" << QByteArray("000000000000f4bf") << 0 << "1899-12-29 06:00:00";
        // A value a hair below one day rounds into the next midnight, not to 23:59:59.
        QTest::newRow("date rounds to midnight") << "date" << QByteArray("feffffffffffef3f") << 0 << "1899-12-31 00:00:00";
        // Out of the range the decoder prints; dateTimeText returns no value, shown as "none".
        QTest::newRow("date beyond 9999") << "date" << QByteArray("0000000060e34641") << 0 << "none";
        // Milliseconds are printed with three digits only when the value has them.
        QTest::newRow("date with milliseconds") << "date" << QByteArray("b50081563ea9e540") << 0
                                                << "2021-06-14 22:45:12.346";
        // Date/Time Extended is stored as text. It decodes to the seven fraction digits its
        // timestamps keep.
        QTest::newRow("extended date") << "extended"
                                       << QByteArray("30303030303030303030303030373337393534" "3a"
                                                     "30303030303030383139313233343536373839" "3a3700")
                                       << 0 << "2021-06-14 22:45:12.3456789";
        QTest::newRow("extended date of the year 1") << "extended"
                                                     << QByteArray("30303030303030303030303030303030303030" "3a"
                                                                   "30303030303030303030303030303030303031" "3a3700")
                                                     << 0 << "0001-01-01 00:00:00.0000001";
        // A single non-digit character makes the whole value undecodable.
        QTest::newRow("extended date not in digits") << "extended"
                                                     << QByteArray("30303030303030303030303030373337393534" "3a"
                                                                   "303030303030303831393132333435363738ff" "3a3700")
                                                     << 0 << "none";
        // A time part that is not less than a full day is refused rather than carried into the
        // date.
        QTest::newRow("extended time beyond the day") << "extended"
                                                      << QByteArray("30303030303030303030303030373337393534" "3a"
                                                                    "30303030303030383634303030303030303030" "3a3700")
                                                      << 0 << "none";
        // The 16-byte decimal form that calculated columns keep, decoded with its own scale.
        QTest::newRow("calculated decimal") << "windows decimal" << QByteArray("0e000a00" "00000000" "ec04b01fe7ae0000")
                                            << 0 << "19230.7692307692";
        QTest::newRow("calculated decimal negative")
            << "windows decimal" << QByteArray("0e001c80" "fe1d8902" "cc7b3b5ad09f1971") << 0
            << "-0.0784734499180612994241100748";
        // All 96 bits set give 2^96 - 1, which is 79228162514264337593543950335.
        QTest::newRow("calculated decimal of 96 bits") << "windows decimal"
                                                       << QByteArray("00000000" "ffffffff" "ffffffffffffffff") << 0
                                                       << "79228162514264337593543950335";
        // A scale above 28 is not accepted, so the decoder returns nothing.
        QTest::newRow("calculated decimal beyond scale 28") << "windows decimal"
                                                            << QByteArray("00001d00" "00000000" "0100000000000000")
                                                            << 0 << "none";
        // The first three groups are stored low byte first, so 40fc296b prints as 6B29FC40. The
        // last 8 bytes print in the order stored.
        QTest::newRow("replication id") << "guid" << QByteArray("40fc296b47ca6710b31d00dd010662da") << 0
                                        << "{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    }

    void decodesExactValues()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, hex);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The decoders take unsigned bytes.
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        std::string decoded;
        if (kind == "currency") {
            decoded = access::currencyText(data);
        } else if (kind == "decimal") {
            // The decimal form is exactly 17 bytes, so a wrong table entry fails here and not
            // inside the decoder.
            QCOMPARE(bytes.size(), 17);
            decoded = access::decimalText(data, scale);
        } else if (kind == "date") {
            double days = 0;
            // memcpy reads the double without alignment or aliasing trouble, in the machine's own
            // byte order.
            std::memcpy(&days, data, sizeof days);
            // Decoders that can fail return an optional; "none" stands for no value and matches
            // the rows that expect a failure.
            decoded = access::dateTimeText(days).value_or("none");
        } else if (kind == "windows decimal") {
            // The Windows decimal form is exactly 16 bytes.
            QCOMPARE(bytes.size(), 16);
            decoded = access::windowsDecimalText(data).value_or("none");
        } else if (kind == "extended") {
            decoded = access::extendedDateTimeText(bytes.toStdString()).value_or("none");
        } else {
            decoded = access::guidText(data);
        }
        QCOMPARE(text(decoded), expected);
    }

    void writesRealsInTheirShortestForm()
    {
        // The shortest text that reads back as the same double: 0.1, not 0.1000000000000000055.
        QCOMPARE(text(access::realText(0.1)), QString("0.1"));
        QCOMPARE(text(access::realText(-1110.554)), QString("-1110.554"));
        // Large values switch to exponent form, as 1e+21.
        QCOMPARE(text(access::realText(1e21)), QString("1e+21"));
        // A single is written shortest as a float, so 0.1f gives "0.1", not its double value.
        QCOMPARE(text(access::singleText(0.1f)), QString("0.1"));
        // 2/3 has no short form, so the check is only that its text reads back as exactly the same
        // double.
        QCOMPARE(std::strtod(access::realText(2.0 / 3).c_str(), nullptr), 2.0 / 3);
    }
};

// Supplies main(), which runs every private slot above with its _data rows.
QTEST_MAIN(TestImportAccess)
#include "test_import_access.moc"
