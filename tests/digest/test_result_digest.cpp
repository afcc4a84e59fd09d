// The digest of a result against Qt's own SHA-256 over the same canonical
// bytes: the rows in their order, and the rows as a set (each row hashed,
// the row hashes sorted, then hashed in turn); small results, and results
// large enough to be hashed on the second thread buffer by buffer; NULL and
// empty text told apart.
#include "digest/ResultDigest.h"
#include "digest/RowSetDigest.h"
#include "engines/Snapshot.h"
#include "support/IndependentDigest.h"

#include <QCryptographicHash>
#include <QtTest>

#include <optional>

using pellmor::data::ByteDigest;
using pellmor::data::ResultDigest;
using pellmor::data::RowOrder;
using pellmor::data::Snapshot;
using pellmor::data::ValueType;

namespace {

using Row = std::vector<std::optional<std::string>>;

// The canonical form written out independently of the program's code.
QByteArray canonical(const Row& row)
{
    QByteArray out;
    for (const auto& value : row)
        out += value ? "V" + QByteArray::number(qsizetype(value->size())) + ":" + QByteArray::fromStdString(*value)
                     : QByteArray("N");
    return out + '\n';
}

QByteArray canonical(const std::vector<Row>& rows)
{
    QByteArray out;
    for (const Row& row : rows)
        out += canonical(row);
    return out;
}

QString qtSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString qtSha256(const std::vector<Row>& rows, RowOrder order)
{
    if (order == RowOrder::Kept)
        return qtSha256(canonical(rows));
    QList<QByteArray> canonicalRows;
    for (const Row& row : rows)
        canonicalRows << canonical(row);
    return pellmor::test::independentRowSetSha256(canonicalRows);
}

std::string digestOf(const std::vector<Row>& rows, RowOrder order)
{
    ResultDigest digest(order);
    for (const Row& row : rows) {
        for (const auto& value : row)
            value ? digest.addValue(*value) : digest.addNull();
        digest.endRow();
    }
    return digest.hex();
}

} // namespace

class ResultDigestTest : public QObject {
    Q_OBJECT

private slots:
    void equalsSha256OfTheCanonicalRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<RowOrder>("order");
        for (const auto& [name, order] : {std::pair("in order", RowOrder::Kept), std::pair("as a set", RowOrder::Ignored)}) {
            QTest::addRow("none, %s", name) << 0 << order;
            QTest::addRow("one, %s", name) << 1 << order;
            QTest::addRow("many buffers, %s", name) << 300000 << order;
        }
    }

    void equalsSha256OfTheCanonicalRows()
    {
        QFETCH(int, rows);
        QFETCH(RowOrder, order);
        std::vector<Row> result;
        // Values that look like the form itself ("V3:", a line feed), and
        // some longer than a buffer, so that a row is split between two.
        for (int r = 0; r < rows; ++r)
            result.push_back({std::to_string(4000000000 + r), r % 7 ? std::optional<std::string>("Turnus\nV3:N") : std::nullopt,
                              std::string(r % 50, 'x'), std::string(r % 100000 == 99 ? 70000 : 0, '\n')});
        ResultDigest digest(order);
        for (const Row& row : result) {
            for (const auto& value : row)
                value ? digest.addValue(*value) : digest.addNull();
            digest.endRow();
        }
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(result, order));
        // Asking twice gives the same; rows after it count on.
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(result, order));
        digest.addValue("more");
        digest.endRow();
        result.push_back({std::string("more")});
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(result, order));
    }

    // As a set the rows' order does not count, but each row does, as often
    // as it comes, and the values stay together in their rows.
    void rowsAsASet()
    {
        const Row a = {std::string("4000000001"), std::string("1234.5")};
        const Row b = {std::string("4000000002"), std::string("1500.25")};
        const std::string set = digestOf({a, b}, RowOrder::Ignored);
        QCOMPARE(digestOf({b, a}, RowOrder::Ignored), set);
        QVERIFY(digestOf({b, a}, RowOrder::Kept) != digestOf({a, b}, RowOrder::Kept));
        QVERIFY(digestOf({a, b, b}, RowOrder::Ignored) != set);
        QVERIFY(digestOf({a, a, b}, RowOrder::Ignored) != digestOf({a, b, b}, RowOrder::Ignored));
        const Row swappedA = {std::string("4000000001"), std::string("1500.25")};
        const Row swappedB = {std::string("4000000002"), std::string("1234.5")};
        QVERIFY(digestOf({swappedA, swappedB}, RowOrder::Ignored) != set);
        // The set's digest is not the digest of the rows in some order.
        QVERIFY(set != digestOf({a, b}, RowOrder::Kept) && set != digestOf({b, a}, RowOrder::Kept));
    }

    void nullAndEmptyTextDiffer()
    {
        for (const RowOrder order : {RowOrder::Kept, RowOrder::Ignored}) {
            QVERIFY(digestOf({{std::nullopt}}, order) != digestOf({{std::string()}}, order));
            // "ab","c" is not "a","bc".
            QVERIFY(digestOf({{std::string("ab"), std::string("c")}}, order)
                    != digestOf({{std::string("a"), std::string("bc")}}, order));
        }
    }

    // A snapshot hands its finished blocks to the hashing thread while rows
    // still come in; the digest asked for between blocks, in the middle of
    // one and at the end must each cover exactly the rows so far.
    void snapshotDigestCoversItsRowsBlockByBlock_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("askedAt");
        QTest::newRow("within the first block") << 100 << 40;
        QTest::newRow("on a block's end") << 8192 << 4096;
        QTest::newRow("several blocks, asked mid-block") << 20000 << 10001;
        // Row hashes beyond what memory keeps go to a file, run by run.
        QTest::newRow("runs of row hashes in a file, asked mid-run")
            << int(pellmor::data::RowSetDigest::kRunHashes) * 2 + 1000 << int(pellmor::data::RowSetDigest::kRunHashes) + 5;
    }

    void snapshotDigestCoversItsRowsBlockByBlock()
    {
        QFETCH(int, rows);
        QFETCH(int, askedAt);
        Snapshot snapshot({{"ANLAGE", false}, {"TEXT40", false}, {"ABLDAT", true}});
        std::vector<Row> result;
        for (int r = 0; r < rows; ++r) {
            const Row row = {std::to_string(4000000000 + r), r % 5 ? std::optional<std::string>(std::string(r % 13, 'z'))
                                                                    : std::nullopt,
                             "2024-01-" + std::to_string(10 + r % 20)};
            for (const auto& value : row)
                value ? snapshot.addValue(ValueType::Text, *value) : snapshot.addValue(ValueType::Null, {});
            snapshot.endRow();
            result.push_back(row);
            if (r + 1 == askedAt)
                QCOMPARE(QString::fromStdString(snapshot.digest()), qtSha256(result, RowOrder::Ignored));
        }
        snapshot.finish();
        QCOMPARE(QString::fromStdString(snapshot.digest()), qtSha256(result, RowOrder::Ignored));
        QCOMPARE(QString::fromStdString(snapshot.digestInOrder()), qtSha256(result, RowOrder::Kept));
        QCOMPARE(snapshot.raw(rows - 1, 0), std::string_view(*result.back()[0]));
    }

    // A snapshot dropped while its blocks are still being hashed takes its
    // hashing thread down first.
    void snapshotDroppedWhileHashing()
    {
        for (int round = 0; round < 20; ++round) {
            Snapshot snapshot({{"ANLAGE", false}});
            for (int r = 0; r < 50000; ++r) {
                snapshot.addValue(ValueType::Text, std::to_string(r));
                snapshot.endRow();
            }
        }
    }

    void bytesAsTheyCome()
    {
        QByteArray all;
        ByteDigest digest;
        for (int i = 0; i < 50000; ++i) {
            const std::string line = "4000000001;100000000001;15.01.2024;" + std::to_string(i) + ";\r\n";
            digest.add(line);
            all += QByteArray::fromStdString(line);
        }
        QCOMPARE(digest.size(), std::uintmax_t(all.size()));
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(all));
    }

    // Whole buffers taken without a copy keep their place among the bytes
    // added one piece at a time.
    void buffersTakenInTurnWithBytesAdded()
    {
        QByteArray all;
        ByteDigest digest;
        std::string chunk;
        for (int i = 0; i < 400; ++i) {
            const std::string piece = "piece " + std::to_string(i) + "\r\n";
            if (i % 3 == 0) {
                digest.add(piece);
                all += QByteArray::fromStdString(piece);
                continue;
            }
            chunk.assign(std::size_t(1000 + i * 997 % 300000), char('a' + i % 26));
            chunk += piece;
            all += QByteArray::fromStdString(chunk);
            digest.take(chunk);
            QVERIFY(chunk.empty());
        }
        QCOMPARE(digest.size(), std::uintmax_t(all.size()));
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(all));
    }

    // A file read back piece by piece, as a workbook is for its entry.
    void fileReadBack()
    {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath("book.xlsx").toStdString();
        QByteArray bytes;
        for (int i = 0; i < 700000; ++i)
            bytes += char(i * 31 % 251);
        QFile file(QString::fromStdString(path.string()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const pellmor::data::FileDigest read = pellmor::data::digestOfFile(path);
        QCOMPARE(read.size, std::uintmax_t(bytes.size()));
        QCOMPARE(QString::fromStdString(read.sha256), qtSha256(bytes));
        try {
            pellmor::data::digestOfFile(path.parent_path() / "gone.xlsx");
            QFAIL("a missing file was read");
        } catch (const std::runtime_error& error) {
            QVERIFY2(std::string(error.what()).find("gone.xlsx") != std::string::npos, error.what());
        }
    }
};

QTEST_GUILESS_MAIN(ResultDigestTest)
#include "test_result_digest.moc"
