// The digest of a result against Qt's own SHA-256 over the same canonical
// bytes: small results, and results large enough to be hashed on the second
// thread buffer by buffer; NULL and empty text told apart.
#include "data/ResultDigest.h"

#include <QCryptographicHash>
#include <QtTest>

#include <optional>

using pellmor::data::ByteDigest;
using pellmor::data::ResultDigest;

namespace {

using Row = std::vector<std::optional<std::string>>;

// The canonical form written out independently of the program's code.
QByteArray canonical(const std::vector<Row>& rows)
{
    QByteArray out;
    for (const Row& row : rows) {
        for (const auto& value : row)
            out += value ? "V" + QByteArray::number(qsizetype(value->size())) + ":" + QByteArray::fromStdString(*value)
                         : QByteArray("N");
        out += '\n';
    }
    return out;
}

QString qtSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

class ResultDigestTest : public QObject {
    Q_OBJECT

private slots:
    void equalsSha256OfTheCanonicalRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many buffers") << 300000;
    }

    void equalsSha256OfTheCanonicalRows()
    {
        QFETCH(int, rows);
        std::vector<Row> result;
        for (int r = 0; r < rows; ++r)
            result.push_back({std::to_string(4000000000 + r), r % 7 ? std::optional<std::string>("Turnus") : std::nullopt,
                              std::string(r % 50, 'x'), std::string()});
        ResultDigest digest;
        for (const Row& row : result) {
            for (const auto& value : row)
                value ? digest.addValue(*value) : digest.addNull();
            digest.endRow();
        }
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(canonical(result)));
        // Asking twice gives the same; rows after it count on.
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(canonical(result)));
        digest.addValue("more");
        digest.endRow();
        result.push_back({std::string("more")});
        QCOMPARE(QString::fromStdString(digest.hex()), qtSha256(canonical(result)));
    }

    void nullAndEmptyTextDiffer()
    {
        ResultDigest withNull;
        withNull.addNull();
        withNull.endRow();
        ResultDigest withEmpty;
        withEmpty.addValue("");
        withEmpty.endRow();
        QVERIFY(withNull.hex() != withEmpty.hex());
        // "ab","c" is not "a","bc".
        ResultDigest first;
        first.addValue("ab");
        first.addValue("c");
        ResultDigest second;
        second.addValue("a");
        second.addValue("bc");
        QVERIFY(first.hex() != second.hex());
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
};

QTEST_GUILESS_MAIN(ResultDigestTest)
#include "test_result_digest.moc"
