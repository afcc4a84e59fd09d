// One COPY … FROM STDIN of an import, streamed: rows go to the server in
// pieces of about a megabyte as they are read, so a table of any size passes
// through bounded memory, and the whole table is still one statement.
//
// Rows are written in COPY's text format, with NULL as \N, which the
// program's appendCopyRow (engines/postgres/PostgresCopy.h) does not write: it has only
// ever had text to send.
//   NULL           → \N
//   a<TAB>b\c      → a\tb\\c
//   bytes 0x01 0xFF → \\x01ff   (bytea's hex form, its backslash escaped)
#pragma once

#include "tools/import/ImportSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace pellmor::importing {

// Appends one row in COPY's text format, each value in the form its column
// takes: a boolean as 0 or 1, binary as bytea's hex form, NULL as \N.
void appendCopyRow(std::string& data, const std::vector<ImportColumn>& columns, const Row& row);

// The server refused the COPY; the line it names is the row, counted from 1
// (0 when it names none, as when the connection was lost).
struct CopyRefusal {
    std::string reason; // the server's message with its SQLSTATE
    std::int64_t row = 0;
};

class PostgresCopyStream {
public:
    // Starts the COPY statement. Throws data::DbError when the server refuses it.
    PostgresCopyStream(pg_conn* conn, std::string statement);
    // A COPY left unfinished (the source failed) is ended as failed, so that
    // the server undoes it and the connection is ready for the ROLLBACK.
    ~PostgresCopyStream();
    PostgresCopyStream(const PostgresCopyStream&) = delete;
    PostgresCopyStream& operator=(const PostgresCopyStream&) = delete;

    // Adds a row; sends the rows gathered so far once they fill a piece.
    void add(const std::vector<ImportColumn>& columns, const Row& row);
    // Sends the rest and ends the COPY. Returns the server's refusal (or the
    // loss of the connection), if any.
    std::optional<CopyRefusal> finish();

private:
    void send();

    pg_conn* conn_;
    std::string statement_;
    std::string piece_;
    bool finished_ = false;
};

} // namespace pellmor::importing
