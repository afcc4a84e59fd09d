// The catalog of an Access file read whole: libmdb's own reading of it stops
// quietly where its pages end.
#include "tools/import/AccessMdbSession.h"

#include <cstdlib>

namespace pellmor::importing::access {

std::vector<MdbSession::CatalogRow> MdbSession::catalogRows()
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
    const TableDefinition owner(objects, mdb_free_tabledef);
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

} // namespace pellmor::importing::access
