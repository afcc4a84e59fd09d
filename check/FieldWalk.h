// Copies one field of the first n rows of an open dataset into a working
// store, leaving the cursor where a walk with first() and next() would leave
// it: on row n + 1, or at the end on the last row when n covers the result.
// The values are read straight from the snapshot and the cursor moves once,
// so the controls bound to the dataset follow one move, not a million.
#pragma once

#include <string_view>

namespace pellmor::data {
class Dataset;
}

namespace pellmor::check {

class TextSlots;

struct FieldWalk {
    // The field's text changed somewhere between the first and the last row
    // the walk passed, even where the last row shows the first row's text.
    bool changedOnTheWay = false;
    // The field's text on the row the walk stops on differs from the first's.
    bool endsOnOtherText = false;
};

// Slots 1..n receive the field of rows 1..n. When the dataset is closed or
// lacks the field, every pass fails: the slots stay as they are and the
// cursor stays on the first row.
FieldWalk walkFieldIntoSlots(data::Dataset& dataset, std::string_view field, TextSlots& store, int n);

} // namespace pellmor::check
