/*
 * Turns pellmor-import's argument list into ImportOptions. The first word is the command (access
 * or csv) or a request for help; the words after it are options in any order, each value taken
 * from the next argument. One word that is no option is the file. Options that fit only one
 * command are recognised only under it. Once all words are read, conflicting combinations are
 * refused, and every wrong use throws UsageError.
 */
#include "tools/import/ImportOptions.h"

#include "tools/import/CsvHeader.h"
#include "tools/import/CsvTypes.h"
#include "tools/import/ImportTarget.h"

namespace pellmor::importing {

const char* const kImportUsage =
    "usage: pellmor-import access FILE.mdb|FILE.accdb [--table NAME ...] [--charset NAME] [OPTIONS]\n"
    "       pellmor-import csv FILE.csv --table NAME [--separator ';'|','|tab] [--encoding utf-8|windows-1252]\n"
    "                          [--column NAME=text|integer|decimal|date ...] [OPTIONS]\n"
    "  --charset NAME            the code page of an Access 97 file's text (GBK, CP1250, ...), when it is\n"
    "                            not that of the file's header\n"
    "  --column NAME=TYPE        the column's type instead of the one its values suggest; a value that\n"
    "                            does not fit it fails the import, naming its row\n"
    "options:\n"
    "  --into DB                 the database to write (created when missing); without it, the one that\n"
    "                            the program's konf.ini names (installed: /usr/lib/pellmor/konf.ini)\n"
    "  --into 'Provider=PostgreSQL;Data Source=HOST;Port=P;Initial Catalog=DB;User ID=U'\n"
    "                            a PostgreSQL server instead (libpq keywords such as sslmode=require pass on;\n"
    "                            the password from ~/.pgpass); each table is then committed on its own\n"
    "  --konf FILE               the database or server that konf.ini FILE names, as the program reads it,\n"
    "                            its stored password included (instead of --into)\n"
    "  --layout plain|clustered  clustered: a table with ANLAGE and ABLBELNR is stored keyed by them\n"
    "  --setup DIR               afterwards, write konf.ini (naming the database), konf1.txt and konf2.txt\n"
    "                            into DIR where they are missing\n"
    "  --dry-run                 print each table's columns and types and the notes on them; write nothing\n"
    "  --quiet                   no progress and no summary (notes on columns still go to standard error)\n"
    "  --help                    print this text\n"
    "exit code 0 on success, 1 on a failure (one line naming the file, the table and the row), 2 on wrong\n"
    "arguments\n";

ImportOptions parseImportOptions(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw UsageError("no command given");
    ImportOptions options;
    const auto asksForHelp = [](const std::string& word) { return word == "--help" || word == "-h"; };
    // Help as the first word returns at once, before the command is checked, so "--help anything"
    // still gives the usage.
    if (asksForHelp(arguments[0])) {
        options.help = true;
        return options;
    }
    if (arguments[0] == "access")
        options.kind = ImportOptions::Kind::Access;
    else if (arguments[0] == "csv")
        options.kind = ImportOptions::Kind::Csv;
    else
        throw UsageError("unknown command \"" + arguments[0] + "\"");

    std::optional<std::filesystem::path> file;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Consumes the next argument by advancing i past it; a missing or empty next argument is
        // an error, so "--table" as the last word fails with "--table needs a value".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        // --table may repeat and collects every name; --into, --konf, --setup and --layout keep
        // the last value given.
        if (argument == "--table")
            options.tables.push_back(value());
        else if (argument == "--into")
            options.into = value();
        else if (argument == "--konf")
            options.konf = value();
        else if (argument == "--setup")
            options.setup = value();
        else if (argument == "--layout") {
            const std::string& layout = value();
            if (layout == "plain")
                options.layout = Layout::Plain;
            else if (layout == "clustered")
                options.layout = Layout::Clustered;
            else
                throw UsageError("--layout is plain or clustered, not \"" + layout + "\"");
        } else if (argument == "--separator" && options.kind == ImportOptions::Kind::Csv) {
            options.separator = value();
            // "tab" and a literal tab character are both accepted and kept as given.
            if (options.separator != ";" && options.separator != "," && options.separator != "tab"
                && options.separator != "\t")
                throw UsageError("--separator is ';', ',' or tab");
        } else if (argument == "--encoding" && options.kind == ImportOptions::Kind::Csv) {
            options.encoding = value();
            if (options.encoding != "utf-8" && options.encoding != "windows-1252")
                throw UsageError("--encoding is utf-8 or windows-1252");
        } else if (argument == "--column" && options.kind == ImportOptions::Kind::Csv) {
            const std::string& given = value();
            // The last '=' splits, so a name may hold '=': "A=B=date" gives the name "A=B" and the
            // type "date". "=date" (empty name) and "A" (no '=') are refused.
            const std::size_t equals = given.rfind('=');
            const std::string type = equals == std::string::npos ? std::string() : given.substr(equals + 1);
            if (equals == 0 || equals == std::string::npos || !parseCsvGivenType(type))
                throw UsageError("--column is NAME=text, NAME=integer, NAME=decimal or NAME=date, not \"" + given
                                 + "\"");
            const std::string name = given.substr(0, equals);
            // Two --column options whose names sameCsvName matches are refused, not only ones with
            // identical text.
            for (const auto& [earlier, earlierType] : options.columnTypes)
                if (sameCsvName(earlier, name))
                    throw UsageError("--column names " + name + " twice");
            // The type is stored as the text given, already checked by parseCsvGivenType above.
            options.columnTypes.emplace_back(name, type);
        } else if (argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument == "--charset" && options.kind == ImportOptions::Kind::Access) {
            options.charset = value();
        } else if (argument == "--quiet")
            options.quiet = true;
        else if (asksForHelp(argument)) {
            options.help = true;
            return options;
        } else if (argument.rfind("--", 0) == 0)
            throw UsageError("unknown option " + argument);
        else if (file)
            throw UsageError("more than one file given");
        else
            file = argument;
    }
    if (!file)
        throw UsageError("no file given");
    options.file = *file;
    // A CSV import needs exactly one --table, so none or two both fail; an Access import takes any
    // number.
    if (options.kind == ImportOptions::Kind::Csv && options.tables.size() != 1)
        throw UsageError("a CSV import needs one --table NAME");
    if (options.into && options.konf)
        throw UsageError("--into names the database, --konf names the konf.ini that names it: give one of them");
    if (options.setup && options.konf)
        throw UsageError("--setup writes a konf.ini, --konf reads one: give one of them");
    if (options.setup && options.dryRun)
        throw UsageError("--dry-run writes nothing, --setup writes konf.ini: give one of them");
    // Only a --into that isConnectionString takes as a connection string is refused; a --into that
    // names a file may be combined with --setup.
    if (options.setup && options.into && isConnectionString(options.into->string()))
        throw UsageError("--setup writes a konf.ini for a database file; for a server, konf.ini's connection "
                         "string is written by hand");
    return options;
}

} // namespace pellmor::importing
