// The words after "history": the konf.ini to read (as for show), and either
// the filters of the listing or the one entry to verify.
#pragma once

#include "ReadOnlyUnit.h"
#include "TrailChainCheck.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

struct HistoryArguments {
    std::optional<std::filesystem::path> konfFile;
    // The earliest UTC_TIME listed, in the form the trail stores:
    // 2024-03-15T00:00:00.000Z.
    std::optional<std::string> since;
    std::optional<std::string> user;    // OS_USER, exactly
    std::optional<std::string> action;  // ACTION, exactly
    std::optional<std::string> outcome; // OUTCOME, kOutcomeSucceeded or kOutcomeFailed
    bool csv = false;
    std::optional<long long> verifyId;
    // How long one statement of the verify may take on a server.
    int verifySeconds = kVerifySeconds;
    bool verifyChain = false;
    // --head alone: print the newest entry's ID and hash.
    bool printHead = false;
    // --verify-chain --head ID:HASH: the chain must still hold that entry.
    std::optional<TrailHead> head;
};

// KONF (standing alone or as --konf KONF), --since DATE, --user U, --action A,
// --outcome succeeded|failed and --csv in any order, each at most once; or
// KONF, --verify ID and --timeout SECONDS; or KONF and --verify-chain [--head
// ID:HASH]; or KONF and --head. Throws ArgumentError for anything else.
HistoryArguments parseHistoryArguments(const std::vector<std::string>& words);

// --since's value as the trail's UTC_TIME is written: a date (YYYY-MM-DD) is
// its midnight in UTC; a full ISO time is taken in its own offset, or as UTC
// when it names none ("2024-03-15T10:00+02:00" gives
// "2024-03-15T08:00:00.000Z"). nullopt when the text is neither.
std::optional<std::string> utcTimeSince(const std::string& text);

} // namespace pellmor::konf
