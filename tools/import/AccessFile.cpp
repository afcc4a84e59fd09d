/*
 * Opens an Access file in two stages. First, the header fixes the format and the charset. Then a
 * Worker reads the catalog through libmdb and sends each table's definition back as a message,
 * which is decoded into tables_. The read must end with a Done message; a Failure message or a
 * WorkerFailure becomes an ImportError naming the file. Later queries look tables up through find,
 * and table() passes one definition on to AccessTable for its rows.
 */
#include "tools/import/AccessFile.h"

#include "tools/import/AccessCodePage.h"
#include "tools/import/AccessHeader.h"
#include "tools/import/AccessLibmdb.h"
#include "tools/import/AccessText.h"
#include "tools/import/AccessWorker.h"

#include <algorithm>
#include <fstream>

namespace pellmor::importing {

namespace {

// Reading the definitions takes a sound file well under a second and a few
// MB however many tables it has; a damaged one that sends libmdb round in
// circles is stopped at these.
constexpr access::WorkerLimits kCatalogLimits{std::uint64_t{512} << 20, 10};

// Only A to Z are folded, so non-ASCII letters keep their case. Because std::equal is given both
// ends, strings of different lengths never match.
bool sameIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

AccessFile::AccessFile(const std::filesystem::path& file, const AccessOptions& options) : file_(file), options_(options)
{
    const access::AccessHeader header = access::readAccessHeader(file);
    format_ = header.format;
    // Jet 4 and ACE text is always UTF-16LE, so the user's jet3Charset matters only for Jet 3.
    charset_ = header.engine == access::Engine::Jet3 ? access::jet3Charset(options.jet3Charset, header.codePage)
                                                     : "UTF-16LE";
    try {
        // A decoder is built only to test the name: its throwing is taken to mean the charset is
        // unknown, and this is reported before the reader starts.
        access::TextDecoder known(charset_);
    } catch (const std::runtime_error&) {
        throw ImportError(file.string(), "", 0, "the character set " + charset_ + " of the file's text is not known");
    }

    try {
        // The lambda sends one Table message per definition and then a Done message with the
        // count; it reads file_ and charset_, which are set before it.
        access::Worker worker(
            [this](access::MessageWriter& out) {
                access::MdbReader reader(file_.string(), charset_);
                const std::vector<AccessTableInfo> tables = reader.tables();
                for (const AccessTableInfo& table : tables)
                    out.table(table);
                out.done(static_cast<std::int64_t>(tables.size()));
            },
            options.stallTimeout, kCatalogLimits);
        bool done = false;
        while (const auto message = worker.next()) {
            if (message->kind == access::MessageKind::Table) {
                tables_.push_back(access::decodeTable(message->payload));
            } else if (message->kind == access::MessageKind::Failure) {
                const access::FailureMessage failure = access::decodeFailure(message->payload);
                throw ImportError(file.string(), failure.table, failure.row, failure.reason);
            } else if (message->kind == access::MessageKind::Done) {
                done = true;
            }
        }
        // Without Done the list cannot be taken as complete, so the open fails.
        if (!done)
            throw access::WorkerFailure("the Access reader ended without listing the tables");
    } catch (const access::WorkerFailure& e) {
        // A WorkerFailure carries no table or row; an ImportError raised from a Failure message
        // passes through unchanged.
        throw ImportError(file.string(), "", 0, e.what());
    }
    // Run once the whole catalog is known, since a clash may be with a table listed later.
    access::requireDistinctNames(tables_, file.string());
}

namespace access {

void requireDistinctNames(const std::vector<AccessTableInfo>& tables, const std::string& file)
{
    // Only tables made from a column's values have invented names, so only they are checked. Each
    // is compared with every other entry, including other value tables.
    for (auto made = tables.begin(); made != tables.end(); ++made) {
        if (!made->valuesOf)
            continue;
        // The address test skips the table itself, whose name would always match.
        for (const AccessTableInfo& other : tables)
            if (&other != &*made && sameIgnoringAsciiCase(other.name, made->name))
                throw ImportError(file, other.name, 0,
                                  "the values of column " + made->valuesOf->column + " of table "
                                      + made->valuesOf->table + " would become a table of this name, which the file "
                                      "has already: rename one of them in Access and import again");
    }
}

} // namespace access

std::vector<std::string> AccessFile::tableNames() const
{
    std::vector<std::string> names;
    for (const AccessTableInfo& table : tables_)
        if (table.linkedTo.empty())
            names.push_back(table.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> AccessFile::linkedTables() const
{
    std::vector<std::pair<std::string, std::string>> linked;
    for (const AccessTableInfo& table : tables_)
        if (!table.linkedTo.empty())
            linked.emplace_back(table.name, table.linkedTo);
    return linked;
}

const AccessTableInfo& AccessFile::find(const std::string& name) const
{
    // An exact match wins: with both "Orders" and "orders" in the file, find("orders") returns the
    // second. Only without an exact match is the first case-insensitive match in catalog order
    // taken.
    auto found = std::find_if(tables_.begin(), tables_.end(), [&](const AccessTableInfo& t) { return t.name == name; });
    if (found == tables_.end())
        found = std::find_if(tables_.begin(), tables_.end(),
                             [&](const AccessTableInfo& t) { return sameIgnoringAsciiCase(t.name, name); });
    if (found == tables_.end()) {
        std::string known;
        for (const std::string& table : tableNames())
            known += (known.empty() ? "" : ", ") + table;
        throw ImportError(file_.string(), name, 0,
                          "the file has no table of this name (its tables: " + (known.empty() ? "none" : known) + ")");
    }
    return *found;
}

const std::vector<std::string>& AccessFile::warnings(const std::string& name) const { return find(name).warnings; }

std::vector<std::string> AccessFile::valueTablesOf(const std::string& table) const
{
    // The stored spelling is compared, so "table1" also finds the value tables of "Table1".
    const std::string& name = find(table).name;
    std::vector<std::string> names;
    for (const AccessTableInfo& candidate : tables_)
        if (candidate.valuesOf && candidate.valuesOf->table == name)
            names.push_back(candidate.name);
    return names;
}

std::string AccessFile::origin(const std::string& table) const
{
    const AccessTableInfo& found = find(table);
    if (!found.valuesOf)
        return "";
    const AccessValuesOf& of = *found.valuesOf;
    std::string key;
    // Key columns are joined with commas: {"id", "part"} gives "by its id, part".
    for (const std::string& column : of.key)
        key += (key.empty() ? "" : ", ") + column;
    return std::string(of.attachments ? "the files attached in" : "the values of") + " column " + of.column + " of "
           + of.table + ", by " + (key.empty() ? "the number of its row" : "its " + key);
}

std::unique_ptr<AccessTable> AccessFile::table(const std::string& name) const
{
    const AccessTableInfo& found = find(name);
    // A linked table has no rows in this file, so it is refused before any reader is built.
    if (!found.linkedTo.empty())
        throw ImportError(file_.string(), found.name, 0,
                          "the table is linked to " + found.linkedTo + ", whose rows are not in this file: import "
                          "that one");
    // The reader gets the same file, charset and stall timeout the catalog was read with.
    return std::make_unique<AccessTable>(file_, charset_, found, options_.stallTimeout);
}

} // namespace pellmor::importing
