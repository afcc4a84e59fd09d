/*
 * Recognises an Access database file by its first twenty bytes and builds the message that points
 * the user to the import command. accessImportHint calls isAccessDatabaseFile to choose its
 * wording: one for a file that is an Access database, one for any other file, such as a missing
 * file whose name ends in .mdb.
 */
#include "engines/sqlite/AccessSignature.h"

#include <cctype>
#include <cstring>
#include <fstream>

namespace pellmor::data {

bool isAccessDatabaseFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[20] = {};
    // A file that cannot be opened or is shorter than twenty bytes counts as no Access file.
    if (!in.read(head, sizeof head))
        return false;
    const bool version = head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0;
    return version
           && (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0);
}

bool hasAccessFileName(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".mdb" || extension == ".accdb";
}

std::string accessImportHint(const std::filesystem::path& file)
{
    std::filesystem::path database = file;
    // The suggested target keeps the folder and the stem: data/Audit.mdb becomes data/Audit.db.
    database.replace_extension(".db");
    const std::string command = "pellmor-import access \"" + file.string() + "\" --into \"" + database.string() + "\"";
    if (isAccessDatabaseFile(file))
        return "This is an Access database file. Import it into a database of the program with " + command
               + " and let konf.ini name that database.";
    return "The name is that of an Access database file: copy the file to this computer, import it into a "
           "database of the program with " + command + " and let konf.ini name that database.";
}

} // namespace pellmor::data
