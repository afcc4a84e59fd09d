/*
 * Produces a semicolon-separated download file. downloadQuery builds the SELECT whose columns
 * follow kDownloadColumns, downloadHeader gives the matching header line, and downloadFileName
 * names the file. writeDownloadFile streams the header and each row of DownloadRows into a hidden
 * temporary file beside the target while digesting the bytes, then renames it over the target.
 * downloadDirectory prefers a folder set through setDownloadDirectory over the desktop's download
 * location.
 */
#include "export/Download.h"

#include "digest/ResultDigest.h"

#include "export/DownloadColumns.h"
#include "export/DownloadRows.h"
#include "export/SpreadsheetFormula.h"
#include "jetsql/SqlText.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pellmor::exporting {

// The scope table name is used as given, while the table name passes through sqlTableName; each
// column comes from one of them or from the two text lookups joined below.
std::string downloadQuery(const std::string& scopeTable, const std::string& table)
{
    const std::string& s = scopeTable;
    const std::string t = jetsql::sqlTableName(table);
    std::string sql = "SELECT ";
    for (const DownloadColumn& column : kDownloadColumns) {
        if (&column != &kDownloadColumns.front())
            sql += ", ";
        switch (column.source) {
        case DownloadColumn::Source::Scope:
            sql += s + "." + std::string(column.field);
            break;
        case DownloadColumn::Source::Table:
            sql += t + "." + std::string(column.field);
            break;
        case DownloadColumn::Source::TypeText:
            sql += "te614.TEXT40";
            break;
        case DownloadColumn::Source::CategoryText:
            sql += "te436.TEXT40 AS " + std::string(column.field);
            break;
        }
    }
    // Left joins keep every scope row even when the table, te614 or te436 has no match; the
    // unmatched columns then come back NULL.
    return sql + " FROM ((" + s + " LEFT JOIN " + t + " ON " + s + ".ANLAGE=" + t + ".ANLAGE) LEFT JOIN "
           + "te614 ON " + t + ".ABLESTYP=te614.ABLESART) LEFT JOIN te436 ON " + t + ".ISTABLART=te436.ISTABLART";
}

std::string downloadHeader()
{
    std::string header;
    for (const DownloadColumn& column : kDownloadColumns)
        header += std::string(column.header) + ";";
    return header;
}

std::string downloadFileName(std::string_view table, std::string_view scopeTag)
{
    std::string part;
    for (char c : table)
        if (c != ' ')
            part += c;
    // Bytes 0 to 32, the blank and control characters, are trimmed from both ends; the unsigned
    // cast keeps bytes above 127 from counting as low.
    const auto low = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!part.empty() && low(part.front()))
        part.erase(part.begin());
    while (!part.empty() && low(part.back()))
        part.pop_back();
    // The file always lands in the download directory: no separator of a
    // folder and no control character survives from the table's name.
    for (char& c : part)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127)
            c = '_';
    return "eableablg_target_" + part + "_" + std::string(scopeTag) + ".csv";
}

// a"b;c becomes "a""b;c": quotes are doubled, and the value is quoted only when it holds a
// semicolon, quote or line break; withoutFormula runs first.
std::string csvValue(std::string_view value)
{
    const std::string guarded = withoutFormula(value);
    if (guarded.find_first_of(";\"\r\n") == std::string::npos)
        return guarded;
    std::string out = "\"";
    for (char c : guarded) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

namespace {

// Empty until setDownloadDirectory is called; empty means the desktop's download folder is used.
std::filesystem::path& overriddenDirectory()
{
    static std::filesystem::path directory;
    return directory;
}

[[noreturn]] void fail(const std::filesystem::path& directory, const std::string& what, int error)
{
    throw DownloadError("The download file cannot be written to " + directory.string() + ": " + what + " ("
                        + std::strerror(error) + ").");
}

// Writes all of bytes, resuming after a signal or a partial write; false
// with errno set when the system refuses.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

data::FileDigest writeDownloadFile(const std::filesystem::path& target, const DownloadRows& rows)
{
    const std::filesystem::path directory = target.parent_path();
    std::error_code created;
    std::filesystem::create_directories(directory, created);
    if (created)
        fail(directory, "the directory cannot be created", created.value());

    // The dot-prefixed temporary name sits in the target's own directory, so the later rename
    // stays within one directory; mkstemp fills in the six X's.
    std::string hidden(1, '.');
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (directory / hidden).string();
    const int fd = ::mkstemp(temporary.data()); // created readable and writable by the owner alone
    if (fd < 0)
        fail(directory, "no file can be created there", errno);

    // Lines gather in a chunk that is written and then handed to the digest
    // as it stands, so each byte is copied once on its way to the file.
    constexpr std::size_t kChunkBytes = 1 << 18;
    pellmor::data::ByteDigest written;
    std::string chunk;
    chunk.reserve(kChunkBytes + 4096);
    chunk = downloadHeader() + "\r\n";
    bool ok = true;
    // Records and columns count from 1; no further rows are added after a failed write.
    for (int record = 1; ok && record <= rows.count(); ++record) {
        for (int column = 1; column <= DownloadRows::kColumns; ++column) {
            rows.appendCsvValue(chunk, record, column);
            chunk += ';';
        }
        chunk += "\r\n";
        // Once the chunk reaches 256 KiB it is written and handed to the digest.
        if (chunk.size() >= kChunkBytes) {
            ok = writeAll(fd, chunk);
            written.take(chunk);
        }
    }
    // fsync makes the bytes durable before the rename shows them under the target's name.
    ok = ok && writeAll(fd, chunk) && ::fsync(fd) == 0;
    // errno is kept because close may overwrite it; when writing succeeded, the close's own errno
    // is reported instead.
    const int writeError = errno;
    written.take(chunk);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        ::unlink(temporary.c_str());
        fail(directory, "writing the file failed", ok ? errno : writeError);
    }
    // rename replaces an existing target in one step, so readers see either the old file or the
    // complete new one.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(directory, "the finished file cannot replace " + target.filename().string(), error);
    }
    return {written.size(), written.hex()};
}

std::filesystem::path downloadDirectory()
{
    if (!overriddenDirectory().empty())
        return overriddenDirectory();
    // Falls back to Downloads under the home directory when Qt knows no download location.
    QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty())
        location = QDir::homePath() + "/Downloads";
    return std::filesystem::path(location.toStdString());
}

void setDownloadDirectory(std::filesystem::path directory) { overriddenDirectory() = std::move(directory); }

} // namespace pellmor::exporting
