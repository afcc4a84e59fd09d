/*
 * Turns the text form of a PostgreSQL result into a Snapshot. The constructor reads each column's
 * type OID once, sets up the snapshot's layout and a Kind per column, then addRows converts every
 * value by its column's Kind, and finish seals and hands over the snapshot. addRows may be called
 * many times before finish, once per fetched batch or single row, and the row limit applies across
 * all of them.
 */
#include "engines/postgres/PostgresSnapshot.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <new>

namespace pellmor::data {
namespace {

// Type OIDs are fixed in PostgreSQL's catalog; libpq-dev does not ship the
// server's header that names them.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};

bool isDateType(Oid type)
{
    return type == kDate || type == kTime || type == kTimestamp || type == kTimestampTz || type == kTimeTz;
}

} // namespace

PostgresSnapshotBuilder::PostgresSnapshotBuilder(const pg_result* described)
{
    std::vector<Snapshot::Column> layout;
    const int columns = PQnfields(described);
    for (int c = 0; c < columns; ++c) {
        const Oid type = PQftype(described, c);
        // The layout marks date columns and numeric ones; the date types and every type not listed
        // below reach the snapshot as text.
        layout.push_back({PQfname(described, c), isDateType(type), type == kNumeric});
        switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            kinds_.push_back(Kind::Integer);
            break;
        case kFloat4:
        case kFloat8:
            kinds_.push_back(Kind::Real);
            break;
        case kNumeric:
            kinds_.push_back(Kind::Decimal);
            break;
        case kBool:
            kinds_.push_back(Kind::Boolean);
            break;
        case kBytea:
            kinds_.push_back(Kind::Bytes);
            break;
        default:
            kinds_.push_back(Kind::Text);
            break;
        }
    }
    snapshot_ = std::make_unique<Snapshot>(std::move(layout));
}

void PostgresSnapshotBuilder::addRows(const pg_result* rows, int rowLimit)
{
    const int count = PQntuples(rows);
    const int columns = static_cast<int>(kinds_.size());
    for (int r = 0; r < count; ++r) {
        // Rows past the limit are only counted, so the total stays known while at most rowLimit
        // rows are kept.
        if (rowLimit >= 0 && snapshot_->rowCount() >= rowLimit) {
            snapshot_->skipRow();
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(rows, r, c))
                snapshot_->addValue(ValueType::Null, {});
            else
                addValue(kinds_[c], PQgetvalue(rows, r, c), PQgetlength(rows, r, c));
        }
        snapshot_->endRow();
    }
}

void PostgresSnapshotBuilder::addValue(Kind kind, const char* text, int length)
{
    const std::string_view raw(text, static_cast<std::size_t>(length));
    switch (kind) {
    case Kind::Integer:
        snapshot_->addValue(ValueType::Integer, raw);
        return;
    case Kind::Real: {
        // The server's text reads back as the same double; written again it
        // takes the shortest form, as the SQLite engine gives reals.
        double value = 0;
        char number[32];
        // Text that from_chars cannot read is kept as the server wrote it; 32 characters hold any
        // shortest form of a double.
        if (std::from_chars(raw.data(), raw.data() + raw.size(), value).ec == std::errc()) {
            const auto end = std::to_chars(number, number + sizeof number, value).ptr;
            snapshot_->addValue(ValueType::Real, {number, static_cast<std::size_t>(end - number)});
        } else {
            snapshot_->addValue(ValueType::Real, raw);
        }
        return;
    }
    case Kind::Decimal: {
        // The exact digits stay; only the zeros the column's scale added go.
        std::string_view digits = raw;
        // Any character other than a sign, a digit or a point means a special value, kept as text.
        if (digits.find_first_not_of("+-0123456789.") != std::string_view::npos) {
            snapshot_->addValue(ValueType::Text, raw); // NaN, Infinity
            return;
        }
        // A numeric without a point is a whole number as written.
        if (digits.find('.') == std::string_view::npos) {
            snapshot_->addValue(ValueType::Integer, digits);
            return;
        }
        // The loop stops at the point found above at the latest: 88.500 becomes the real 88.5,
        // while 88.000 becomes 88. and then the integer 88.
        while (digits.back() == '0')
            digits.remove_suffix(1);
        if (digits.back() == '.') {
            digits.remove_suffix(1);
            snapshot_->addValue(ValueType::Integer, digits);
        } else {
            snapshot_->addValue(ValueType::Real, digits);
        }
        return;
    }
    case Kind::Boolean:
        // Jet's True is -1.
        snapshot_->addValue(ValueType::Integer, raw == "t" ? "-1" : "0");
        return;
    case Kind::Bytes: {
        std::size_t size = 0;
        // bytea arrives in its escaped text form; the unescaped buffer comes from libpq and goes
        // back to it through PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        // A null buffer means libpq could not allocate one.
        if (!bytes)
            throw std::bad_alloc();
        snapshot_->addValue(ValueType::Blob, {reinterpret_cast<const char*>(bytes), size});
        PQfreemem(bytes);
        return;
    }
    case Kind::Text:
        snapshot_->addValue(ValueType::Text, raw);
        return;
    }
}

std::unique_ptr<Snapshot> PostgresSnapshotBuilder::finish()
{
    // snapshot_ is empty afterwards, so no addRows or finish may follow.
    snapshot_->finish();
    return std::move(snapshot_);
}

} // namespace pellmor::data
