#include "engines/Snapshot.h"

#include "digest/TrailSwitch.h"
#include "engines/DbError.h"
#include "engines/ValueText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>

namespace pellmor::data {

// One block holds up to kBlockRows values of one column. Finished blocks own
// exactly the bytes their values need; only the block being filled keeps room
// to grow, so the snapshot never holds much more than its text.
struct Snapshot::Block {
    std::unique_ptr<char[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t ends[kBlockRows];
    ValueType types[kBlockRows];

    std::string_view value(int i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return {bytes.get() + begin, ends[i] - begin};
    }

    void append(int i, ValueType type, std::string_view raw)
    {
        if (raw.size() > std::numeric_limits<std::uint32_t>::max() - size)
            throw DbError(ErrorKind::Other, 0, "A block of the result is larger than 4 GB.");
        const auto needed = static_cast<std::uint32_t>(size + raw.size());
        if (needed > capacity)
            grow(needed);
        if (!raw.empty())
            std::memcpy(bytes.get() + size, raw.data(), raw.size());
        size = needed;
        ends[i] = size;
        types[i] = type;
    }

    void grow(std::uint32_t needed)
    {
        std::uint64_t next = capacity == 0 ? 1024 : std::uint64_t(capacity) * 2;
        while (next < needed)
            next *= 2;
        if (next > std::numeric_limits<std::uint32_t>::max())
            next = std::numeric_limits<std::uint32_t>::max();
        resize(static_cast<std::uint32_t>(next));
    }

    void resize(std::uint32_t newCapacity)
    {
        auto fresh = std::make_unique<char[]>(newCapacity);
        if (size)
            std::memcpy(fresh.get(), bytes.get(), size);
        bytes = std::move(fresh);
        capacity = newCapacity;
    }

    void shrink()
    {
        if (capacity != size)
            resize(size);
    }
};

struct Snapshot::ColumnBlocks {
    std::vector<std::unique_ptr<Block>> blocks;
};

Snapshot::Snapshot(std::vector<Column> columns)
    : columns_(std::move(columns))
    , digest_(RowOrder::Ignored)
    , digesting_(trailKept())
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        data_.push_back(std::make_unique<ColumnBlocks>());
}

Snapshot::~Snapshot() = default;

int Snapshot::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& candidate = columns_[i].name;
        if (candidate.size() == name.size() && strncasecmp(candidate.data(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

ValueType Snapshot::type(int row, int column) const
{
    const Block& block = *data_[column]->blocks[row / kBlockRows];
    return block.types[row % kBlockRows];
}

std::string_view Snapshot::raw(int row, int column) const
{
    const Block& block = *data_[column]->blocks[row / kBlockRows];
    return block.value(row % kBlockRows);
}

std::string Snapshot::text(int row, int column) const
{
    std::string out;
    appendText(out, row, column);
    return out;
}

void Snapshot::appendText(std::string& out, int row, int column) const
{
    const std::string_view value = raw(row, column);
    switch (type(row, column)) {
    case ValueType::Null:
        return;
    case ValueType::Real:
        if (columns_[column].isExactDecimal)
            appendDecimal(out, value);
        else
            appendReal(out, value);
        return;
    case ValueType::Text:
        if (columns_[column].isDate) {
            appendIsoDate(out, value);
            return;
        }
        break;
    default:
        break;
    }
    out += value;
}

void Snapshot::addValue(ValueType type, std::string_view raw)
{
    auto& blocks = data_[nextColumn_]->blocks;
    const int index = rows_ % kBlockRows;
    if (index == 0)
        blocks.push_back(std::make_unique<Block>());
    blocks.back()->append(index, type, raw);
    ++nextColumn_;
}

void Snapshot::endRow()
{
    nextColumn_ = 0;
    ++rows_;
    if (rows_ % kBlockRows == 0) {
        // The blocks of these rows are finished and never change again: the
        // hashing thread reads them from here on.
        for (auto& column : data_)
            column->blocks.back()->shrink();
        if (digesting_) {
            digest_.addRowsInBackground(rowsFrom(digestedRows_, rows_));
            digestedRows_ = rows_;
        }
    }
}

ResultDigest::RowSource Snapshot::rowsFrom(int first, int end) const
{
    // The blocks themselves, not the lists holding them: those grow while
    // the rows are read.
    std::vector<const Block*> blocks;
    for (const auto& column : data_)
        blocks.push_back(column->blocks[first / kBlockRows].get());
    return [blocks = std::move(blocks), first = first % kBlockRows, count = end - first](CanonicalRows& rows) {
        for (int i = first; i < first + count; ++i) {
            for (const Block* block : blocks) {
                if (block->types[i] == ValueType::Null)
                    rows.null();
                else
                    rows.value(block->value(i));
            }
            rows.endRow();
        }
    };
}

std::string Snapshot::digest() const
{
    if (!digesting_)
        return {};
    if (digestedRows_ < rows_) {
        digest_.addRows(rowsFrom(digestedRows_, rows_));
        digestedRows_ = rows_;
    }
    return digest_.hex();
}

std::string Snapshot::digestInOrder() const
{
    ResultDigest inOrder(RowOrder::Kept);
    for (int first = 0; first < rows_; first += kBlockRows)
        inOrder.addRows(rowsFrom(first, std::min(first + kBlockRows, rows_)));
    return inOrder.hex();
}

void Snapshot::finish()
{
    for (auto& column : data_)
        if (!column->blocks.empty())
            column->blocks.back()->shrink();
    // The last rows never change again: the hashing thread of a large
    // result takes them, and the digest, while the step goes on with them.
    if (digesting_) {
        if (digestedRows_ < rows_) {
            digest_.addRows(rowsFrom(digestedRows_, rows_));
            digestedRows_ = rows_;
        }
        digest_.sealInBackground();
    }
}

std::size_t Snapshot::memoryBytes() const
{
    std::size_t total = 0;
    for (const auto& column : data_)
        for (const auto& block : column->blocks)
            total += sizeof(Block) + block->capacity;
    return total;
}

std::string firstRowText(const Snapshot* rows, int column)
{
    if (!rows || rows->rowCount() == 0 || rows->type(0, column) == ValueType::Null)
        return {};
    return std::string(rows->raw(0, column));
}

} // namespace pellmor::data
