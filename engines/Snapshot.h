// A static snapshot of a query result, stored column by column: for every
// block of rows one exactly sized byte buffer per column, one end offset and
// one type byte per value. Values are kept in their raw text form and turned
// into the text the user sees only when read, so a million-row result costs
// its text bytes plus five bytes a value, not a heap object per cell.
// Finished blocks beyond a memory budget go to a temporary file (SpillFile)
// and are read from there in the same packed form, so a result of any size
// takes bounded memory. A block's place is chosen once, when it is finished,
// and never changes: values read from it stay valid while the snapshot lives.
#pragma once

#include "digest/ResultDigest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::data {

enum class ValueType : std::uint8_t { Null, Integer, Real, Text, Blob };

class SpillFile;

class Snapshot {
public:
    struct Column {
        std::string name;
        bool isDate = false; // declared as a date or time: held in ISO form
        // Decimal columns (the server's numeric, SQLite's decimal(p,s)):
        // every digit is shown, in plain notation. Other reals are doubles,
        // shown with at most 15 significant digits.
        bool isExactDecimal = false;
    };

    // Bytes of finished blocks kept in memory; the blocks beyond go to the file.
    static constexpr std::size_t kMemoryBudget = std::size_t(32) << 20;

    explicit Snapshot(std::vector<Column> columns, std::size_t memoryBudget = kMemoryBudget);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const std::vector<Column>& columns() const { return columns_; }
    // Marks a column as holding dates in ISO form, which the engine could not
    // tell (an expression over a date column); only the text form changes.
    void markDateColumn(int column) { columns_[static_cast<std::size_t>(column)].isDate = true; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount() const { return rows_; }
    // The rows of the result, also those beyond a limit on the rows kept.
    int totalRows() const { return rows_ + skipped_; }
    // Index of the column with that name (compared without regard to case), or -1.
    int columnIndex(std::string_view name) const;

    ValueType type(int row, int column) const;
    std::string_view raw(int row, int column) const;
    // The text form of a value (null as empty text, dates in the short date
    // format, reals with the locale's decimal separator).
    std::string text(int row, int column) const;
    // The same text appended to out, for writers of many values.
    void appendText(std::string& out, int row, int column) const;

    // Building: values of one row are added column by column, then the row ends.
    void addValue(ValueType type, std::string_view raw);
    void endRow();
    // The rows from here on are the program's own, written to a table and
    // appended to what was read: the rows are no longer a query's result,
    // and no digest of them is taken (nor hashed in vain).
    void stopDigest() { digesting_ = false; }
    // A row of the result that lies beyond the limit and is only counted.
    void skipRow() { ++skipped_; }
    // Rows beyond the limit that the engine only counted.
    void skipRows(int count) { skipped_ += count; }
    // Releases the spare room of the block being filled once all rows are in.
    void finish();

    // Bytes held in memory by the snapshot's values, offsets and type bytes.
    std::size_t memoryBytes() const;
    // Bytes of blocks written to the temporary file.
    std::uint64_t spilledBytes() const;

    // The SHA-256 of the rows kept whatever their order (RowSetDigest),
    // taken block by block as the rows came in.
    std::string digest() const;
    // The SHA-256 of the rows kept in their order (ResultDigest), the digest
    // the trail kept before it took the rows as a set; read anew.
    std::string digestInOrder() const;

private:
    static constexpr int kBlockRows = 4096;
    struct BlockView;
    struct Filling;
    struct ColumnBlocks;

    BlockView block(int row, int column) const;
    // Packs the block being filled of every column and puts it in its place.
    void finishBlocks();
    void finishBlock(ColumnBlocks& column);
    // The rows from first to end, all in one block, for the digest.
    ResultDigest::RowSource rowsFrom(int first, int end) const;

    std::vector<Column> columns_;
    std::vector<std::unique_ptr<ColumnBlocks>> data_;
    const std::size_t memoryBudget_;
    std::size_t finishedInMemory_ = 0;
    std::unique_ptr<SpillFile> spill_; // made when the first block goes there
    // After the blocks, so that its hashing thread stops before they go.
    mutable ResultDigest digest_;
    bool digesting_;
    mutable int digestedRows_ = 0;
    int rows_ = 0;
    int skipped_ = 0;
    int nextColumn_ = 0;
};

// The raw text of a column of the first row; empty when there is no result,
// no row, or NULL there.
std::string firstRowText(const Snapshot* rows, int column = 0);

} // namespace pellmor::data
