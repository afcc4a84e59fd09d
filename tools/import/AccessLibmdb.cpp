#include "tools/import/AccessLibmdb.h"

#include "tools/import/AccessAttachment.h"

#include "tools/import/AccessColumns.h"
#include "tools/import/AccessText.h"
#include "tools/import/AccessValues.h"

// mdbtools.h includes glib.h and iconv.h inside its extern "C" block, where
// glib's C++ templates do not compile; included first, they are skipped there.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace pellmor::importing::access {

namespace {

constexpr char kRepair[] = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";

// Row offsets carry flags in their top bits. 0x4000 marks a row that was
// deleted, or one that moved to another page when it grew; the moved row is
// read where it now lies (flagged 0x8000), as libmdb's own scan does.
constexpr int kRowGone = 0x4000;
constexpr int kOffsetMask = 0x1fff;

// MSysObjects' types of a table linked to another Access file and of one
// linked through ODBC; its flags of a system or hidden object.
constexpr int kLinkedAccessTable = 6;
constexpr int kLinkedOdbcTable = 4;
constexpr std::uint32_t kSystemObject = 0x80000002;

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

bool yes(const char* value)
{
    return value && (value[0] == 'y' || value[0] == 'Y' || value[0] == '1' || value[0] == 't');
}

StoredColumn stored(const MdbColumn* column)
{
    StoredColumn out;
    out.name = column->name;
    out.type = column->col_type;
    out.size = column->col_size;
    // libmdb 1.0 fills col_prec with the scale and col_scale with the
    // precision; the precision is never the smaller, whichever way round.
    out.precision = std::max(column->col_prec, column->col_scale);
    out.scale = std::min(column->col_prec, column->col_scale);
    out.required = yes(mdb_col_get_prop(column, "Required"));
    // Only a calculated column has an expression; the others say ResultType 0.
    if (const char* expression = mdb_col_get_prop(column, "Expression"); expression && *expression)
        if (const char* result = mdb_col_get_prop(column, "ResultType"))
            out.resultType = std::atoi(result);
    return out;
}

// Which columns of a table are read, and where each goes in the row.
struct TablePlan {
    std::vector<ColumnPlan> columns;
    std::vector<int> slot; // per column of the definition: its place in the row, or -1
    std::vector<std::string> warnings;
};

// wanted: the columns to read by name; when empty, all but complex ones.
TablePlan planTable(MdbTableDef* table, bool jet3, const std::vector<std::string>& wanted = {})
{
    TablePlan plan;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        const MdbColumn* column = columnAt(table, c);
        std::string warning;
        std::optional<ColumnPlan> read;
        // The values of a complex column become a table of their own
        // (MdbReader::tables); read here only when asked for by name.
        if (wanted.empty() ? column->col_type != type::Complex
                           : std::find(wanted.begin(), wanted.end(), column->name) != wanted.end())
            read = planColumn(stored(column), jet3, warning);
        if (!warning.empty())
            plan.warnings.push_back(warning);
        plan.slot.push_back(read ? static_cast<int>(plan.columns.size()) : -1);
        if (read)
            plan.columns.push_back(std::move(*read));
    }
    return plan;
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

    // A table by its name in the catalog: a user table, or the system table
    // asked for by name.
    MdbCatalogEntry* entry(const std::string& name, bool system = false)
    {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if ((system ? entry->object_type == MDB_TABLE : mdb_is_user_table(entry)) && name == entry->object_name)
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

    void decodeValue(const MdbField& field, const ColumnPlan& plan, std::optional<std::string>& value);
    void decodeCalculated(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan,
                          std::optional<std::string>& value);
    // A value of the column's type from its bytes (a calculated one's result).
    void decodeStored(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan, std::string& out);
    // Hands each row to the sink and returns how many there were. Throws
    // ImportError for a row that cannot be read and, when `whole`, for a
    // table that ends before the row count of its definition.
    std::int64_t scan(MdbTableDef* table, const TablePlan& plan, const std::function<void(const Row&)>& sink,
                      bool whole = true);
    // The rows of MSysObjects that tell tables apart. Throws ImportError
    // (the file is damaged) unless all of them can be read.
    struct CatalogRow {
        std::string name;
        int type = 0;
        std::uint32_t flags = 0;
        std::string database;    // a linked table's file
        std::string foreignName; // a linked table's name there
    };
    std::vector<CatalogRow> catalogRows();

    // A row of MSysComplexColumns: the hidden table that keeps a complex
    // column's values, both tables by the page of their definition.
    struct ComplexColumn {
        std::string name;
        std::string hiddenPage;
        std::string tablePage;
    };
    std::vector<ComplexColumn> complexColumns();
    // The table made of a complex column, or nullopt with a warning for the
    // column's table when Access's hidden table for it cannot be found.
    std::optional<AccessTableInfo> valuesTable(AccessTableInfo& parent, unsigned long parentPage,
                                               const std::string& column, const std::vector<ComplexColumn>& complex,
                                               const std::vector<std::string>& primaryKey);
    std::int64_t readValues(const AccessTableInfo& info, const std::function<void(const Row&)>& sink);
};

namespace {

// The place of a column in a plan's rows.
std::size_t placeOf(const TablePlan& plan, const std::string& name, const std::string& table)
{
    for (std::size_t c = 0; c < plan.columns.size(); ++c)
        if (plan.columns[c].column.name == name)
            return c;
    fail(table, 0, "the column " + name + " cannot be read: the file is damaged" + std::string(kRepair));
}

} // namespace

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

std::vector<MdbReader::State::CatalogRow> MdbReader::State::catalogRows()
{
    // libmdb reads the catalog as far as its pages go and says nothing of
    // the rest: a file cut off at a page boundary showed some of its tables,
    // or none. MSysObjects is read here once more, whole: its definition
    // counts its rows.
    const auto damaged = [](const std::string& what) {
        fail("", 0, "the file is damaged: " + what + kRepair);
    };
    MdbCatalogEntry* found = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && std::string("MSysObjects") == entry->object_name)
            found = entry;
    }
    if (!found)
        damaged("its catalog (the list of its tables) cannot be read");
    MdbTableDef* objects = mdb_read_table(found);
    if (!objects || !mdb_read_columns(objects)) {
        if (objects)
            mdb_free_tabledef(objects);
        damaged("its catalog (the list of its tables) cannot be read");
    }
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(objects, mdb_free_tabledef);
    const TablePlan plan = planTable(objects, jet3, {"Name", "Type", "Flags", "Database", "ForeignName"});
    std::size_t at[5];
    const char* const names[5] = {"Name", "Type", "Flags", "Database", "ForeignName"};
    for (std::size_t n = 0; n < 5; ++n) {
        at[n] = plan.columns.size();
        for (std::size_t c = 0; c < plan.columns.size(); ++c)
            if (plan.columns[c].column.name == names[n])
                at[n] = c;
        if (at[n] == plan.columns.size())
            damaged("its catalog lacks the column " + std::string(names[n]));
    }
    std::vector<CatalogRow> rows;
    try {
        scan(objects, plan, [&](const Row& row) {
            CatalogRow entry;
            entry.name = row[at[0]].value_or("");
            entry.type = std::atoi(row[at[1]].value_or("0").c_str());
            entry.flags = static_cast<std::uint32_t>(std::strtoll(row[at[2]].value_or("0").c_str(), nullptr, 10));
            entry.database = row[at[3]].value_or("");
            entry.foreignName = row[at[4]].value_or("");
            rows.push_back(std::move(entry));
        }, false);
    } catch (const ImportError& e) {
        damaged("entry " + std::to_string(e.row()) + " of its catalog cannot be read");
    }
    if (rows.size() < static_cast<std::size_t>(objects->num_rows))
        damaged("its catalog ends after " + std::to_string(rows.size()) + " of its "
                + std::to_string(objects->num_rows) + " entries");
    // A table whose entry libmdb could not take in is lost as well.
    for (const CatalogRow& row : rows) {
        if (row.type != MDB_TABLE || (row.flags & kSystemObject) != 0)
            continue;
        bool known = false;
        for (unsigned i = 0; i < mdb->num_catalog && !known; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            known = mdb_is_user_table(entry) && row.name == entry->object_name;
        }
        if (!known)
            damaged("its catalog lists the table " + row.name + ", which cannot be read");
    }
    return rows;
}

std::vector<AccessTableInfo> MdbReader::tables()
{
    const std::vector<State::CatalogRow> catalog = state_->catalogRows();
    std::vector<AccessTableInfo> tables;
    std::vector<State::ComplexColumn> complex;
    bool complexRead = false;
    MdbHandle* mdb = state_->mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        MdbTableDef* table = state_->open(entry);
        AccessTableInfo info;
        info.name = entry->object_name;
        info.rowCount = table->num_rows;
        TablePlan plan = planTable(table, state_->jet3);
        for (ColumnPlan& column : plan.columns)
            info.columns.push_back(std::move(column.column));
        info.warnings = std::move(plan.warnings);
        std::vector<std::string> primaryKey;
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
                    if (column < 0 || column >= static_cast<int>(plan.slot.size()) || plan.slot[column] < 0)
                        continue;
                    // NOT NULL is the column's own Required property only:
                    // libmdb matches index keys to columns by a number that
                    // need not be the column's, so an index of its list can
                    // name a column the index does not cover.
                    const ImportColumn& key = info.columns[static_cast<std::size_t>(plan.slot[column])];
                    unique.columns.push_back(key.name);
                    if (primary)
                        primaryKey.push_back(key.name);
                }
                if ((index->flags & MDB_IDX_UNIQUE) && !unique.columns.empty())
                    info.uniqueIndexes.push_back(std::move(unique));
            }
        }
        std::vector<AccessTableInfo> valueTables;
        for (unsigned c = 0; c < table->num_cols; ++c) {
            const MdbColumn* column = columnAt(table, c);
            if (column->col_type != type::Complex)
                continue;
            if (!complexRead) {
                complex = state_->complexColumns();
                complexRead = true;
            }
            if (auto values = state_->valuesTable(info, entry->table_pg, column->name, complex, primaryKey))
                valueTables.push_back(std::move(*values));
        }
        mdb_free_tabledef(table);
        tables.push_back(std::move(info));
        for (AccessTableInfo& values : valueTables)
            tables.push_back(std::move(values));
    }
    // libmdb's catalog keeps neither the file nor the table a link points
    // to; MSysObjects does.
    for (const State::CatalogRow& row : catalog) {
        if ((row.flags & kSystemObject) != 0 || (row.type != kLinkedAccessTable && row.type != kLinkedOdbcTable))
            continue;
        AccessTableInfo info;
        info.name = row.name;
        info.linkedTo = "table " + row.foreignName + " of "
                        + (row.type == kLinkedAccessTable ? row.database : std::string("an ODBC data source"));
        tables.push_back(std::move(info));
    }
    return tables;
}

void MdbReader::State::decodeValue(const MdbField& field, const ColumnPlan& plan, std::optional<std::string>& value)
{
    if (plan.valueType == type::Boolean && !plan.calculated) { // the value is the null bit itself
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
    if (plan.calculated)
        decodeCalculated(bytes, size, plan, value);
    else
        decodeStored(bytes, size, plan, value ? *value : value.emplace());
}

void MdbReader::State::decodeCalculated(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan,
                                        std::optional<std::string>& value)
{
    std::string longValue;
    std::string_view stored(reinterpret_cast<const char*>(bytes), size);
    if (plan.valueType == type::Memo) {
        readLongValue(mdb, bytes, size, longValue);
        stored = longValue;
    }
    const std::optional<std::string_view> result = calculatedResult(stored);
    if (!result) {
        value.reset();
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(result->data());
    std::string& out = value ? *value : value.emplace();
    const auto exactly = [&](std::size_t length) {
        if (result->size() != length)
            throw std::runtime_error("its calculated value has " + std::to_string(result->size())
                                     + " bytes, not the " + std::to_string(length) + " of its type");
    };
    switch (plan.valueType) {
    case type::Boolean:
        // Yes is -1, as Access computes it.
        exactly(1);
        if (data[0] != 0 && data[0] != 0xff)
            throw std::runtime_error("its calculated yes/no value is neither yes nor no");
        out = data[0] ? "1" : "0";
        return;
    case type::Decimal: {
        exactly(16);
        std::optional<std::string> decimal = windowsDecimalText(data);
        if (!decimal)
            throw std::runtime_error("its calculated decimal has a scale beyond 28");
        out = std::move(*decimal);
        return;
    }
    case type::Text: case type::Memo:
        text.decode(data, result->size(), out);
        return;
    case type::Byte:
        exactly(1);
        break;
    case type::Integer:
        exactly(2);
        break;
    case type::Long: case type::Single:
        exactly(4);
        break;
    case type::LargeNumber: case type::Currency: case type::Double: case type::DateTime:
        exactly(8);
        break;
    case type::Guid:
        exactly(16);
        break;
    default:
        break;
    }
    decodeStored(data, result->size(), plan, out);
}

void MdbReader::State::decodeStored(const unsigned char* bytes, std::size_t size, const ColumnPlan& plan,
                                    std::string& out)
{
    const auto need = [&](std::size_t length) {
        if (size < length)
            throw std::runtime_error("its value is shorter than its type");
    };
    switch (plan.valueType) {
    case type::Byte:
        need(1);
        out = std::to_string(bytes[0]);
        break;
    case type::Integer:
        need(2);
        out = std::to_string(readLittleEndian(bytes, 2));
        break;
    case type::Long: case type::Complex:
        need(4);
        out = std::to_string(readLittleEndian(bytes, 4));
        break;
    case type::LargeNumber:
        need(8);
        out = std::to_string(readLittleEndian(bytes, 8));
        break;
    case type::Currency:
        need(8);
        out = currencyText(bytes);
        break;
    case type::Decimal:
        need(17);
        out = decimalText(bytes, plan.column.scale);
        break;
    case type::Single: {
        need(4);
        float single = 0;
        std::memcpy(&single, bytes, sizeof single);
        out = singleText(single);
        break;
    }
    case type::Double: case type::DateTime: {
        need(8);
        double number = 0;
        std::memcpy(&number, bytes, sizeof number);
        if (plan.valueType == type::Double) {
            out = realText(number);
        } else if (auto text = dateTimeText(number)) {
            out = std::move(*text);
        } else {
            throw std::runtime_error("it holds a date outside the years 100 to 9999");
        }
        break;
    }
    case type::DateTimeExtended:
        if (auto text = extendedDateTimeText(std::string_view(reinterpret_cast<const char*>(bytes), size)))
            out = std::move(*text);
        else
            throw std::runtime_error("it holds no date of the Date/Time Extended form");
        break;
    case type::Guid:
        need(16);
        out = guidText(bytes);
        break;
    case type::Text:
        text.decode(bytes, size, out);
        break;
    case type::Memo: {
        std::string stored;
        readLongValue(mdb, bytes, size, stored);
        text.decode(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), out);
        break;
    }
    case type::Ole:
        readLongValue(mdb, bytes, size, out);
        break;
    default: // type::Binary
        out.assign(reinterpret_cast<const char*>(bytes), size);
        break;
    }
}

std::int64_t MdbReader::State::scan(MdbTableDef* table, const TablePlan& plan,
                                    const std::function<void(const Row&)>& sink, bool whole)
{
    const std::string name = table->name;
    std::vector<MdbField> fields(table->num_cols);
    Row row(plan.columns.size());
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
                    if (field.colnum < 0 || field.colnum >= static_cast<int>(plan.slot.size()))
                        fail(name, rows + 1, std::string("the row is damaged") + kRepair);
                    const int slot = plan.slot[static_cast<std::size_t>(field.colnum)];
                    if (slot < 0)
                        continue;
                    const ColumnPlan& column = plan.columns[static_cast<std::size_t>(slot)];
                    try {
                        decodeValue(field, column, row[static_cast<std::size_t>(slot)]);
                    } catch (const std::runtime_error& e) {
                        fail(name, rows + 1,
                             "the column " + column.column.name + " is damaged: " + e.what() + kRepair);
                    }
                }
                ++rows;
                sink(row);
            }
        } while (mdb_read_next_dpg(table));
    }
    // libmdb ends a table quietly where a page cannot be read; the count the
    // definition keeps tells a cut-off table from a whole one.
    if (whole && rows < static_cast<std::int64_t>(table->num_rows))
        fail(name, rows + 1,
             "the table ends after " + std::to_string(rows) + " of its " + std::to_string(table->num_rows)
                 + " rows: the file is damaged" + kRepair);
    return rows;
}

std::int64_t MdbReader::readRows(const AccessTableInfo& info, const std::function<void(const Row&)>& sink)
{
    if (info.valuesOf)
        return state_->readValues(info, sink);
    MdbTableDef* table = state_->open(state_->entry(info.name));
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    const TablePlan plan = planTable(table, state_->jet3);
    // Access never stores a row without a value its table requires; one
    // that has none was damaged, and says so before a target refuses it.
    std::int64_t rows = 0;
    return state_->scan(table, plan, [&](const Row& row) {
        ++rows;
        for (std::size_t c = 0; c < plan.columns.size(); ++c)
            if (plan.columns[c].column.notNull && !row[c])
                fail(info.name, rows,
                     "the column " + plan.columns[c].column.name + " requires a value and the row has none: the "
                     "file is damaged" + kRepair);
        sink(row);
    });
}

std::vector<MdbReader::State::ComplexColumn> MdbReader::State::complexColumns()
{
    std::vector<ComplexColumn> columns;
    bool present = false;
    for (unsigned i = 0; i < mdb->num_catalog && !present; ++i)
        present = std::string("MSysComplexColumns")
                  == static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i))->object_name;
    if (!present) // a file without complex columns may lack it
        return columns;
    MdbTableDef* table = open(entry("MSysComplexColumns", true));
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    const TablePlan plan = planTable(table, jet3, {"ColumnName", "FlatTableID", "ConceptualTableID"});
    const std::size_t name = placeOf(plan, "ColumnName", table->name);
    const std::size_t hidden = placeOf(plan, "FlatTableID", table->name);
    const std::size_t owning = placeOf(plan, "ConceptualTableID", table->name);
    scan(table, plan, [&](const Row& row) {
        columns.push_back({row[name].value_or(""), row[hidden].value_or(""), row[owning].value_or("")});
    });
    return columns;
}

std::optional<AccessTableInfo> MdbReader::State::valuesTable(AccessTableInfo& parent, unsigned long parentPage,
                                                             const std::string& column,
                                                             const std::vector<ComplexColumn>& complex,
                                                             const std::vector<std::string>& primaryKey)
{
    MdbCatalogEntry* hidden = nullptr;
    for (const ComplexColumn& known : complex) {
        if (known.name != column || known.tablePage != std::to_string(parentPage))
            continue;
        for (unsigned i = 0; i < mdb->num_catalog && !hidden; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && std::to_string(entry->table_pg) == known.hiddenPage)
                hidden = entry;
        }
    }
    const std::string lost = "the column " + column + " keeps its values in a table of Access that the file lacks, "
                             "and is left out";
    if (!hidden) {
        parent.warnings.push_back(lost);
        return std::nullopt;
    }
    MdbTableDef* table = open(hidden);
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    AccessValuesOf of{parent.name, column, hidden->object_name, "_" + column, {}, primaryKey, false};
    std::vector<std::string> names;
    for (unsigned c = 0; c < table->num_cols; ++c)
        names.emplace_back(columnAt(table, c)->name);
    const auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    if (!has(of.parentLink)) {
        parent.warnings.push_back(lost);
        return std::nullopt;
    }
    of.attachments = has("FileData") && has("FileName") && has("FileType");
    if (of.attachments)
        of.values = {"FileName", "FileType", "FileData"};
    else // the hidden table's own key ("Table1_multi-value-data", named after
         // the table the column was made in) and its link to the row are Access's
        for (const std::string& name : names)
            if (!name.ends_with("_" + column))
                of.values.push_back(name);

    AccessTableInfo info;
    info.name = parent.name + " " + column;
    info.rowCount = table->num_rows;
    for (const std::string& key : primaryKey)
        for (const ImportColumn& candidate : parent.columns)
            if (candidate.name == key)
                info.columns.push_back(candidate);
    if (primaryKey.empty() || info.columns.size() != primaryKey.size()) {
        info.columns.assign(1, ImportColumn{"row", ColumnType::Integer, 8, 0, 0, true});
        of.key.clear();
    }
    for (ImportColumn& key : info.columns)
        key.notNull = true;
    const TablePlan plan = planTable(table, jet3, of.values);
    std::vector<std::string> read;
    for (const std::string& name : of.values)
        for (const ColumnPlan& value : plan.columns)
            if (value.column.name == name) {
                info.columns.push_back(value.column);
                read.push_back(name);
            }
    of.values = std::move(read);
    info.warnings = plan.warnings;
    info.valuesOf = std::move(of);
    return info;
}

std::int64_t MdbReader::State::readValues(const AccessTableInfo& info, const std::function<void(const Row&)>& sink)
{
    const AccessValuesOf& of = *info.valuesOf;
    // The key of each row of the column's table, by the value of the column
    // (Access's link to the hidden table's rows).
    std::unordered_map<std::string, Row> keys;
    {
        MdbTableDef* table = open(entry(of.table));
        const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
        std::vector<std::string> wanted = of.key;
        wanted.push_back(of.column);
        const TablePlan plan = planTable(table, jet3, wanted);
        const std::size_t link = placeOf(plan, of.column, of.table);
        std::vector<std::size_t> key;
        for (const std::string& name : of.key)
            key.push_back(placeOf(plan, name, of.table));
        std::int64_t number = 0;
        scan(table, plan, [&](const Row& row) {
            ++number;
            if (!row[link])
                return;
            Row values;
            if (key.empty())
                values.emplace_back(std::to_string(number));
            for (const std::size_t k : key)
                values.push_back(row[k]);
            keys.emplace(*row[link], std::move(values));
        });
    }
    MdbTableDef* table = open(entry(of.hiddenTable, true));
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(table, mdb_free_tabledef);
    std::vector<std::string> wanted = of.values;
    wanted.push_back(of.parentLink);
    const TablePlan plan = planTable(table, jet3, wanted);
    const std::size_t link = placeOf(plan, of.parentLink, info.name);
    std::vector<std::size_t> values;
    for (const std::string& name : of.values)
        values.push_back(placeOf(plan, name, info.name));
    Row out;
    std::int64_t rows = 0;
    return scan(table, plan, [&](const Row& row) {
        ++rows;
        const auto found = row[link] ? keys.find(*row[link]) : keys.end();
        if (found == keys.end())
            fail(info.name, rows, "the value belongs to no row of " + of.table + ": the file is damaged" + kRepair);
        out = found->second;
        for (std::size_t v = 0; v < values.size(); ++v) {
            out.push_back(row[values[v]]);
            if (of.attachments && of.values[v] == "FileData" && out.back()) {
                try {
                    out.back() = attachedFile(*out.back());
                } catch (const std::runtime_error& e) {
                    fail(info.name, rows, "the column FileData is damaged: " + std::string(e.what()) + kRepair);
                }
            }
        }
        sink(out);
    });
}

} // namespace pellmor::importing::access
