/*
 * Turns the words after history into HistoryArguments in two passes. The loop stores each option's
 * raw text, refusing repeats and unknown options and sending any bare word to the konf.ini slot
 * shared with --konf. The checks after the loop convert that text and refuse modes that do not
 * combine. Each helper parses one value and throws ArgumentError quoting the text it refused.
 */
#include "HistoryArguments.h"

#include "Commands.h"
#include "KonfLocation.h"
#include "OptionValue.h"
#include "ReadOnlyUnit.h"

#include "trail/HistoryTrail.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace pellmor::konf {
namespace {

// Only the whole text as a positive decimal passes: from_chars takes no leading '+' or space, a
// '-' gives a negative that id < 1 refuses, trailing bytes leave end short, and a value past long
// long gives result_out_of_range.
long long entryId(const std::string& text)
{
    long long id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || id < 1)
        throw ArgumentError("--verify needs the ID of an entry, a whole number from 1, not \"" + text + "\"");
    return id;
}

// --timeout's seconds: at least one, at most the verify's own limit.
int timeoutSeconds(const std::string& text)
{
    // The same checks as entryId, with an upper bound: "0", "90s" and anything above
    // kVerifySeconds are refused.
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 1
        || seconds > kVerifySeconds)
        throw ArgumentError("--timeout needs the seconds a statement of the verify may take, a whole number from 1 to "
                            + std::to_string(kVerifySeconds) + ", not \"" + text + "\"");
    return seconds;
}

std::string outcome(const std::string& text)
{
    // Only the two outcome words pass, compared byte for byte, so "Failed" is refused; the text
    // comes back unchanged.
    if (text != data::kOutcomeSucceeded && text != data::kOutcomeFailed)
        throw ArgumentError("--outcome is " + std::string(data::kOutcomeSucceeded) + " or "
                            + data::kOutcomeFailed + ", not \"" + text + "\"");
    return text;
}

// "7:5F3A…" gives entry 7 with its hash in lower case.
TrailHead headOf(const std::string& text)
{
    // At most 18 digits after a nonzero one, so toLongLong can never overflow; the hash must be
    // exactly 64 hex digits, in either case.
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]{0,17}):([0-9a-fA-F]{64})$"));
    const QRegularExpressionMatch match = form.match(QString::fromStdString(text));
    if (!match.hasMatch())
        throw ArgumentError("--head needs an entry as ID:HASH (its ID, a colon and its 64 hex digits, as history "
                            "--head prints them), not \"" + text + "\"");
    // Lowering the hash makes "7:5F3A…" and "7:5f3a…" give the same head.
    return {match.captured(1).toLongLong(), match.captured(2).toLower().toStdString()};
}

} // namespace

std::optional<std::string> utcTimeSince(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    // The pattern only catches the date shape; QDate then refuses impossible days, so "2024-02-30"
    // gives nullopt rather than falling through to the time parse.
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    if (dateOnly.match(value).hasMatch()) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return date.toString(Qt::ISODate).toStdString() + "T00:00:00.000Z";
    }
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // The trail's times are UTC; a time written without an offset is read
    // the same way, so that --since 2024-03-15T10:00 means what the listing shows.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    // setTimeSpec keeps the clock reading, so "2024-03-15T10:00" gives "2024-03-15T10:00:00.000Z";
    // toUTC shifts only times that carried their own offset.
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

HistoryArguments parseHistoryArguments(const std::vector<std::string>& words)
{
    HistoryArguments parsed;
    std::optional<std::string> since;
    std::optional<std::string> verify;
    std::optional<std::string> timeout;
    std::optional<std::string> head;
    // With --verify-chain, --head names the head to find; alone it asks for it.
    const bool headTakesValue = std::find(words.begin(), words.end(), "--verify-chain") != words.end();
    // headTakesValue is computed before the loop, so --head takes a value whether it comes before
    // or after --verify-chain.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--since") {
            takeOptionValue(since, words, i);
        } else if (word == "--user") {
            takeOptionValue(parsed.user, words, i);
        } else if (word == "--action") {
            takeOptionValue(parsed.action, words, i);
        } else if (word == "--outcome") {
            takeOptionValue(parsed.outcome, words, i);
            parsed.outcome = outcome(*parsed.outcome);
        } else if (word == "--konf") {
            takeKonfOption(parsed.konfFile, words, i);
        } else if (word == "--verify") {
            takeOptionValue(verify, words, i);
        } else if (word == "--timeout") {
            takeOptionValue(timeout, words, i);
        } else if (word == "--verify-chain") {
            if (parsed.verifyChain)
                throw ArgumentError("--verify-chain given twice");
            parsed.verifyChain = true;
        } else if (word == "--head" && headTakesValue) {
            // headTakesValue is true whenever --verify-chain appears, so printHead and verifyChain
            // are never both set.
            takeOptionValue(head, words, i);
        } else if (word == "--head") {
            if (parsed.printHead)
                throw ArgumentError("--head given twice");
            parsed.printHead = true;
        } else if (word == "--csv") {
            if (parsed.csv)
                throw ArgumentError("--csv given twice");
            parsed.csv = true;
        } else if (word.starts_with("--")) {
            throw ArgumentError("unknown option \"" + word + "\" for history");
        } else {
            // Any other word is the konf.ini; a second one, or one after --konf, is refused.
            takeKonfWord(parsed.konfFile, word, "history");
        }
    }
    // --since is converted first, so an unreadable date is reported even when --since also clashes
    // with another mode.
    if (since) {
        parsed.since = utcTimeSince(*since);
        if (!parsed.since)
            throw ArgumentError("--since needs a date (YYYY-MM-DD) or an ISO time, not \"" + *since + "\"");
    }
    // These checks test the raw since and verify slots, which are set whenever those options
    // appeared, whatever their values.
    if (parsed.verifyChain && (verify || since || parsed.user || parsed.action || parsed.outcome || parsed.csv))
        throw ArgumentError("--verify-chain takes the whole trail; it does not go with --verify, --since, --user, "
                            "--action, --outcome or --csv");
    if (head)
        parsed.head = headOf(*head);
    if (parsed.printHead && (verify || since || parsed.user || parsed.action || parsed.outcome || parsed.csv))
        throw ArgumentError("--head takes the newest entry; it does not go with --verify, --since, --user, "
                            "--action, --outcome or --csv");
    if (verify) {
        if (since || parsed.user || parsed.action || parsed.outcome || parsed.csv)
            throw ArgumentError(
                "--verify takes one entry; it does not go with --since, --user, --action, --outcome or --csv");
        parsed.verifyId = entryId(*verify);
    }
    // --timeout without --verify is refused; otherwise verifySeconds keeps its default
    // kVerifySeconds.
    if (timeout) {
        if (!verify)
            throw ArgumentError("--timeout limits the statements of --verify; it goes only with --verify");
        parsed.verifySeconds = timeoutSeconds(*timeout);
    }
    return parsed;
}

} // namespace pellmor::konf
