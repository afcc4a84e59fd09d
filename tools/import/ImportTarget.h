// The database an import writes into: the one named with --into, else the
// one that konf.ini beside the program names, as the program itself reads it.
#pragma once

#include "engines/ConnectionString.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace pellmor::importing {

// The folder of the program pellmor, where it reads konf.ini, seen from this
// tool (tools/demo/ProgramFolder.h): installed, the folder of pellmor and
// pellmor-import; in the build tree, build/app.
std::filesystem::path programFolder();

// The konf.ini the program reads: programFolder()/konf.ini.
std::filesystem::path programKonf();

// The database file --into names, else the one konf names (the program's own
// konf.ini, or the one given with --konf). Throws ImportError when neither
// names a database the import can write.
std::filesystem::path importTarget(const std::optional<std::filesystem::path>& into,
                                   const std::filesystem::path& konf = programKonf());

// Whether --into's text is a connection string ("Provider=…;…") rather than
// the name of a database file.
bool isConnectionString(std::string_view into);

// The server --into names with a connection string of the PostgreSQL
// provider, for example
//   Provider=PostgreSQL;Data Source=db.example.org;Port=5432;Initial Catalog=billing;User ID=alice;Password=…
// with any libpq keyword (sslmode=require) passed on; nullopt when --into
// names a database file or is not given. With konf (--konf FILE) the server
// is the one that konf.ini names, as the program reads it, password included.
// Throws ImportError for a connection string that cannot be read or names
// another provider.
std::optional<data::ConnectionString> serverTarget(const std::optional<std::filesystem::path>& into,
                                                   const std::optional<std::filesystem::path>& konf = std::nullopt);

// The server a konf.ini names with Provider=PostgreSQL; nullopt when it names
// another provider. Throws ImportError when it cannot be read or names none.
std::optional<data::ConnectionString> serverOfKonf(const std::filesystem::path& konf);

} // namespace pellmor::importing
