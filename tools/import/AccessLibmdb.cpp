#include "tools/import/AccessLibmdb.h"

#include "tools/import/AccessMdbSession.h"

namespace pellmor::importing::access {

MdbReader::MdbReader(const std::string& file, const std::string& charset)
    : state_(std::make_unique<MdbSession>(file, charset))
{
}

MdbReader::~MdbReader() = default;

std::vector<AccessTableInfo> MdbReader::tables()
{
    const std::vector<MdbSession::CatalogRow> catalog = state_->catalogRows();
    std::vector<AccessTableInfo> tables;
    std::vector<MdbSession::ComplexColumn> complex;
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
    for (const MdbSession::CatalogRow& row : catalog) {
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

std::int64_t MdbReader::readRows(const AccessTableInfo& info, const std::function<void(const Row&)>& sink)
{
    if (info.valuesOf)
        return state_->readValues(info, sink);
    MdbTableDef* table = state_->open(state_->entry(info.name));
    const TableDefinition owner(table, mdb_free_tabledef);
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

} // namespace pellmor::importing::access
