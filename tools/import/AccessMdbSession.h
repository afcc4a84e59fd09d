// The libmdb side of the Access reader, shared by the files that read
// through it (AccessLibmdb.h): an open file, the plan of which columns of a
// table are read and how, the scan of a table's rows and the decoding of
// their values. Only ever used inside the reading process of AccessWorker.h.
// It names libmdb's types, so only those files include it.
#pragma once

#include "tools/import/AccessColumns.h"
#include "tools/import/AccessSchema.h"
#include "tools/import/AccessText.h"
#include "tools/import/ImportSource.h"

// mdbtools.h includes glib.h and iconv.h inside its extern "C" block, where
// glib's C++ templates do not compile; included first, they are skipped there.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::importing::access {

inline constexpr char kRepair[] = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";

// MSysObjects' types of a table linked to another Access file and of one
// linked through ODBC; its flags of a system or hidden object.
inline constexpr int kLinkedAccessTable = 6;
inline constexpr int kLinkedOdbcTable = 4;
inline constexpr std::uint32_t kSystemObject = 0x80000002;

// Throws ImportError without a file name (the import adds it).
[[noreturn]] void fail(const std::string& table, std::int64_t row, const std::string& reason);

inline MdbColumn* columnAt(MdbTableDef* table, unsigned index)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

// Which columns of a table are read, and where each goes in the row.
struct TablePlan {
    std::vector<ColumnPlan> columns;
    std::vector<int> slot; // per column of the definition: its place in the row, or -1
    std::vector<std::string> warnings;
};

// wanted: the columns to read by name; when empty, all but complex ones.
TablePlan planTable(MdbTableDef* table, bool jet3, const std::vector<std::string>& wanted = {});

// The place of a column in a plan's rows; fails when the plan lacks it.
std::size_t placeOf(const TablePlan& plan, const std::string& name, const std::string& table);

// Frees a table definition when it goes out of scope.
using TableDefinition = std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)>;

struct MdbSession {
    MdbHandle* mdb = nullptr;
    bool jet3 = false;
    TextDecoder text;

    // Opens the file with its text in this character set. Throws ImportError.
    MdbSession(const std::string& file, const std::string& charset);
    ~MdbSession();
    MdbSession(const MdbSession&) = delete;
    MdbSession& operator=(const MdbSession&) = delete;

    // A table by its name in the catalog: a user table, or the system table
    // asked for by name. Throws ImportError.
    MdbCatalogEntry* entry(const std::string& name, bool system = false);
    // The table's definition with its columns. Throws ImportError.
    MdbTableDef* open(MdbCatalogEntry* entry);

    // The value of a field of the row on the current page (AccessMdbValues.cpp).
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
    std::vector<CatalogRow> catalogRows(); // AccessMdbCatalog.cpp

    // A row of MSysComplexColumns: the hidden table that keeps a complex
    // column's values, both tables by the page of their definition.
    struct ComplexColumn {
        std::string name;
        std::string hiddenPage;
        std::string tablePage;
    };
    std::vector<ComplexColumn> complexColumns(); // AccessMdbValueTables.cpp
    // The table made of a complex column, or nullopt with a warning for the
    // column's table when Access's hidden table for it cannot be found.
    std::optional<AccessTableInfo> valuesTable(AccessTableInfo& parent, unsigned long parentPage,
                                               const std::string& column, const std::vector<ComplexColumn>& complex,
                                               const std::vector<std::string>& primaryKey);
    std::int64_t readValues(const AccessTableInfo& info, const std::function<void(const Row&)>& sink);
};

} // namespace pellmor::importing::access
