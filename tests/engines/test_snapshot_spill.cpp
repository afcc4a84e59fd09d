// A snapshot beyond its memory budget: the blocks that do not fit go to a
// temporary file and are read back from there. Every value read comes back
// as it was added, in any order, and the digest is that of the same rows
// kept in memory; the file leaves nothing in the temporary folder; a file
// that cannot be written (its size limit reached) is the error of the
// statement that filled the snapshot, on either engine, and the engine goes
// on working.
#include "data/StatementRun.h"
#include "digest/RowSetDigest.h"
#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/Snapshot.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/sqlite/SqliteEngine.h"
#include "support/FullDisk.h"
#include "support/PgServer.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>

using pellmor::data::DbError;
using pellmor::data::Snapshot;
using pellmor::data::ValueType;
using pellmor::test::FileSizeLimit;
using pellmor::test::TemporaryFolder;

namespace {

constexpr std::size_t kNoBudget = std::numeric_limits<std::size_t>::max();

// The value of a cell as a function of its place, so that a result of
// hundreds of megabytes needs no copy to be checked. Column 0 counts, column
// 1 is text with NULLs, empty text and now and then a text longer than a
// page, column 2 a real, column 3 a text of `wide` bytes.
struct Cell {
    ValueType type;
    std::string raw;
};

Cell cell(int row, int column, int wide)
{
    switch (column) {
    case 0:
        return {ValueType::Integer, std::to_string(4000000000LL + row)};
    case 1:
        if (row % 7 == 3)
            return {ValueType::Null, {}};
        if (row % 11 == 5)
            return {ValueType::Text, {}};
        if (row % 997 == 1)
            return {ValueType::Text, std::string(5000 + row % 3000, char('a' + row % 26))};
        return {ValueType::Text, "Zähler " + std::to_string(row % 1234)};
    case 2:
        return {ValueType::Real, std::to_string(row) + ".25"};
    default: {
        std::string text(static_cast<std::size_t>(wide), char('A' + row % 26));
        const std::string stamp = std::to_string(row);
        std::copy(stamp.begin(), stamp.end(), text.begin());
        return {ValueType::Text, text};
    }
    }
}

void fill(Snapshot& snapshot, int rows, int wide)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < snapshot.columnCount(); ++column) {
            const Cell value = cell(row, column, wide);
            snapshot.addValue(value.type, value.raw);
        }
        snapshot.endRow();
    }
    snapshot.finish();
}

std::vector<Snapshot::Column> layout(int wide)
{
    std::vector<Snapshot::Column> columns{{"ANLAGE"}, {"ZAEHLER"}, {"WERT"}};
    if (wide > 0)
        columns.push_back({"LANG"});
    return columns;
}

bool sameCell(const Snapshot& snapshot, int row, int column, int wide)
{
    const Cell expected = cell(row, column, wide);
    return snapshot.type(row, column) == expected.type && snapshot.raw(row, column) == expected.raw;
}

QStringList entries(const std::filesystem::path& folder)
{
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    return names;
}

} // namespace

class SnapshotSpillTest : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryValueBeyondItsBudget_data()
    {
        QTest::addColumn<qulonglong>("budget");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("wide");
        QTest::addColumn<bool>("spills");
        QTest::newRow("all in memory") << qulonglong(Snapshot::kMemoryBudget) << 30000 << 0 << false;
        QTest::newRow("most blocks in the file") << qulonglong(256 << 10) << 60000 << 0 << true;
        QTest::newRow("no block in memory") << qulonglong(0) << 20000 << 0 << true;
        // Blocks larger than a chunk of the file, and more chunks than stay
        // resident: values read before are still valid after their pages went.
        QTest::newRow("blocks beyond a file chunk") << qulonglong(1 << 20) << 3 * 4096 + 100 << 17000 << true;
    }

    void keepsEveryValueBeyondItsBudget()
    {
        QFETCH(qulonglong, budget);
        QFETCH(int, rows);
        QFETCH(int, wide);
        QFETCH(bool, spills);
        const pellmor::test::TempDir folder;
        const TemporaryFolder temporary(folder.path());

        Snapshot snapshot(layout(wide), budget);
        fill(snapshot, rows, wide);
        QCOMPARE(snapshot.rowCount(), rows);
        QCOMPARE(snapshot.spilledBytes() > 0, spills);
        // The file has no name in the folder, while the snapshot lives.
        QCOMPARE(entries(folder.path()), QStringList());
        const std::size_t slack = std::size_t(snapshot.columnCount()) * ((1 << 20) + (64 << 10));
        QVERIFY2(snapshot.memoryBytes() <= std::min<std::size_t>(budget, Snapshot::kMemoryBudget) + slack,
                 qPrintable(QString::number(snapshot.memoryBytes())));

        const std::string_view firstHeld = snapshot.raw(0, snapshot.columnCount() - 1);
        const std::string_view lastHeld = snapshot.raw(rows - 1, snapshot.columnCount() - 1);
        for (int column = 0; column < snapshot.columnCount(); ++column) {
            QVERIFY(sameCell(snapshot, 0, column, wide));
            QVERIFY(sameCell(snapshot, rows - 1, column, wide));
        }
        std::vector<int> order(static_cast<std::size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(23));
        for (int row : order)
            for (int column = 0; column < snapshot.columnCount(); ++column)
                if (!sameCell(snapshot, row, column, wide))
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2 differs").arg(row).arg(column)));
        QCOMPARE(firstHeld, std::string_view(cell(0, snapshot.columnCount() - 1, wide).raw));
        QCOMPARE(lastHeld, std::string_view(cell(rows - 1, snapshot.columnCount() - 1, wide).raw));

        if (wide == 0) {
            Snapshot inMemory(layout(wide), kNoBudget);
            fill(inMemory, rows, wide);
            QCOMPARE(inMemory.spilledBytes(), std::uint64_t(0));
            QCOMPARE(snapshot.digest(), inMemory.digest());
            QCOMPARE(snapshot.digestInOrder(), inMemory.digestInOrder());
            QCOMPARE(snapshot.text(rows - 1, 2), inMemory.text(rows - 1, 2));
        }
        QCOMPARE(entries(folder.path()), QStringList());
    }

    // Only what is written takes room on the disk: a disk with a few
    // megabytes left keeps a result that fits in them.
    void aNearlyFullDiskKeepsAResultThatFits()
    {
        const pellmor::test::TempDir folder;
        const TemporaryFolder temporary(folder.path());
        Snapshot snapshot(layout(0), 0);
        {
            const FileSizeLimit limit(4 << 20);
            fill(snapshot, 20000, 0);
        }
        QVERIFY(snapshot.spilledBytes() > 0 && snapshot.spilledBytes() < (4 << 20));
        for (int row : {0, 10000, 19999})
            for (int column = 0; column < snapshot.columnCount(); ++column)
                QVERIFY(sameCell(snapshot, row, column, 0));
    }

    // The row hashes of a result with more rows than memory keeps hashes go
    // to a temporary file as well; a full disk there fails the digest with
    // its reason, rather than give the digest of some of the rows.
    void fullFileFailsTheDigest()
    {
        const pellmor::test::TempDir folder;
        const TemporaryFolder temporary(folder.path());
        Snapshot snapshot(layout(0), kNoBudget);
        QString message;
        try {
            const FileSizeLimit limit(1 << 20);
            fill(snapshot, int(pellmor::data::RowSetDigest::kRunHashes) * 2 + 10, 0);
            snapshot.finish();
            snapshot.digest();
            QFAIL("The digest was taken without its row hashes.");
        } catch (const DbError& error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, QStringLiteral("The result could not be kept: writing its temporary file in %1 failed: %2")
                              .arg(QString::fromStdString(folder.path().string()),
                                   QString::fromUtf8(std::strerror(EFBIG))));
        QCOMPARE(snapshot.spilledBytes(), std::uint64_t(0));
        QCOMPARE(entries(folder.path()), QStringList());
    }

    // A cross join of a small table gives a result beyond the budget; the
    // temporary file may not grow past a megabyte. On the server the rows
    // come through a cursor whose unit of work is rolled back.
    void fullTemporaryFileIsTheStatementsError_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("SQLite file") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    void fullTemporaryFileIsTheStatementsError()
    {
        QFETCH(bool, onServer);
        const pellmor::test::TempDir dir;
        std::unique_ptr<pellmor::data::Engine> engine;
        if (onServer) {
            const auto server = pellmor::test::PgServer::fromFixture();
            const std::string database = server.createDatabase();
            server.exec(database, "CREATE TABLE t(n integer, s text);"
                                  "INSERT INTO t SELECT i, repeat(chr(97 + i % 26), 50) FROM generate_series(0, 1099) i;");
            engine = std::make_unique<pellmor::data::PostgresEngine>(
                pellmor::data::ConnectionString::parse(server.connectionString(database)));
        } else {
            const std::filesystem::path file = dir.file("readings.db");
            pellmor::test::runSql(file, "CREATE TABLE t(n INTEGER, s TEXT);"
                                        "INSERT INTO t WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c"
                                        " WHERE i < 1099) SELECT i, replace(hex(zeroblob(25)), '0', char(97 + i % 26))"
                                        " FROM c;");
            engine = std::make_unique<pellmor::data::SqliteEngine>(file);
        }
        const std::filesystem::path folder = dir.path() / "temporary";
        std::filesystem::create_directory(folder);
        const TemporaryFolder temporary(folder);
        const std::string query = "SELECT a.n, a.s, b.n, b.s FROM t AS a, t AS b";

        QString message;
        try {
            const FileSizeLimit limit(1 << 20);
            pellmor::data::runJetStatement(*engine, query);
            QFAIL("The result was kept without its temporary file.");
        } catch (const DbError& error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, QStringLiteral("The result could not be kept: writing its temporary file in %1 failed: %2")
                              .arg(QString::fromStdString(folder.string()), QString::fromUtf8(std::strerror(EFBIG))));
        QCOMPARE(entries(folder), QStringList());

        // Without the limit the same statement keeps all its rows.
        const auto result = pellmor::data::runJetStatement(*engine, query);
        QCOMPARE(result->rowCount(), 1100 * 1100);
        QVERIFY(result->spilledBytes() > 0);
        const int last = result->rowCount() - 1;
        QCOMPARE(result->raw(last, 3).size(), std::size_t(50));
        QCOMPARE(result->raw(last, 1).size(), std::size_t(50));
    }
};

QTEST_GUILESS_MAIN(SnapshotSpillTest)
#include "test_snapshot_spill.moc"
