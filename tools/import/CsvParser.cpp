// The field-splitting state machine. Runs of ordinary bytes are found with a
// table look-up per byte and copied in one piece, so a large file costs about
// one pass over its bytes; the states carry over from block to block, so a CR
// at the end of one block and its LF at the start of the next are one line end.
#include "tools/import/CsvParser.h"

#include <utility>

namespace pellmor::importing {

CsvParser::CsvParser(char separator, Input input) : separator_(separator), input_(std::move(input))
{
    for (const char stop : {separator, '\r', '\n'})
        unquotedStops_[static_cast<unsigned char>(stop)] = true;
    for (const char stop : {'"', '\r', '\n'})
        quotedStops_[static_cast<unsigned char>(stop)] = true;
}

bool CsvParser::refill()
{
    const std::string_view block = input_();
    pos_ = block.data();
    end_ = block.data() + block.size();
    return !block.empty();
}

bool CsvParser::takeRunUntil(const std::array<bool, 256>& stops)
{
    const char* run = pos_;
    while (run != end_ && !stops[static_cast<unsigned char>(*run)])
        ++run;
    append(pos_, run);
    pos_ = run;
    return pos_ != end_;
}

void CsvParser::append(const char* begin, const char* end)
{
    if (begin == end)
        return;
    if (bytes_.size() + static_cast<std::size_t>(end - begin) > kMaxRecordBytes)
        tooLong();
    bytes_.append(begin, end);
}

void CsvParser::endField(bool quoted)
{
    if (ends_.size() == kMaxFields)
        throw CsvSyntaxError(CsvSyntaxError::Kind::TooManyFields, recordLine_,
                             "the row beginning on line " + std::to_string(recordLine_) + " has more than "
                                 + std::to_string(kMaxFields) + " fields");
    ends_.push_back(bytes_.size());
    quoted_.push_back(quoted ? 1 : 0);
}

void CsvParser::lineBreak(char c)
{
    if (c == '\n' && afterCr_) {
        afterCr_ = false;
        return;
    }
    ++line_;
    afterCr_ = c == '\r';
}

void CsvParser::tooLong() const
{
    const std::string limit = std::to_string(kMaxRecordBytes >> 20) + " MiB";
    if (quoteLine_ != 0)
        throw CsvSyntaxError(CsvSyntaxError::Kind::RecordTooLong, quoteLine_,
                             "a quoted field that begins on line " + std::to_string(quoteLine_)
                                 + " runs past " + limit + ": its closing quotation mark is missing");
    throw CsvSyntaxError(CsvSyntaxError::Kind::RecordTooLong, recordLine_,
                         "the row beginning on line " + std::to_string(recordLine_) + " is longer than " + limit);
}

bool CsvParser::next()
{
    bytes_.clear();
    ends_.clear();
    quoted_.clear();
    quoteLine_ = 0;
    enum class State { RecordStart, FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::RecordStart;
    std::size_t fieldStart = 0;

    while (pos_ != end_ || refill()) {
        switch (state) {
        case State::RecordStart: {
            const char c = *pos_;
            if (c == '\r' || c == '\n') { // an empty line, or the LF of a CR LF
                ++pos_;
                lineBreak(c);
                continue;
            }
            afterCr_ = false;
            recordLine_ = line_;
            state = State::FieldStart;
            continue;
        }
        case State::FieldStart:
            fieldStart = bytes_.size();
            if (*pos_ == '"') {
                ++pos_;
                quoteLine_ = line_;
                state = State::Quoted;
                continue;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            if (!takeRunUntil(unquotedStops_))
                continue;
            const char c = *pos_++;
            endField(false);
            if (c == separator_) {
                state = State::FieldStart;
                continue;
            }
            lineBreak(c);
            return true;
        }
        case State::Quoted: {
            if (!takeRunUntil(quotedStops_))
                continue;
            const char c = *pos_++;
            if (c == '"') {
                state = State::QuoteInQuoted;
                continue;
            }
            // A line break inside quotes belongs to the value; it only moves
            // the line count on, once for a CR LF.
            if (!(c == '\n' && bytes_.size() > fieldStart && bytes_.back() == '\r'))
                ++line_;
            append(&c, &c + 1);
            continue;
        }
        case State::QuoteInQuoted: {
            const char c = *pos_;
            if (c == '"') { // "" inside quotes is one quotation mark
                ++pos_;
                append(&c, &c + 1);
                state = State::Quoted;
                continue;
            }
            if (c == separator_ || c == '\r' || c == '\n') {
                ++pos_;
                quoteLine_ = 0;
                endField(true);
                if (c == separator_) {
                    state = State::FieldStart;
                    continue;
                }
                lineBreak(c);
                return true;
            }
            // "say "hi" now": taking the rest as text would guess at what the
            // writer meant; a quotation mark inside quotes must be doubled.
            throw CsvSyntaxError(CsvSyntaxError::Kind::TextAfterQuote, line_,
                                 "the quoted field on line " + std::to_string(line_)
                                     + " goes on after its closing quotation mark (a quotation mark inside "
                                       "quotes is written twice)");
        }
        }
    }

    // The end of the input, where a last line may lack its line break.
    switch (state) {
    case State::RecordStart:
        return false;
    case State::Quoted:
        throw CsvSyntaxError(CsvSyntaxError::Kind::UnclosedQuote, quoteLine_,
                             "a quoted field that begins on line " + std::to_string(quoteLine_)
                                 + " is never closed");
    case State::QuoteInQuoted:
        quoteLine_ = 0;
        endField(true);
        return true;
    case State::FieldStart: // after a last separator: an empty last field
    case State::Unquoted:
        endField(false);
        return true;
    }
    return false;
}

} // namespace pellmor::importing
