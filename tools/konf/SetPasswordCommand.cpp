// set-password FILE: asks for the database password twice and writes its
// stored form into FILE as [UIPWD] UIPWD=, changing no other byte. The
// administrator never sees the stored form, which may hold characters a
// terminal does not show and that copying would lose.
#include "Commands.h"
#include "FileReplacement.h"
#include "KonfPermissions.h"
#include "Output.h"
#include "PasswordPrompt.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "config/StoredPassword.h"
#include "config/TextDecoding.h"

#include <cstdio>
#include <optional>

namespace pellmor::konf {

int runSetPassword(const std::vector<std::string>& arguments)
{
    const std::filesystem::path file(arguments.at(0));
    // A file that cannot be read fails before anyone types a password.
    readWholeFile(file);
    const PasswordAnswers answers = askPasswordTwice();
    if (answers.first != answers.second) {
        writeLine(stderr, "pellmor-konf: the two passwords differ; " + file.string() + " is unchanged.");
        return 1;
    }
    // Read again: the file may have been edited while the password was typed.
    const config::StoreResult result =
        config::fileWithPassword(readWholeFile(file), config::decodeConfigText(answers.first));
    if (!result.ok()) {
        refusePassword(result.reason());
        return 1;
    }
    replaceFile(file, result.value());
    writeLine(stdout, "The password is stored in " + file.string() + ".");
    // The stored form is only scrambled: as show does, say so of a file that
    // others than its owner may read.
    const config::SettingsRead stored = config::readSettings(config::ProfileFile::load(file));
    if (const std::optional<std::string> warning = readableByOthersWarning(file, stored.settings)) {
        std::fflush(stdout);
        writeLine(stderr, "pellmor-konf: " + *warning);
    }
    return 0;
}

} // namespace pellmor::konf
