// An Access file read through mdbtools' libmdb: its user tables with their
// columns, and their rows. Only ever used inside the reading process of
// AccessWorker.h, since libmdb can crash or hang on a damaged file.
//
// libmdb finds the pages, the catalog, the table definitions and the fields
// of each row (mdb_crack_row); the values are decoded here from the row's
// bytes (AccessMdbSession.h, AccessValues.h, AccessText.h) rather than
// through libmdb's bound text buffers, because
//   - a bound buffer reads NULL and an empty text alike (both length 0);
//   - a bound memo is cut at the bind size (mdb_set_bind_size), where memo
//     and OLE values are read whole here from their long-value pages, bounded
//     by their declared length: a damaged page chain that loops cannot make
//     the read endless, as it makes mdb_ole_read_full's, which also needs a
//     bound column;
//   - libmdb's mdb_numeric_to_string takes precision and scale in the order
//     opposite to its header, and MdbColumn names them the other way round as
//     well: two swaps that cancel out in mdb-export but not in a new caller.
// Errors are ImportError without a file name (the import adds it).
#pragma once

#include "tools/import/AccessSchema.h"
#include "tools/import/ImportSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellmor::importing::access {

struct MdbSession; // AccessMdbSession.h

class MdbReader {
public:
    // charset: the character set of the file's text and names ("UTF-16LE"
    // for Jet 4 and ACE), which replaces libmdb's choice from the environment.
    MdbReader(const std::string& file, const std::string& charset);
    ~MdbReader();
    MdbReader(const MdbReader&) = delete;
    MdbReader& operator=(const MdbReader&) = delete;

    // The user tables in catalog order (no system tables), with a warning
    // for each column left out, each followed by the tables made of its
    // attachment, multi-value and version-history columns; then the linked
    // tables, with where their rows are.
    std::vector<AccessTableInfo> tables();

    // Hands every row of the table to the sink, in the order of its pages,
    // and returns how many there were. A table made of a complex column
    // gets the key of its row in the column's table before each value.
    std::int64_t readRows(const AccessTableInfo& table, const std::function<void(const Row&)>& sink);

private:
    std::unique_ptr<MdbSession> state_;
};

} // namespace pellmor::importing::access
