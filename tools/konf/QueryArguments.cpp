/*
 * Turns the words after "query" into QueryArguments in one pass: the three known options hand
 * their value to helpers that get the index, any other word starting with "--" is refused, and the
 * one remaining word is the query FILE.
 */
#include "QueryArguments.h"

#include "Commands.h"
#include "KonfLocation.h"
#include "OptionValue.h"

namespace pellmor::konf {

QueryArguments parseQueryArguments(const std::vector<std::string>& words)
{
    QueryArguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--table") {
            takeOptionValue(parsed.table, words, i);
        } else if (word == "--type") {
            takeOptionValue(parsed.type, words, i);
        } else if (word == "--konf") {
            takeKonfOption(parsed.konfFile, words, i);
        } else if (word.starts_with("--")) {
            throw ArgumentError("unknown option \"" + word + "\" for query");
        } else if (haveFile) {
            throw ArgumentError("query takes one FILE, not \"" + word + "\" besides");
        } else {
            parsed.file = word;
            haveFile = true;
        }
    }
    // Options alone are not enough: "query --table T" has no FILE and is refused.
    if (!haveFile)
        throw ArgumentError("query needs the FILE of the query text");
    return parsed;
}

} // namespace pellmor::konf
