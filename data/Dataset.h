// A dataset: a query text, and once opened a static snapshot of its result
// with a cursor. It announces opening, closing and every move, which is what
// grids and field links bound to it follow.
#pragma once

#include "engines/Snapshot.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace pellmor::data {

class Connection;
class RowInserter;

class Dataset : public QObject {
    Q_OBJECT

public:
    Dataset(Connection& connection, QString name, std::string storedCommandText, QObject* parent = nullptr);
    ~Dataset() override;

    Connection& connection() const { return connection_; }
    void setCommandText(std::string text);
    const std::string& commandText() const { return commandText_; }
    // Keeps at most this many rows of a result when opened (all when
    // negative); the record count still counts every row.
    void setRowLimit(int limit) { rowLimit_ = limit; }
    // The filter flag: set to false before every open; no filter is ever set.
    void setFiltered(bool filtered) { filtered_ = filtered; }
    bool filtered() const { return filtered_; }

    // Runs the command text and keeps its whole result; the cursor stands on
    // the first row. Past the last row the dataset is at its end but the last
    // row stays the current one, as bound controls show it. A statement without a row set is carried out and then
    // reported as NoRowSetError, the dataset staying closed. Throws DbError.
    void open();
    // Harmless when closed.
    void close();
    void setActive(bool active);
    bool isActive() const { return snapshot_ != nullptr; }

    // The exact number of rows of the result. Throws DbError when closed.
    int recordCount() const;
    void first();
    // Moves to the next row; from the last row to the end. Throws DbError when closed.
    void next();
    // Moved past the last row, or no row at all. True while closed.
    bool eof() const;
    // Moves the cursor to a row of the snapshot (a click in a grid).
    void moveTo(int row);
    // The current row, or -1 when closed or empty.
    int currentRow() const;

    // The text form of a field of the current row. Throws DbError when closed,
    // empty, or when the result has no such column.
    std::string fieldText(std::string_view name) const;
    std::vector<std::string> fieldNames() const;
    const Snapshot* snapshot() const { return snapshot_.get(); }
    // The snapshot itself, which stays valid for its holder after the dataset closes.
    std::shared_ptr<const Snapshot> sharedSnapshot() const { return snapshot_; }

    // Append, set and post insert one row into the table the command text reads
    // ("SELECT ANLAGE FROM TMP1"); the row is in the table at once and becomes
    // the current row. Each throws DbError.
    void append();
    void setFieldText(std::string_view name, std::string text);
    void post();
    // Drops a pending appended row without writing it.
    void cancel();
    // Adds one row per value, the value in the named field and empty text in
    // any other, in one statement: all rows go in or none (throws DbError).
    // The last of them becomes the current row.
    void postRows(std::string_view field, const std::vector<std::string_view>& values);

signals:
    void activeChanged(bool active);
    void currentRowChanged(int row);
    // Rows were added at the end by a post.
    void rowsAppended(int first, int last);

private:
    void requireOpen() const;
    void setCursor(int row);
    void prepareInserter();

    Connection& connection_;
    std::string commandText_;
    bool filtered_ = false;
    int rowLimit_ = -1;
    std::shared_ptr<Snapshot> snapshot_;
    int cursor_ = 0;
    bool atEnd_ = false;
    bool appending_ = false;
    std::vector<std::string> pending_;
    std::string insertTable_;
    std::vector<std::string> insertColumns_;
    std::unique_ptr<RowInserter> inserter_;
};

// For "SELECT a, b FROM t" gives t and {a, b}; false for any other text.
bool parseSimpleSelect(std::string_view sql, std::string& table, std::vector<std::string>& columns);

} // namespace pellmor::data
