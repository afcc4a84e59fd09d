/*
 * Dataset runs its command text on the connection's engine and keeps the whole result as a
 * Snapshot with a cursor, an end flag and Qt signals for every change of state or row. Navigation,
 * field reads and appends all need an open dataset and throw DbError otherwise. Appending works
 * only for a command text that parseSimpleSelect accepts: the parsed table and columns give a
 * RowInserter, made once per open, and each row written to the table is then added to the snapshot
 * as text too. A row is added by append, setFieldText and post (or cancel), or many at once by
 * postRows.
 */
#include "data/Dataset.h"
#include "data/StatementRun.h"

#include "data/Connection.h"
#include "engines/DbError.h"

#include <cctype>
#include <strings.h>

namespace pellmor::data {
namespace {

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// Matches a whole word without regard to case, so "SELECTED" does not match "SELECT". Leading
// blanks are dropped even when the match fails.
bool takeWord(std::string_view& text, std::string_view word)
{
    text = skipBlanks(text);
    if (text.size() < word.size() || strncasecmp(text.data(), word.data(), word.size()) != 0)
        return false;
    if (text.size() > word.size() && (std::isalnum(static_cast<unsigned char>(text[word.size()])) || text[word.size()] == '_'))
        return false;
    text.remove_prefix(word.size());
    return true;
}

// Only letters, digits and underscores count, so "*", bracketed and quoted names are not
// identifiers.
bool takeIdentifier(std::string_view& text, std::string& out)
{
    text = skipBlanks(text);
    std::size_t n = 0;
    while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_'))
        ++n;
    if (n == 0)
        return false;
    out.assign(text.substr(0, n));
    text.remove_prefix(n);
    return true;
}

} // namespace

// "SELECT ANLAGE, X FROM TMP1;" gives TMP1 and {ANLAGE, X}; one trailing semicolon and blanks are
// allowed, and anything more, such as a WHERE, gives false.
bool parseSimpleSelect(std::string_view sql, std::string& table, std::vector<std::string>& columns)
{
    columns.clear();
    if (!takeWord(sql, "SELECT"))
        return false;
    do {
        std::string column;
        if (!takeIdentifier(sql, column))
            return false;
        columns.push_back(column);
        sql = skipBlanks(sql);
    } while (!sql.empty() && sql.front() == ',' && (sql.remove_prefix(1), true));
    if (!takeWord(sql, "FROM") || !takeIdentifier(sql, table))
        return false;
    sql = skipBlanks(sql);
    if (!sql.empty() && sql.front() == ';')
        sql = skipBlanks(sql.substr(1));
    return sql.empty();
}

Dataset::Dataset(Connection& connection, QString name, std::string storedCommandText, QObject* parent)
    : QObject(parent), connection_(connection), commandText_(std::move(storedCommandText))
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setCommandText(std::string text)
{
    if (isActive())
        throw DbError(ErrorKind::Other, 0, "The query text cannot change while the dataset is open.", text);
    commandText_ = std::move(text);
}

void Dataset::open()
{
    if (isActive())
        return;
    std::unique_ptr<Snapshot> result = runJetStatement(connection_.engine(), commandText_, rowLimit_);
    // A null result is a statement without a row set; snapshot_ stays empty, so the dataset stays
    // closed.
    if (!result)
        throw NoRowSetError(commandText_);
    snapshot_ = std::move(result);
    // An empty result starts with no current row (-1) and at its end.
    cursor_ = snapshot_->rowCount() > 0 ? 0 : -1;
    atEnd_ = snapshot_->rowCount() == 0;
    appending_ = false;
    emit activeChanged(true);
    emit currentRowChanged(currentRow());
}

void Dataset::close()
{
    if (!isActive())
        return;
    snapshot_.reset();
    inserter_.reset();
    appending_ = false;
    cursor_ = -1;
    atEnd_ = true;
    emit activeChanged(false);
    emit currentRowChanged(-1);
}

void Dataset::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void Dataset::requireOpen() const
{
    if (!isActive())
        throw DbError(ErrorKind::Other, 0, "The dataset " + objectName().toStdString() + " is closed.",
                      commandText_);
}

int Dataset::recordCount() const
{
    requireOpen();
    // totalRows rather than rowCount, so a row limit that cut the snapshot short does not change
    // the count.
    return snapshot_->totalRows();
}

void Dataset::setCursor(int row)
{
    // Signals only an actual move, so listeners are not called twice for the same row.
    if (row == cursor_)
        return;
    cursor_ = row;
    emit currentRowChanged(currentRow());
}

void Dataset::first()
{
    requireOpen();
    atEnd_ = snapshot_->rowCount() == 0;
    setCursor(atEnd_ ? -1 : 0);
}

void Dataset::next()
{
    requireOpen();
    // At the last row the cursor stays and only the end flag is set, so no signal goes out.
    if (cursor_ + 1 < snapshot_->rowCount())
        setCursor(cursor_ + 1);
    else
        atEnd_ = true;
}

bool Dataset::eof() const { return !isActive() || atEnd_; }

void Dataset::moveTo(int row)
{
    requireOpen();
    if (row < 0 || row >= snapshot_->rowCount())
        throw DbError(ErrorKind::Other, 0, "There is no row " + std::to_string(row + 1) + ".", commandText_);
    atEnd_ = false;
    setCursor(row);
}

int Dataset::currentRow() const { return isActive() ? cursor_ : -1; }

std::string Dataset::fieldText(std::string_view name) const
{
    requireOpen();
    const int column = snapshot_->columnIndex(name);
    if (column < 0)
        throw DbError(ErrorKind::Other, 0, "The result has no field " + std::string(name) + ".", commandText_);
    // While a row is being appended, fields are read from the pending row, not from the cursor's
    // row.
    if (appending_)
        return pending_[column];
    if (cursor_ < 0)
        throw DbError(ErrorKind::Other, 0, "The dataset has no rows.", commandText_);
    return snapshot_->text(cursor_, column);
}

std::vector<std::string> Dataset::fieldNames() const
{
    std::vector<std::string> names;
    if (snapshot_)
        for (const auto& column : snapshot_->columns())
            names.push_back(column.name);
    return names;
}

void Dataset::prepareInserter()
{
    if (inserter_)
        return;
    if (!parseSimpleSelect(commandText_, insertTable_, insertColumns_))
        throw DbError(ErrorKind::Other, 0, "Rows can only be added to a dataset that reads one table.",
                      commandText_);
    // Created at most once per open, since close resets inserter_.
    inserter_ = connection_.engine().prepareInsert(insertTable_, insertColumns_);
}

void Dataset::append()
{
    requireOpen();
    prepareInserter();
    // The pending row holds one empty text per snapshot column, so fields left unset go in as
    // empty text.
    pending_.assign(snapshot_->columnCount(), std::string());
    appending_ = true;
}

void Dataset::setFieldText(std::string_view name, std::string text)
{
    requireOpen();
    if (!appending_)
        throw DbError(ErrorKind::Other, 0, "The dataset is not adding a row.", commandText_);
    const int column = snapshot_->columnIndex(name);
    if (column < 0)
        throw DbError(ErrorKind::Other, 0, "The result has no field " + std::string(name) + ".", commandText_);
    pending_[column] = std::move(text);
}

void Dataset::post()
{
    requireOpen();
    if (!appending_)
        return;
    std::vector<std::string> values;
    for (const std::string& column : insertColumns_)
        values.push_back(pending_[snapshot_->columnIndex(column)]);
    // The flag is cleared before insert, so when insert throws, the pending row is dropped all the
    // same.
    appending_ = false;
    inserter_->insert(values);
    snapshot_->stopDigest();
    // The snapshot gets every pending field in its own column order, while the table got only the
    // command text's columns.
    for (const std::string& value : pending_)
        snapshot_->addValue(ValueType::Text, value);
    snapshot_->endRow();
    const int row = snapshot_->rowCount() - 1;
    emit rowsAppended(row, row);
    atEnd_ = false;
    setCursor(row);
}

void Dataset::cancel() { appending_ = false; }

void Dataset::postRows(std::string_view field, const std::vector<std::string_view>& values)
{
    requireOpen();
    prepareInserter();
    // A pending appended row is dropped even when values is empty.
    appending_ = false;
    if (values.empty())
        return;
    const int column = snapshot_->columnIndex(field);
    if (column < 0)
        throw DbError(ErrorKind::Other, 0, "The result has no field " + std::string(field) + ".", commandText_);
    std::vector<std::string_view> flat;
    flat.reserve(values.size() * insertColumns_.size());
    for (std::string_view value : values)
        for (const std::string& name : insertColumns_)
            flat.push_back(name == field ? value : std::string_view(""));
    inserter_->insertRows(flat, static_cast<int>(values.size()));
    snapshot_->stopDigest();
    const int first = snapshot_->rowCount();
    for (std::string_view value : values) {
        for (int c = 0; c < snapshot_->columnCount(); ++c)
            snapshot_->addValue(ValueType::Text, c == column ? value : std::string_view(""));
        snapshot_->endRow();
    }
    const int last = snapshot_->rowCount() - 1;
    // One signal covers the whole range of added rows.
    emit rowsAppended(first, last);
    atEnd_ = false;
    setCursor(last);
}

} // namespace pellmor::data
