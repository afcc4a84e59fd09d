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

// Throws ImportError when neither names a database the import can write.
std::filesystem::path importTarget(const std::optional<std::filesystem::path>& into,
                                   const std::filesystem::path& konfFolder = programFolder());

// Whether --into's text is a connection string ("Provider=…;…") rather than
// the name of a database file.
bool isConnectionString(std::string_view into);

// The server --into names with a connection string of the PostgreSQL
// provider, for example
//   Provider=PostgreSQL;Data Source=db.example.org;Port=5432;Initial Catalog=billing;User ID=alice;Password=…
// with any libpq keyword (sslmode=require) passed on; nullopt when --into
// names a database file or is not given. Throws ImportError for a
// connection string that cannot be read or names another provider.
std::optional<data::ConnectionString> serverTarget(const std::optional<std::filesystem::path>& into);

} // namespace pellmor::importing
