// The type of a CSV column, learnt from every one of its values in the whole
// file, and its values turned into the form that type names. A column is
//   Integer  when every value is a sign and digits that fit 64 bits, without a
//            leading zero ("0" and "-5" are fine, "007" is a code: Text);
//   Decimal  when every value is such a number and some have a decimal point,
//            all of them "." or all ","; the digits stay exact ("1234,50" →
//            "1234.50"), never passing through a double;
//   Date     when every value is a day, "15.03.2024" or "2024-03-15" (→ "2024-03-15");
//   DateTime when every value is a day, some with a time "15.03.2024 06:30",
//            "2024-03-15 06:30:15" or "2024-03-15T06:30:15" (→ "2024-03-15 06:30:00"),
//            a day alone being midnight, as the program's own download writes it;
//   Text     otherwise, and when the column holds no value at all.
// Values are taken as written: " 42" with its blank is text.
#pragma once

#include "tools/import/CsvDialect.h"
#include "tools/import/ImportSource.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pellmor::importing {

class CsvColumnType {
public:
    // One value of the column. An empty one says nothing about the type.
    void observe(std::string_view value);
    // The column as its values allow it; a Text column's length is its
    // longest value in characters of the file's encoding.
    ImportColumn column(std::string name, CsvEncoding encoding) const;

private:
    bool seen_ = false;
    bool integer_ = true;
    bool decimal_ = true;
    bool date_ = true;
    bool dateTime_ = true;
    char point_ = 0; // the decimal point seen so far, 0 before the first
    std::size_t integerDigits_ = 0;
    std::size_t fractionDigits_ = 0;
    std::size_t longestBytes_ = 0;
    std::size_t longestCharacters_ = 0; // when the bytes are UTF-8
};

// Set out to the value in the form of the type and return true, or return
// false when the value is not of that type. A Date value is a day alone; a
// DateTime value may be a day alone (midnight).
bool csvIntegerValue(std::string_view value, std::string& out);
bool csvDecimalValue(std::string_view value, std::string& out);
bool csvDateValue(std::string_view value, std::string& out);
bool csvDateTimeValue(std::string_view value, std::string& out);

} // namespace pellmor::importing
