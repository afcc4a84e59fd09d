#include "QueryArguments.h"

#include "Commands.h"

#include "config/TextDecoding.h"

namespace pellmor::konf {
namespace {

// A value typed on a terminal that does not speak UTF-8 arrives in its code
// page; it is decoded like konf.ini, so "Zählerwechsel" matches either way.
void takeValue(std::optional<std::string>& slot, const std::vector<std::string>& words, std::size_t& i)
{
    const std::string& option = words[i];
    if (slot)
        throw ArgumentError(option + " given twice");
    if (i + 1 >= words.size())
        throw ArgumentError(option + " needs a value");
    slot = config::decodeConfigText(words[++i]);
}

} // namespace

QueryArguments parseQueryArguments(const std::vector<std::string>& words)
{
    QueryArguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--table") {
            takeValue(parsed.table, words, i);
        } else if (word == "--type") {
            takeValue(parsed.type, words, i);
        } else if (word.starts_with("--")) {
            throw ArgumentError("unknown option \"" + word + "\" for query");
        } else if (haveFile) {
            throw ArgumentError("query takes one FILE, not \"" + word + "\" besides");
        } else {
            parsed.file = word;
            haveFile = true;
        }
    }
    if (!haveFile)
        throw ArgumentError("query needs the FILE of the query text");
    return parsed;
}

} // namespace pellmor::konf
