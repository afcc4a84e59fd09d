#include "engines/Snapshot.h"

#include "digest/TrailSwitch.h"
#include "engines/DbError.h"
#include "engines/SpillFile.h"
#include "engines/ValueText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>
#include <sys/uio.h>
#include <system_error>

namespace pellmor::data {
namespace {

// A temporary file that fails (a full disk) fails the step that reads the
// result, with the file's reason.
template <typename Work>
auto asErrorOfTheStep(Work work)
{
    try {
        return work();
    } catch (const std::system_error& error) {
        throw DbError(ErrorKind::InputOutput, error.code().value(), error.what());
    }
}

} // namespace

// A finished block is one buffer, ends[n] then types[n] then the bytes of
// its values, in memory or in the temporary file alike; the block being
// filled has the same three parts side by side. Reading a value is the same
// code for all of them.
struct Snapshot::BlockView {
    const char* ends;
    const ValueType* types;
    const char* bytes;

    std::uint32_t end(int i) const
    {
        std::uint32_t value;
        std::memcpy(&value, ends + std::size_t(i) * sizeof value, sizeof value);
        return value;
    }

    std::string_view value(int i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : end(i - 1);
        return {bytes + begin, end(i) - begin};
    }

    static BlockView packed(const char* data, std::uint32_t count)
    {
        return {data, reinterpret_cast<const ValueType*>(data + std::size_t(count) * sizeof(std::uint32_t)),
                data + std::size_t(count) * (sizeof(std::uint32_t) + sizeof(ValueType))};
    }
};

// The block of one column being filled. Its byte buffer grows as needed and
// is kept for the next block, so filling allocates only now and then.
struct Snapshot::Filling {
    std::unique_ptr<char[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint32_t ends[kBlockRows];
    ValueType types[kBlockRows];

    BlockView view() const { return {reinterpret_cast<const char*>(ends), types, bytes.get()}; }

    // The parts of the packed form in their order (BlockView::packed reads
    // it): the ends, the types, the values' bytes if there are any.
    int packedPieces(iovec (&pieces)[3])
    {
        pieces[0] = {ends, std::size_t(count) * sizeof(std::uint32_t)};
        pieces[1] = {types, std::size_t(count) * sizeof(ValueType)};
        pieces[2] = {bytes.get(), size};
        return size ? 3 : 2;
    }

    void append(ValueType type, std::string_view raw)
    {
        if (raw.size() > std::numeric_limits<std::uint32_t>::max() - size)
            throw DbError(ErrorKind::Other, 0, "A block of the result is larger than 4 GB.");
        const auto needed = static_cast<std::uint32_t>(size + raw.size());
        if (needed > capacity)
            grow(needed);
        if (!raw.empty())
            std::memcpy(bytes.get() + size, raw.data(), raw.size());
        size = needed;
        ends[count] = size;
        types[count] = type;
        ++count;
    }

    void grow(std::uint32_t needed)
    {
        std::uint64_t next = capacity == 0 ? 1024 : std::uint64_t(capacity) * 2;
        while (next < needed)
            next *= 2;
        if (next > std::numeric_limits<std::uint32_t>::max())
            next = std::numeric_limits<std::uint32_t>::max();
        std::unique_ptr<char[]> fresh(new char[next]);
        if (size)
            std::memcpy(fresh.get(), bytes.get(), size);
        bytes = std::move(fresh);
        capacity = static_cast<std::uint32_t>(next);
    }

    void shrink()
    {
        if (capacity == size)
            return;
        std::unique_ptr<char[]> exact(size ? new char[size] : nullptr);
        if (size)
            std::memcpy(exact.get(), bytes.get(), size);
        bytes = std::move(exact);
        capacity = size;
    }

    // The spare room of an unusually large block is not kept for the next.
    void restart()
    {
        count = 0;
        size = 0;
        if (capacity > kKeptCapacity) {
            bytes.reset();
            capacity = 0;
        }
    }

    static constexpr std::uint32_t kKeptCapacity = 1u << 20;
};

struct Snapshot::ColumnBlocks {
    struct Finished {
        const char* data;
        std::uint32_t count;
        int chunk; // of the temporary file, or -1 in memory
    };
    std::vector<Finished> finished;
    std::vector<std::unique_ptr<char[]>> inMemory;
    Filling filling;

    // A finished block or, past them, the one being filled.
    BlockView view(std::size_t index) const
    {
        if (index == finished.size())
            return filling.view();
        return BlockView::packed(finished[index].data, finished[index].count);
    }
};

Snapshot::Snapshot(std::vector<Column> columns, std::size_t memoryBudget)
    : columns_(std::move(columns))
    , memoryBudget_(memoryBudget)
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

Snapshot::BlockView Snapshot::block(int row, int column) const
{
    const ColumnBlocks& blocks = *data_[static_cast<std::size_t>(column)];
    const auto index = static_cast<std::size_t>(row / kBlockRows);
    if (index < blocks.finished.size() && blocks.finished[index].chunk >= 0)
        spill_->touch(blocks.finished[index].chunk);
    return blocks.view(index);
}

ValueType Snapshot::type(int row, int column) const
{
    return block(row, column).types[row % kBlockRows];
}

std::string_view Snapshot::raw(int row, int column) const
{
    return block(row, column).value(row % kBlockRows);
}

std::string Snapshot::text(int row, int column) const
{
    std::string out;
    appendText(out, row, column);
    return out;
}

void Snapshot::appendText(std::string& out, int row, int column) const
{
    const BlockView values = block(row, column);
    const std::string_view value = values.value(row % kBlockRows);
    switch (values.types[row % kBlockRows]) {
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
    data_[static_cast<std::size_t>(nextColumn_)]->filling.append(type, raw);
    ++nextColumn_;
}

void Snapshot::endRow()
{
    nextColumn_ = 0;
    ++rows_;
    if (rows_ % kBlockRows == 0) {
        // The blocks of these rows are finished and never change nor move
        // again: the hashing thread reads them from here on.
        finishBlocks();
        if (digesting_) {
            digest_.addRowsInBackground(rowsFrom(digestedRows_, rows_));
            digestedRows_ = rows_;
        }
    }
}

void Snapshot::finishBlocks()
{
    for (auto& column : data_)
        finishBlock(*column);
}

void Snapshot::finishBlock(ColumnBlocks& column)
{
    Filling& filling = column.filling;
    if (filling.count == 0)
        return;
    iovec pieces[3];
    const int count = filling.packedPieces(pieces);
    std::size_t size = 0;
    for (int i = 0; i < count; ++i)
        size += pieces[i].iov_len;
    if (finishedInMemory_ + size <= memoryBudget_) {
        std::unique_ptr<char[]> packed(new char[size]);
        char* at = packed.get();
        for (int i = 0; i < count; ++i) {
            std::memcpy(at, pieces[i].iov_base, pieces[i].iov_len);
            at += pieces[i].iov_len;
        }
        column.finished.push_back({packed.get(), filling.count, -1});
        column.inMemory.push_back(std::move(packed));
        finishedInMemory_ += size;
    } else {
        const SpillFile::Place place = asErrorOfTheStep([&] {
            if (!spill_)
                spill_ = std::make_unique<SpillFile>();
            return spill_->append(pieces, count);
        });
        column.finished.push_back({place.data, filling.count, place.chunk});
    }
    filling.restart();
}

ResultDigest::RowSource Snapshot::rowsFrom(int first, int end) const
{
    // Views of the blocks themselves, not the lists holding them: those grow
    // while the rows are read.
    std::vector<BlockView> blocks;
    std::vector<int> chunks;
    for (int column = 0; column < columnCount(); ++column) {
        const ColumnBlocks& all = *data_[static_cast<std::size_t>(column)];
        const auto index = static_cast<std::size_t>(first / kBlockRows);
        blocks.push_back(all.view(index));
        const int chunk = index < all.finished.size() ? all.finished[index].chunk : -1;
        if (chunk >= 0 && (chunks.empty() || chunks.back() != chunk))
            chunks.push_back(chunk);
    }
    return [blocks = std::move(blocks), chunks = std::move(chunks), spill = spill_.get(), first = first % kBlockRows,
            count = end - first](CanonicalRows& rows) {
        for (int chunk : chunks)
            spill->touch(chunk);
        for (int i = first; i < first + count; ++i) {
            for (const BlockView& block : blocks) {
                if (block.types[i] == ValueType::Null)
                    rows.null();
                else
                    rows.value(block.value(i));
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
    return asErrorOfTheStep([this] { return digest_.hex(); });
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
    // The last block stays the one being filled: a dataset may still append
    // the rows it writes to its table.
    for (auto& column : data_)
        column->filling.shrink();
    // The digest is taken on the hashing thread while the step goes on
    // with the rows. The last rows are encoded here: rows posted later may
    // still grow their block, which the hashing thread must not read then.
    if (digesting_) {
        if (digestedRows_ < rows_) {
            digest_.addRowsHere(rowsFrom(digestedRows_, rows_));
            digestedRows_ = rows_;
        }
        digest_.sealInBackground();
    }
}

std::size_t Snapshot::memoryBytes() const
{
    std::size_t total = finishedInMemory_;
    for (const auto& column : data_)
        total += sizeof(ColumnBlocks) + column->filling.capacity
                 + column->finished.capacity() * sizeof(ColumnBlocks::Finished)
                 + column->inMemory.capacity() * sizeof(std::unique_ptr<char[]>);
    return total;
}

std::uint64_t Snapshot::spilledBytes() const
{
    return spill_ ? spill_->bytesWritten() : 0;
}

std::string firstRowText(const Snapshot* rows, int column)
{
    if (!rows || rows->rowCount() == 0 || rows->type(0, column) == ValueType::Null)
        return {};
    return std::string(rows->raw(0, column));
}

} // namespace pellmor::data
