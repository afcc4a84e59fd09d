// The two passes over a CSV file. Both go through one routine, so the second
// sees the file exactly as the first did, and the first already finds every
// fault the second could meet, unless the file changes in between.
#include "tools/import/CsvSource.h"

#include "tools/import/CsvFile.h"
#include "tools/import/CsvHeader.h"
#include "tools/import/CsvParser.h"
#include "tools/import/CsvText.h"
#include "tools/import/CsvTypes.h"

#include <utility>

namespace pellmor::importing {
namespace {

std::string counted(std::size_t count, const char* noun)
{
    // Appends "s" unless the count is exactly 1: counted(1, "value") gives "1 value", counted(0,
    // "value") gives "0 values".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// One object runs both passes. The constructor runs the first pass and fixes the separator,
// encoding, column types and decimal marks. readRows runs the second pass, reuses all of them, and
// fails if the file's stamp or row count differs from the first pass.
class CsvSource final : public TableSource {
public:
    CsvSource(std::filesystem::path path, const CsvOptions& options);

    const std::string& tableName() const override { return table_; }
    const std::vector<ImportColumn>& columns() const override { return columns_; }
    std::optional<std::int64_t> expectedRows() const override { return rows_; }
    std::vector<std::string> notes() const override { return notes_; }
    std::int64_t readRows(const std::function<void(const Row&)>& sink) override;

private:
    // Every failure goes through here, so each message names the file, the table and the row (0
    // for the header).
    [[noreturn]] void fail(std::int64_t row, const std::string& reason) const
    {
        throw ImportError(path_.string(), table_, row, reason);
    }
    template <class OnHeader, class OnRow>
    std::int64_t pass(bool first, OnHeader onHeader, OnRow onRow);
    void checkValueCount(const CsvParser& record, std::int64_t row) const;
    void fillRow(const CsvParser& record, std::int64_t row);
    std::vector<CsvColumnType> columnTypes(const CsvHeader& header) const;
    void setNull(std::size_t column);
    std::string& valueAt(std::size_t column);

    std::filesystem::path path_;
    std::string table_;
    CsvOptions options_;
    char separator_ = ';';
    CsvEncoding encoding_ = CsvEncoding::Utf8;
    bool trailingSeparator_ = false;
    std::size_t columnCount_ = 0;
    std::vector<ImportColumn> columns_;
    // Indexed like columns_; fillRow passes each column's entry to csvNumberValue.
    std::vector<char> marks_; // the decimal mark of each column's numbers
    std::vector<std::string> notes_;
    std::int64_t rows_ = 0;
    // Taken from the first pass; readRows compares it with the second pass's stamp to detect a
    // changed file.
    CsvFile::Stamp stamp_;
    // The row handed to the sink and the room of its values while they are
    // NULL, both kept from row to row so that a value rarely allocates.
    Row row_;
    // Indexed like row_: setNull moves a value's string here and valueAt moves it back, so its
    // capacity survives a run of NULLs.
    std::vector<std::string> spare_;
};

CsvSource::CsvSource(std::filesystem::path path, const CsvOptions& options)
    : path_(std::move(path)), table_(options.table.empty() ? path_.stem().string() : options.table),
      options_(options)
{
    // Once the first pass has finished, the encoding of the whole file follows from the given one,
    // or else from whether utf8 is still true.
    const std::optional<CsvEncoding> given = options.encoding;
    bool utf8 = true; // every value so far is UTF-8
    CsvHeader header;
    std::vector<CsvColumnType> types;
    const auto onHeader = [&](const CsvParser& record, const CsvFile::Stamp& stamp) {
        stamp_ = stamp;
        try {
            header = readCsvHeader(record, given);
        } catch (const CsvHeaderError& error) {
            fail(0, error.what());
        }
        trailingSeparator_ = header.trailingSeparator;
        columnCount_ = header.names.size();
        for (const std::string& name : header.names) {
            // When an encoding is given and it is not Windows-1252, a header name that is not
            // UTF-8 fails at once. Without a given encoding, such a name only clears utf8.
            if (given == CsvEncoding::Windows1252 || isCsvUtf8(name))
                continue;
            if (given)
                fail(0, "the header is not UTF-8 text, though the file was given as UTF-8");
            utf8 = false;
        }
        types = columnTypes(header);
    };
    const auto onRow = [&](const CsvParser& record, std::int64_t row) {
        checkValueCount(record, row);
        for (std::size_t k = 0; k < types.size(); ++k) {
            const std::string_view value = record.field(k);
            // observe returns false only when the value breaks a type given to its column, so only
            // given types can fail a row here.
            if (!types[k].observe(value, row))
                fail(row, "the value \"" + csvShownValue(value, given) + "\" of column "
                              + csvNameText(header.names[k], given) + " on line " + std::to_string(record.line())
                              + " is not of the type " + csvGivenTypeName(*types[k].given())
                              + " given to the column");
            // Once one value has cleared utf8, the rest are not checked, which saves a scan of
            // every later value.
            if (!utf8 || given == CsvEncoding::Windows1252 || isCsvUtf8(value))
                continue;
            if (given)
                fail(row, "the value of column " + csvNameText(header.names[k], given) + " on line "
                              + std::to_string(record.line()) + " is not UTF-8 text, though the file was given as UTF-8");
            utf8 = false; // from here on the file is Windows-1252, and no value needs a check
        }
    };
    rows_ = pass(true, onHeader, onRow);

    // Decided only after every value has been seen: a single non-UTF-8 byte on the last line makes
    // the whole file Windows-1252.
    encoding_ = given ? *given : utf8 ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    // The same file mark goes to notes, column and mark, so the three agree on which reading of a
    // column's numbers they describe.
    const char fileMark = csvFileMark(types, separator_);
    for (std::size_t k = 0; k < types.size(); ++k) {
        std::string name = csvNameText(header.names[k], encoding_);
        for (std::string& note : types[k].notes(name, encoding_, fileMark))
            notes_.push_back(std::move(note));
        columns_.push_back(types[k].column(std::move(name), encoding_, fileMark));
        marks_.push_back(types[k].mark(fileMark));
    }
    // Sized once here; fillRow overwrites or nulls each slot in every row, so no slot keeps a
    // value from the row before.
    row_.resize(columns_.size());
    spare_.resize(columns_.size());
}

// A type given to a column the header does not name is a mistake the user
// wants to hear of, not to have ignored.
std::vector<CsvColumnType> CsvSource::columnTypes(const CsvHeader& header) const
{
    std::vector<std::optional<CsvGivenType>> given(header.names.size());
    // A name may match several header columns under sameCsvName, and each of them gets the type. A
    // later pair for the same column overrides an earlier one.
    for (const auto& [name, type] : options_.columnTypes) {
        bool named = false;
        for (std::size_t k = 0; k < header.names.size(); ++k) {
            if (sameCsvName(header.names[k], name)) {
                given[k] = type;
                named = true;
            }
        }
        if (!named)
            fail(0, "a type is given to the column " + name + ", which the header does not name");
    }
    // Each CsvColumnType is built from its column's optional given type, which is empty where no
    // type was given.
    return std::vector<CsvColumnType>(given.begin(), given.end());
}

// Reads the file once: the header record to onHeader (with the file's stamp),
// then every data row to onRow with its number. Failures of reading and of the
// text's structure become ImportErrors naming the row being read.
template <class OnHeader, class OnRow>
std::int64_t CsvSource::pass(bool first, OnHeader onHeader, OnRow onRow)
{
    // Selects the row that a read or syntax error is charged to: 0 while the header is being read,
    // otherwise the data row after the last one handed to onRow.
    bool inHeader = true;
    std::int64_t row = 0;
    try {
        CsvFile file(path_);
        std::string_view head = file.read();
        head.remove_prefix(csvByteOrderMark(head));
        // Only the first pass picks the separator. The second reuses separator_, so both passes
        // split every line alike even if the head of the file changed.
        if (first && !options_.separator)
            separator_ = detectCsvSeparator(head, file.atEnd());
        else if (first)
            separator_ = *options_.separator;
        const auto report = [&] {
            // Progress is reported only on the first pass, and only when a callback was given.
            if (first && options_.progress)
                options_.progress(file.position(), file.stamp().size);
        };
        report();
        // A first block cut to nothing by the mark is the whole file: a block
        // is only short at the end.
        CsvParser parser(separator_, [&]() -> std::string_view {
            // The already-read head, without its byte-order mark, is handed over once;
            // std::exchange empties it, so later calls read on from the file.
            if (!head.empty())
                return std::exchange(head, std::string_view());
            const std::string_view block = file.read();
            report();
            return block;
        });
        // A file with no record at all, or only lines holding nothing, has no header.
        if (!parser.next())
            fail(0, "the file is empty");
        onHeader(parser, file.stamp());
        inHeader = false;
        while (parser.next())
            onRow(parser, ++row);
        return row;
    } catch (const CsvReadError& error) {
        fail(inHeader ? 0 : row + 1, std::string("the file cannot be read: ") + error.what());
    } catch (const CsvSyntaxError& error) {
        fail(inHeader ? 0 : row + 1, error.what());
    }
}

void CsvSource::checkValueCount(const CsvParser& record, std::int64_t row) const
{
    std::size_t values = record.fieldCount();
    // A header that ends with a separator makes each row end with one too. With header "A;B;" (2
    // columns), the row "1;2;" has 3 fields, and the empty unquoted last one is not counted,
    // giving 2.
    if (trailingSeparator_ && record.field(values - 1).empty() && !record.quoted(values - 1))
        --values;
    const std::size_t columns = columnCount_;
    if (values == columns)
        return;
    // For a row of 3 values against 2 columns, the message reads "has 3 values, 1 more than the 2
    // columns of the header".
    const std::size_t apart = values > columns ? values - columns : columns - values;
    fail(row, "the row on line " + std::to_string(record.line()) + " has " + counted(values, "value") + ", "
                  + std::to_string(apart) + (values > columns ? " more" : " fewer") + " than the "
                  + counted(columns, "column") + " of the header");
}

void CsvSource::setNull(std::size_t column)
{
    std::optional<std::string>& value = row_[column];
    if (value) {
        spare_[column] = std::move(*value);
        value.reset();
    }
}

std::string& CsvSource::valueAt(std::size_t column)
{
    std::optional<std::string>& value = row_[column];
    if (!value)
        value.emplace(std::move(spare_[column]));
    return *value;
}

void CsvSource::fillRow(const CsvParser& record, std::int64_t row)
{
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        const std::string_view field = record.field(k);
        const ColumnType type = columns_[k].type;
        // An empty field is NULL in every column except Text, where a quoted "" stays an empty
        // text.
        if (field.empty() && !(type == ColumnType::Text && record.quoted(k))) {
            setNull(k);
            continue;
        }
        // The converters write into the reused string, so a value usually needs no allocation.
        std::string& value = valueAt(k);
        bool fits = true;
        switch (type) {
        case ColumnType::Integer:
        case ColumnType::Decimal:
            fits = csvNumberValue(field, marks_[k], type == ColumnType::Integer, value);
            break;
        case ColumnType::Date:
            fits = csvDateValue(field, value);
            break;
        case ColumnType::DateTime:
            fits = csvDateTimeValue(field, value);
            break;
        default:
            assignCsvText(value, field, encoding_);
            break;
        }
        // The first pass picked each column's type and mark from these very values, so a value
        // that now fails to convert is taken to mean the bytes differ between the passes.
        if (!fits)
            fail(row, "the file changed while it was being read");
    }
}

std::int64_t CsvSource::readRows(const std::function<void(const Row&)>& sink)
{
    const auto onHeader = [&](const CsvParser&, const CsvFile::Stamp& stamp) {
        // The header itself was checked on the first pass. Here only the stamp must match.
        if (stamp != stamp_)
            fail(0, "the file changed after it was first read");
    };
    const auto onRow = [&](const CsvParser& record, std::int64_t row) {
        checkValueCount(record, row);
        fillRow(record, row);
        // The sink gets the same row_ object every time, refilled in place for each row.
        sink(row_);
    };
    const std::int64_t rows = pass(false, onHeader, onRow);
    // The stamps can agree while the row count differs, so the count is checked too. The row
    // charged is the last one read.
    if (rows != rows_)
        fail(rows, "the file changed while it was being read");
    return rows;
}

} // namespace

std::unique_ptr<TableSource> openCsv(const std::filesystem::path& file, const CsvOptions& options)
{
    return std::make_unique<CsvSource>(file, options);
}

} // namespace pellmor::importing
