// The trail's digest of rows as a set, computed with Qt's own SHA-256 from
// rows already written in the canonical form: each row hashed, the hashes
// sorted as bytes, and the hash of them in that order.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <algorithm>

namespace pellmor::test {

inline QString independentRowSetSha256(const QList<QByteArray>& canonicalRows)
{
    QList<QByteArray> hashes;
    for (const QByteArray& row : canonicalRows)
        hashes << QCryptographicHash::hash(row, QCryptographicHash::Sha256);
    std::sort(hashes.begin(), hashes.end());
    return QString::fromLatin1(QCryptographicHash::hash(hashes.join(), QCryptographicHash::Sha256).toHex());
}

} // namespace pellmor::test
