/*
 * Builds the canonical bytes of a trail entry, the heading and previous hash followed by one line
 * per field, and hashes them with SHA-256.
 */
#include "engines/HistoryChain.h"

#include "digest/ResultDigest.h"

namespace pellmor::data {

std::string historyChainInput(std::string_view previousHash, const std::vector<HashedField>& fields)
{
    std::string input(kHistoryChainHeading);
    input += '\n';
    input += previousHash;
    input += '\n';
    for (const HashedField& field : fields) {
        // A NULL field marked not hashedWhenNull writes no line at all; any other NULL writes
        // NAME:-, and a value abc writes NAME:3:abc.
        if (!field.value && !field.hashedWhenNull)
            continue;
        input += field.name;
        if (field.value)
            input += ":" + std::to_string(field.value->size()) + ":" + *field.value;
        else
            input += ":-";
        input += '\n';
    }
    return input;
}

std::string historyEntryHash(std::string_view previousHash, const std::vector<HashedField>& fields)
{
    return sha256Hex(historyChainInput(previousHash, fields));
}

} // namespace pellmor::data
