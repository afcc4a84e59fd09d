#include "tools/import/AccessLibmdb.h"

#include "tools/import/AccessText.h"
#include "tools/import/AccessValues.h"

// mdbtools.h includes glib.h and iconv.h inside its extern "C" block, where
// glib's C++ templates do not compile; included first, they are skipped there.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstring>

namespace pellmor::importing::access {

namespace {

constexpr int kBigInt = 0x13; // "Large Number" of Access 2016, not yet named by libmdb 1.0
constexpr char kRepair[] = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";

// Row offsets carry flags in their top bits. 0x4000 marks a row that was
// deleted, or one that moved to another page when it grew; the moved row is
// read where it now lies (flagged 0x8000), as libmdb's own scan does.
constexpr int kRowGone = 0x4000;
constexpr int kOffsetMask = 0x1fff;

[[noreturn]] void fail(const std::string& table, std::int64_t row, const std::string& reason)
{
    throw ImportError("", table, row, reason);
}

std::uint32_t le32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(readLittleEndian(bytes, 4));
}

MdbColumn* columnAt(MdbTableDef* table, unsigned index)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

bool required(const MdbColumn* column)
{
    const char* value = mdb_col_get_prop(column, "Required");
    return value && (value[0] == 'y' || value[0] == 'Y' || value[0] == '1' || value[0] == 't');
}

ImportColumn describe(const std::string& table, MdbColumn* column, bool jet3)
{
    ImportColumn out;
    out.name = column->name;
    out.notNull = required(column);
    switch (column->col_type) {
    case MDB_BOOL:
        out.type = ColumnType::Boolean;
        break;
    case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case kBigInt:
    // An attachment or multi-value column: the key of its values in a hidden
    // table, as mdb-export shows it; the values themselves stay in Access.
    case MDB_COMPLEX:
        out.type = ColumnType::Integer;
        out.length = column->col_type == MDB_BYTE ? 1 : column->col_type == MDB_INT ? 2
                     : column->col_type == kBigInt ? 8 : 4;
        break;
    case MDB_MONEY:
        out.type = ColumnType::Decimal;
        out.precision = 19;
        out.scale = 4;
        break;
    case MDB_NUMERIC:
        // libmdb 1.0 fills col_prec with the scale and col_scale with the
        // precision; the precision is never the smaller, whichever way round.
        out.type = ColumnType::Decimal;
        out.precision = std::max(column->col_prec, column->col_scale);
        out.scale = std::min(column->col_prec, column->col_scale);
        break;
    case MDB_FLOAT: case MDB_DOUBLE:
        out.type = ColumnType::Real;
        break;
    case MDB_DATETIME:
        // Always with the time: a "Short Date" format is only how Access shows
        // the column, and its values may still carry a time.
        out.type = ColumnType::DateTime;
        break;
    case MDB_TEXT:
        out.type = ColumnType::Text;
        out.length = jet3 ? column->col_size : column->col_size / 2; // Jet 4 and ACE count bytes of UTF-16
        break;
    case MDB_MEMO:
        out.type = ColumnType::Text;
        break;
    case MDB_REPID:
        out.type = ColumnType::Text;
        out.length = 38;
        break;
    case MDB_BINARY: case MDB_OLE:
        out.type = ColumnType::Binary;
        break;
    default:
        fail(table, 0, "the column " + out.name + " has a type this import cannot read (Access type code "
                           + std::to_string(column->col_type) + ")");
    }
    return out;
}

// Memo and OLE values: 12 bytes in the row (length and kind in the first 4,
// the page and row of the value in the next 4), the value inline after them,
// in one row of a long-value page, or in a chain of such rows each beginning
// with the page and row of the next.
void readLongValue(MdbHandle* mdb, const unsigned char* field, std::size_t size, std::string& out)
{
    if (size < MDB_MEMO_OVERHEAD)
        throw std::runtime_error("its long value is shorter than its header");
    const std::uint32_t header = le32(field);
    const std::uint32_t length = header & 0x3fffffff;
    if (header & 0x80000000) {
        out.assign(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD, size - MDB_MEMO_OVERHEAD);
        return;
    }
    std::uint32_t pageRow = le32(field + 4);
    void* page = nullptr;
    int start = 0;
    std::size_t rowSize = 0;
    if (header & 0x40000000) {
        if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &page, &start, &rowSize) != 0 || rowSize < length)
            throw std::runtime_error("its long value lies outside its page");
        out.assign(static_cast<const char*>(page) + start, length);
        return;
    }
    out.clear();
    out.reserve(std::min<std::size_t>(length, 16 << 20));
    while (out.size() < length) {
        if (pageRow == 0)
            throw std::runtime_error("its long value ends before its length");
        if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &page, &start, &rowSize) != 0 || rowSize <= 4)
            throw std::runtime_error("its long value lies outside its pages");
        const auto* chunk = static_cast<const unsigned char*>(page) + start;
        out.append(reinterpret_cast<const char*>(chunk) + 4, std::min<std::size_t>(rowSize - 4, length - out.size()));
        pageRow = le32(chunk);
    }
}

} // namespace

struct MdbReader::State {
    MdbHandle* mdb = nullptr;
    bool jet3 = false;
    TextDecoder text;

    explicit State(const std::string& charset) : text(charset) {}
    ~State()
    {
        if (mdb)
            mdb_close(mdb);
    }

    MdbCatalogEntry* entry(const std::string& name)
    {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (mdb_is_user_table(entry) && name == entry->object_name)
                return entry;
        }
        fail(name, 0, "the file has no table of this name");
    }

    MdbTableDef* open(MdbCatalogEntry* entry)
    {
        MdbTableDef* table = mdb_read_table(entry);
        if (!table)
            fail(entry->object_name, 0, std::string("the table's definition cannot be read: the file is damaged")
                                            + kRepair);
        if (!mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            fail(entry->object_name, 0, std::string("the table's columns cannot be read: the file is damaged")
                                            + kRepair);
        }
        return table;
    }

    void decodeValue(const MdbField& field, MdbColumn* column, int scale, std::optional<std::string>& value);
};

MdbReader::MdbReader(const std::string& file, const std::string& charset) : state_(std::make_unique<State>(charset))
{
    state_->mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!state_->mdb)
        fail("", 0, std::string("libmdb cannot open the file: it is damaged") + kRepair);
    MdbHandle* mdb = state_->mdb;
    state_->jet3 = mdb->f->jet_version == MDB_VER_JET3;
    // libmdb chose its converters at open from MDBICONV and MDB_JET3_CHARSET;
    // names must come out as UTF-8 in the file's own character set instead.
    mdb_iconv_close(mdb);
    mdb->iconv_in = iconv_open("UTF-8", charset.c_str());
    mdb->iconv_out = iconv_open(charset.c_str(), "UTF-8");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        fail("", 0, std::string("the list of tables cannot be read: the file is damaged or encrypted") + kRepair);
}

MdbReader::~MdbReader() = default;

std::vector<AccessTableInfo> MdbReader::tables()
{
    std::vector<AccessTableInfo> tables;
    MdbHandle* mdb = state_->mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        MdbTableDef* table = state_->open(entry);
        AccessTableInfo info;
        info.name = entry->object_name;
        info.rowCount = table->num_rows;
        try {
            for (unsigned c = 0; c < table->num_cols; ++c)
                info.columns.push_back(describe(info.name, columnAt(table, c), state_->jet3));
        } catch (const ImportError& e) {
            // The other tables of the file stay importable.
            info.unreadable = e.reason();
        }
        // mdb_read_indices returns NULL in libmdb 1.0; it fills table->indices.
        mdb_read_indices(table);
        if (GPtrArray* indices = table->indices) {
            for (unsigned x = 0; x < indices->len; ++x) {
                const auto* index = static_cast<const MdbIndex*>(g_ptr_array_index(indices, x));
                if (index->index_type == 2) // the far side of a relationship, not an index of its own
                    continue;
                const bool primary = index->index_type == 1;
                AccessIndex unique{index->name, {}, primary};
                for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                    const int column = index->key_col_num[k] - 1;
                    if (column < 0 || column >= static_cast<int>(info.columns.size()))
                        continue;
                    // Access refuses NULL in a key that is primary or required.
                    if (primary || (index->flags & MDB_IDX_REQUIRED))
                        info.columns[column].notNull = true;
                    unique.columns.push_back(info.columns[column].name);
                }
                if ((index->flags & MDB_IDX_UNIQUE) && !unique.columns.empty())
                    info.uniqueIndexes.push_back(std::move(unique));
            }
        }
        mdb_free_tabledef(table);
        tables.push_back(std::move(info));
    }
    return tables;
}

void MdbReader::State::decodeValue(const MdbField& field, MdbColumn* column, int scale,
                                   std::optional<std::string>& value)
{
    if (column->col_type == MDB_BOOL) { // the value is the null bit itself
        value = field.is_null ? "0" : "1";
        return;
    }
    if (field.is_null) {
        value.reset();
        return;
    }
    const auto size = static_cast<std::size_t>(field.siz);
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    if (field.start < 0 || field.siz < 0 || static_cast<std::size_t>(field.start) + size > pageSize)
        throw std::runtime_error("its value lies outside its page");
    const unsigned char* bytes = mdb->pg_buf + field.start;
    std::string& out = value ? *value : value.emplace();
    const auto need = [&](std::size_t length) {
        if (size < length)
            throw std::runtime_error("its value is shorter than its type");
    };
    switch (column->col_type) {
    case MDB_BYTE:
        need(1);
        out = std::to_string(bytes[0]);
        break;
    case MDB_INT:
        need(2);
        out = std::to_string(readLittleEndian(bytes, 2));
        break;
    case MDB_LONGINT: case MDB_COMPLEX:
        need(4);
        out = std::to_string(readLittleEndian(bytes, 4));
        break;
    case kBigInt:
        need(8);
        out = std::to_string(readLittleEndian(bytes, 8));
        break;
    case MDB_MONEY:
        need(8);
        out = currencyText(bytes);
        break;
    case MDB_NUMERIC:
        need(17);
        out = decimalText(bytes, scale);
        break;
    case MDB_FLOAT: {
        need(4);
        float single = 0;
        std::memcpy(&single, bytes, sizeof single);
        out = singleText(single);
        break;
    }
    case MDB_DOUBLE: case MDB_DATETIME: {
        need(8);
        double number = 0;
        std::memcpy(&number, bytes, sizeof number);
        if (column->col_type == MDB_DOUBLE) {
            out = realText(number);
        } else if (auto text = dateTimeText(number)) {
            out = std::move(*text);
        } else {
            throw std::runtime_error("it holds a date outside the years 100 to 9999");
        }
        break;
    }
    case MDB_REPID:
        need(16);
        out = guidText(bytes);
        break;
    case MDB_TEXT:
        text.decode(bytes, size, out);
        break;
    case MDB_MEMO: {
        std::string stored;
        readLongValue(mdb, bytes, size, stored);
        text.decode(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), out);
        break;
    }
    case MDB_OLE:
        readLongValue(mdb, bytes, size, out);
        break;
    default: // MDB_BINARY
        out.assign(reinterpret_cast<const char*>(bytes), size);
        break;
    }
}

std::int64_t MdbReader::readRows(const std::string& name, const std::function<void(const Row&)>& sink)
{
    MdbHandle* mdb = state_->mdb;
    MdbTableDef* table = state_->open(state_->entry(name));
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    std::vector<int> scales;
    for (unsigned c = 0; c < table->num_cols; ++c)
        scales.push_back(describe(name, columnAt(table, c), state_->jet3).scale);

    std::vector<MdbField> fields(table->num_cols);
    Row row(table->num_cols);
    std::int64_t rows = 0;
    mdb_rewind_table(table);
    if (table->num_cols > 0 && mdb_read_next_dpg(table)) {
        do {
            const int onPage = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
            for (int r = 0; r < onPage; ++r) {
                int start = 0;
                std::size_t size = 0;
                if (mdb_find_row(mdb, r, &start, &size) != 0 || size == 0 || (start & kRowGone))
                    continue;
                // The count returned is the row's own, deleted columns included;
                // fields holds one entry per column of the table either way.
                if (mdb_crack_row(table, start & kOffsetMask, size, fields.data()) < 0)
                    fail(name, rows + 1, std::string("the row is damaged") + kRepair);
                for (const MdbField& field : fields) {
                    if (field.colnum < 0 || field.colnum >= static_cast<int>(row.size()))
                        fail(name, rows + 1, std::string("the row is damaged") + kRepair);
                    MdbColumn* column = columnAt(table, static_cast<unsigned>(field.colnum));
                    try {
                        state_->decodeValue(field, column, scales[field.colnum], row[field.colnum]);
                    } catch (const std::runtime_error& e) {
                        fail(name, rows + 1,
                             std::string("the column ") + column->name + " is damaged: " + e.what() + kRepair);
                    }
                }
                ++rows;
                sink(row);
            }
        } while (mdb_read_next_dpg(table));
    }
    // libmdb ends a table quietly where a page cannot be read; the count the
    // definition keeps tells a cut-off table from a whole one.
    if (rows < static_cast<std::int64_t>(table->num_rows))
        fail(name, rows + 1,
             "the table ends after " + std::to_string(rows) + " of its " + std::to_string(table->num_rows)
                 + " rows: the file is damaged" + kRepair);
    return rows;
}

} // namespace pellmor::importing::access
