// The tables made of attachment, multi-value and version-history columns,
// whose values Access keeps in hidden tables (AccessSchema.h, AccessValuesOf).
#include "tools/import/AccessMdbSession.h"

#include "tools/import/AccessAttachment.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace pellmor::importing::access {

// Reads every row of Access's MSysComplexColumns into one entry per complex column. Each entry
// holds the column's name, its FlatTableID and its ConceptualTableID, all kept as text.
// valuesTable later compares these against page numbers rendered with std::to_string.
std::vector<MdbSession::ComplexColumn> MdbSession::complexColumns()
{
    std::vector<ComplexColumn> columns;
    bool present = false;
    // The loop stops at the first catalog entry with that name. When none is found, the file has
    // no complex columns to list and an empty vector comes back without opening anything.
    for (unsigned i = 0; i < mdb->num_catalog && !present; ++i)
        present = std::string("MSysComplexColumns")
                  == static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i))->object_name;
    if (!present) // a file without complex columns may lack it
        return columns;
    MdbTableDef* table = open(entry("MSysComplexColumns", true));
    const TableDefinition owner(table, mdb_free_tabledef);
    const TablePlan plan = planTable(table, jet3, {"ColumnName", "FlatTableID", "ConceptualTableID"});
    const std::size_t name = placeOf(plan, "ColumnName", table->name);
    const std::size_t hidden = placeOf(plan, "FlatTableID", table->name);
    const std::size_t owning = placeOf(plan, "ConceptualTableID", table->name);
    scan(table, plan, [&](const Row& row) {
        // A null field becomes empty text. std::to_string never yields empty text, so such an
        // entry can never match a page in valuesTable.
        columns.push_back({row[name].value_or(""), row[hidden].value_or(""), row[owning].value_or("")});
    });
    return columns;
}

// Builds the definition of a new table holding one column's values. It finds the hidden table
// through the complex-column list and checks that it has the link column. The parent's primary key
// (or a row number) comes first, followed by the hidden table's readable value columns. When the
// hidden table is missing or lacks its link, it adds the same warning to the parent and returns
// nullopt.
std::optional<AccessTableInfo> MdbSession::valuesTable(AccessTableInfo& parent, unsigned long parentPage,
                                                             const std::string& column,
                                                             const std::vector<ComplexColumn>& complex,
                                                             const std::vector<std::string>& primaryKey)
{
    MdbCatalogEntry* hidden = nullptr;
    for (const ComplexColumn& known : complex) {
        // An entry counts only when both the column name and the owning table's page match. The
        // same column name in another table has a different ConceptualTableID.
        if (known.name != column || known.tablePage != std::to_string(parentPage))
            continue;
        // Once a hidden table is found, the inner loop no longer runs for later entries, so the
        // first match wins.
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
    const TableDefinition owner(table, mdb_free_tabledef);
    // The link column is the column's name with a leading underscore, e.g. "attach-data" gives
    // "_attach-data". values starts empty and key starts as the full primary key.
    AccessValuesOf of{parent.name, column, hidden->object_name, "_" + column, {}, primaryKey, false};
    std::vector<std::string> names;
    for (unsigned c = 0; c < table->num_cols; ++c)
        names.emplace_back(columnAt(table, c)->name);
    const auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    // Without the link column, no value can be tied to its row, so the column is left out just as
    // if its table were missing.
    if (!has(of.parentLink)) {
        parent.warnings.push_back(lost);
        return std::nullopt;
    }
    // Attachments are recognised only when all three file columns are present. Their values are
    // then read in the fixed order FileName, FileType, FileData.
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
    // Copies the key columns in primary-key order. A key name not found among the parent's
    // imported columns (e.g. one left out with a warning) makes the sizes differ below.
    for (const std::string& key : primaryKey)
        for (const ImportColumn& candidate : parent.columns)
            if (candidate.name == key)
                info.columns.push_back(candidate);
    // When there is no key or any key column is missing, one integer column "row" replaces it.
    // Clearing of.key makes readValues use the parent row's position instead. For example, a
    // two-column key with only one column found falls back to "row".
    if (primaryKey.empty() || info.columns.size() != primaryKey.size()) {
        info.columns.assign(1, ImportColumn{"row", ColumnType::Integer, 8, 0, 0, true});
        of.key.clear();
    }
    // Every value row carries the key of its owning row, so key columns are never null here.
    for (ImportColumn& key : info.columns)
        key.notNull = true;
    // planTable may drop columns it cannot read and report them in its warnings. Only planned
    // columns are added, in the order of of.values. of.values is then replaced with exactly those
    // names, and readValues depends on this to lay values out after the key.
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

// Works in two passes. The first scans the column's own table and maps each row's value of the
// complex column to that row's key (or its 1-based position). The second scans the hidden table,
// looks up each row's link in that map and sends the key followed by the values. The map holds one
// entry per row with a non-null link.
std::int64_t MdbSession::readValues(const AccessTableInfo& info, const std::function<void(const Row&)>& sink)
{
    const AccessValuesOf& of = *info.valuesOf;
    // The key of each row of the column's table, by the value of the column
    // (Access's link to the hidden table's rows).
    std::unordered_map<std::string, Row> keys;
    {
        MdbTableDef* table = open(entry(of.table));
        const TableDefinition owner(table, mdb_free_tabledef);
        std::vector<std::string> wanted = of.key;
        wanted.push_back(of.column);
        const TablePlan plan = planTable(table, jet3, wanted);
        const std::size_t link = placeOf(plan, of.column, of.table);
        std::vector<std::size_t> key;
        for (const std::string& name : of.key)
            key.push_back(placeOf(plan, name, of.table));
        // Counts every scanned row, even those skipped for a null link, so the number stays the
        // row's position in the table.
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
            // emplace keeps the first row when two rows share a link value.
            keys.emplace(*row[link], std::move(values));
        });
    }
    MdbTableDef* table = open(entry(of.hiddenTable, true));
    const TableDefinition owner(table, mdb_free_tabledef);
    std::vector<std::string> wanted = of.values;
    wanted.push_back(of.parentLink);
    const TablePlan plan = planTable(table, jet3, wanted);
    const std::size_t link = placeOf(plan, of.parentLink, info.name);
    std::vector<std::size_t> values;
    for (const std::string& name : of.values)
        values.push_back(placeOf(plan, name, info.name));
    // out is reused: each row starts as a copy of its key, and the values are then appended.
    Row out;
    std::int64_t rows = 0;
    return scan(table, plan, [&](const Row& row) {
        ++rows;
        // A null link and a link that no row of the column's table holds are treated alike, as
        // damage.
        const auto found = row[link] ? keys.find(*row[link]) : keys.end();
        if (found == keys.end())
            fail(info.name, rows, "the value belongs to no row of " + of.table + ": the file is damaged" + kRepair);
        out = found->second;
        for (std::size_t v = 0; v < values.size(); ++v) {
            out.push_back(row[values[v]]);
            // Only for attachments, and only for a non-null FileData, the stored bytes go through
            // attachedFile. Its runtime_error is reported against the current hidden-table row.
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
