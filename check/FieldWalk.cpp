/*
 * Fills a TextSlots store from one column of the dataset's snapshot, then moves the cursor once to
 * where a first()/next() copy would stop. Along the way it notes whether the field's text changed.
 */
#include "check/FieldWalk.h"

#include "check/TextSlots.h"
#include "data/Dataset.h"
#include "engines/IgnoredErrors.h"

#include <algorithm>

namespace pellmor::check {

FieldWalk walkFieldIntoSlots(data::Dataset& dataset, std::string_view field, TextSlots& store, int n)
{
    FieldWalk walk;
    if (n <= 0 || !dataset.isActive())
        return walk;
    data::ignoringErrors("first row of " + dataset.objectName().toStdString(), [&] { dataset.first(); });
    const data::Snapshot* snapshot = dataset.snapshot();
    const int column = snapshot->columnIndex(field);
    const int rows = snapshot->rowCount();
    if (column < 0 || rows == 0)
        return walk;

    // With n = 2 on 4 rows, the cursor lands on index 2, the third row. With n = 10 on 4 rows, n
    // becomes 4 and the cursor lands on index 3, the last row, after which next() moves it to the
    // end.
    n = std::min({n, rows, store.capacity()});
    store.reserve(n);
    for (int i = 1; i <= n; ++i)
        store.set(i, snapshot->text(i - 1, column));

    // The walk passes rows 1..stop after the first one.
    const int stop = std::min(n, rows - 1);
    const std::string first = snapshot->text(0, column);
    for (int row = 1; row <= stop && !walk.changedOnTheWay; ++row)
        walk.changedOnTheWay = snapshot->text(row, column) != first;
    walk.endsOnOtherText = snapshot->text(stop, column) != first;
    dataset.moveTo(stop);
    if (n >= rows)
        dataset.next(); // from the last row to the end
    return walk;
}

} // namespace pellmor::check
