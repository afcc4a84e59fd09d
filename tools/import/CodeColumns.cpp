/*
 * Lets numeric columns whose names are in the program-code list import as text. withCodesAsText
 * picks every Integer, Real or Decimal column that matches the list and is not named in keep, and
 * wraps the source in CodesAsText. The wrapper reports those columns as Text with length 0 and, as
 * rows stream through, rewrites each non-null value in them with codeText.
 */
#include "tools/import/CodeColumns.h"

#include "jetsql/JetCodeColumns.h"
#include "tools/import/CsvHeader.h"

namespace pellmor::importing {
namespace {

// A whole number written as a decimal ("4000000001.0000") reads as its code.
std::string codeText(const std::string& value, ColumnType type)
{
    // Only Decimal and Real text with a point and no exponent is trimmed; Integer values and forms
    // like "1e5" pass through unchanged.
    if ((type != ColumnType::Decimal && type != ColumnType::Real) || value.find('.') == std::string::npos
        || value.find_first_of("eE") != std::string::npos)
        return value;
    std::string code = value;
    // Trims "4000000001.0000" to "4000000001." and then to "4000000001", and "12.50" to "12.5".
    // The point stops the loop, so the string never empties.
    while (code.back() == '0')
        code.pop_back();
    if (code.back() == '.')
        code.pop_back();
    return code;
}

class CodesAsText final : public TableSource {
public:
    CodesAsText(std::unique_ptr<TableSource> source, std::vector<std::size_t> codes)
        : source_(std::move(source)), columns_(source_->columns()), codes_(std::move(codes))
    {
        for (const std::size_t index : codes_) {
            // originalTypes_ runs parallel to codes_, because columns_ now says Text and codeText
            // needs the type before the change.
            originalTypes_.push_back(columns_[index].type);
            columns_[index].type = ColumnType::Text;
            columns_[index].length = 0;
        }
    }
    const std::string& tableName() const override { return source_->tableName(); }
    const std::vector<ImportColumn>& columns() const override { return columns_; }
    std::optional<std::int64_t> expectedRows() const override { return source_->expectedRows(); }
    std::vector<std::string> notes() const override { return source_->notes(); }
    std::int64_t readRows(const std::function<void(const Row&)>& sink) override
    {
        return source_->readRows([&](const Row& row) {
            Row coded = row;
            // Each row is copied before rewriting. An index beyond a short row is skipped, and a
            // NULL stays NULL.
            for (std::size_t i = 0; i < codes_.size(); ++i)
                if (codes_[i] < coded.size() && coded[codes_[i]])
                    coded[codes_[i]] = codeText(*coded[codes_[i]], originalTypes_[i]);
            sink(coded);
        });
    }

private:
    std::unique_ptr<TableSource> source_;
    std::vector<ImportColumn> columns_;
    std::vector<std::size_t> codes_;
    std::vector<ColumnType> originalTypes_;
};

} // namespace

bool isCodeColumn(std::string_view name)
{
    for (const std::string_view code : jetsql::kProgramCodeColumns)
        if (sameCsvName(name, code))
            return true;
    return false;
}

std::unique_ptr<TableSource> withCodesAsText(std::unique_ptr<TableSource> source, const std::vector<std::string>& keep)
{
    std::vector<std::size_t> codes;
    const std::vector<ImportColumn>& columns = source->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        bool named = false;
        for (const std::string& given : keep)
            named = named || sameCsvName(columns[i].name, given);
        const ColumnType type = columns[i].type;
        const bool number = type == ColumnType::Integer || type == ColumnType::Real || type == ColumnType::Decimal;
        // A column named in keep stays a number even when its name is in the code list.
        if (number && !named && isCodeColumn(columns[i].name))
            codes.push_back(i);
    }
    // When no column matches, the source is returned without a wrapper.
    if (codes.empty())
        return source;
    return std::make_unique<CodesAsText>(std::move(source), std::move(codes));
}

} // namespace pellmor::importing
