#include "tools/import/AccessMdbSession.h"

#include <algorithm>
#include <cstdlib>

namespace pellmor::importing::access {

namespace {

// Row offsets carry flags in their top bits. 0x4000 marks a row that was
// deleted, or one that moved to another page when it grew; the moved row is
// read where it now lies (flagged 0x8000), as libmdb's own scan does.
constexpr int kRowGone = 0x4000;
constexpr int kOffsetMask = 0x1fff;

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

} // namespace

void fail(const std::string& table, std::int64_t row, const std::string& reason)
{
    throw ImportError("", table, row, reason);
}

TablePlan planTable(MdbTableDef* table, bool jet3, const std::vector<std::string>& wanted)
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

std::size_t placeOf(const TablePlan& plan, const std::string& name, const std::string& table)
{
    for (std::size_t c = 0; c < plan.columns.size(); ++c)
        if (plan.columns[c].column.name == name)
            return c;
    fail(table, 0, "the column " + name + " cannot be read: the file is damaged" + std::string(kRepair));
}

MdbSession::MdbSession(const std::string& file, const std::string& charset) : text(charset)
{
    mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb)
        fail("", 0, std::string("libmdb cannot open the file: it is damaged") + kRepair);
    jet3 = mdb->f->jet_version == MDB_VER_JET3;
    // libmdb chose its converters at open from MDBICONV and MDB_JET3_CHARSET;
    // names must come out as UTF-8 in the file's own character set instead.
    mdb_iconv_close(mdb);
    mdb->iconv_in = iconv_open("UTF-8", charset.c_str());
    mdb->iconv_out = iconv_open(charset.c_str(), "UTF-8");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        fail("", 0, std::string("the list of tables cannot be read: the file is damaged or encrypted") + kRepair);
}

MdbSession::~MdbSession()
{
    if (mdb)
        mdb_close(mdb);
}

MdbCatalogEntry* MdbSession::entry(const std::string& name, bool system)
{
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if ((system ? entry->object_type == MDB_TABLE : mdb_is_user_table(entry)) && name == entry->object_name)
            return entry;
    }
    fail(name, 0, "the file has no table of this name");
}

MdbTableDef* MdbSession::open(MdbCatalogEntry* entry)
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

std::int64_t MdbSession::scan(MdbTableDef* table, const TablePlan& plan,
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

} // namespace pellmor::importing::access
