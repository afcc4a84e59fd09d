// An Access database file (.mdb of Jet 3 or Jet 4, .accdb of ACE) as the
// source of `pellmor-import access FILE [--table NAME …]`, read through
// mdbtools' libmdb in a separate process (AccessWorker.h says why).
//
// Opening reads the header (AccessHeader.h: no Access file, cut off, password)
// and then the definitions of all user tables; table() hands one of them to
// the import, which reads its rows as a stream. Names and text come out as
// UTF-8, exactly as Access keeps them ("19 MB 01 BEZAHLT" with its blanks).
//
// Values, in the forms of ImportSource.h:
//   text, memo, replication id (GUID, "{…}")   Text (memo without length)
//   byte, integer, long, large number          Integer
//   single, double                             Real, the shortest exact text
//   currency, decimal                          Decimal, exact ("4444.0000")
//   date/time                                  DateTime "YYYY-MM-DD HH:MM:SS", and
//                                              ".mmm" when it holds milliseconds
//   date/time extended                         DateTime "YYYY-MM-DD HH:MM:SS.fffffff"
//   yes/no                                     Boolean "0" / "1"
//   binary, OLE object                         Binary, the bytes as stored
// A column is NOT NULL when Access requires a value by its own "Required"
// property (a primary key's columns need not say so; Access keeps them
// filled all the same). A column of a type this import
// cannot read is left out with a warning; a linked table is listed, not read.
// The values of an attachment, multi-value or version-history column, which
// Access keeps in a hidden table, become a table of their own named after
// the table and the column ("Table1 attach-data": FileName, FileType and the
// file's bytes as FileData), each row led by the primary key of its row in
// the column's table, or by that row's number ("row") when it has none.
#pragma once

#include "tools/import/AccessSchema.h"
#include "tools/import/AccessTable.h"
#include "tools/import/ImportSource.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellmor::importing {

struct AccessOptions {
    // The character set of a Jet 3 (Access 97) file's text, as iconv names it
    // ("GBK", "CP1250"). Such files keep text in the code page of the Windows
    // that wrote them, and their header may name a different one
    // (AccessCodePage.h). When empty: the variable MDB_JET3_CHARSET, which
    // mdbtools' own programs read too, else the code page of the header.
    // Jet 4 and ACE files keep Unicode and ignore this.
    std::string jet3Charset;
    // A reading process that sends nothing for this long is taken to be stuck
    // on a damaged file and ended.
    std::chrono::milliseconds stallTimeout{60000};
};

class AccessFile {
public:
    // Throws ImportError: a missing, empty, unreadable or cut-off file, one
    // that is no Access database, one protected by a password, a damaged one.
    explicit AccessFile(const std::filesystem::path& file, const AccessOptions& options = {});

    // The user tables in the order of the file's catalog; no system tables,
    // no linked tables.
    std::vector<std::string> tableNames() const;
    // The tables linked to another file or a data source, each with where
    // its rows are: {"Table2", "table Table1 of Z:\\linkee.accdb"}.
    std::vector<std::pair<std::string, std::string>> linkedTables() const;
    // What is left out of the table, one line each (a column of a type this
    // import cannot read).
    const std::vector<std::string>& warnings(const std::string& table) const;
    // The tables made of the table's attachment, multi-value and
    // version-history columns ("Table1 attach-data"), which tableNames()
    // lists after it.
    std::vector<std::string> valueTablesOf(const std::string& table) const;
    // For a table made of such a column, what it holds, for the summary:
    // "the files attached in column attach-data of Table1, by its id";
    // empty for a table of the file.
    std::string origin(const std::string& table) const;
    // Throws ImportError when the file has no table of that name (compared
    // exactly, else regardless of ASCII letter case, as Access does) or the
    // table is linked.
    std::unique_ptr<AccessTable> table(const std::string& name) const;
    // "Jet 3", "Jet 4", "ACE 12", "ACE 14" …
    const std::string& format() const { return format_; }
    // The character set the file's text is read in ("UTF-16LE" but for Jet 3).
    const std::string& charset() const { return charset_; }

private:
    const AccessTableInfo& find(const std::string& name) const;

    std::filesystem::path file_;
    AccessOptions options_;
    std::string format_;
    std::string charset_;
    std::vector<AccessTableInfo> tables_;
};


namespace access {

// The tables made of complex columns ("Table1 attach-data") are named after
// their table and column, and a name may be taken already: by a table of the
// file, or, regardless of letter case, as the databases compare names.
// Throws ImportError naming the file and the table then.
void requireDistinctNames(const std::vector<AccessTableInfo>& tables, const std::string& file);

} // namespace access

} // namespace pellmor::importing
