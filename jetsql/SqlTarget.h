// What the translation of Jet SQL writes differently for each engine: names,
// date literals, the collation that ignores case, the names of Jet's
// functions, the types of a CAST and where NULLs sort. Everything else is
// SQL both engines read alike.
#pragma once

#include "jetsql/SqlTree.h"

#include <functional>
#include <string>
#include <string_view>

namespace pellmor::jetsql {

// What the translation knows a value to be where Jet converts between text
// and numbers (&, +, CStr): Unknown leaves the choice to the engine at run
// time, by the value's own type.
enum class ValueKind { Unknown, Null, Number, Text, Date };

// What a table declares a column to hold (a number, text, a date; Unknown
// for any other type and for a table or column that is unknown), by the
// names a query writes; the engine of one database answers it.
using DeclaredKindLookup = std::function<ValueKind(const std::string& table, const std::string& column)>;

class SqlTarget {
public:
    virtual ~SqlTarget() = default;
    // A table, column or correlation name as the engine finds it.
    virtual std::string name(std::string_view written) const = 0;
    // A table or saved query named in FROM as the engine is to find it:
    // by name, or in a schema the caller chose.
    virtual std::string table(std::string_view written) const { return name(written); }
    // The name a result column shows, exactly as the query wrote it.
    virtual std::string label(std::string_view written) const = 0;
    // Whether a column selected without AS needs its written name as a label
    // (an engine that folds names would show "anlage" for ANLAGE).
    virtual bool labelsColumns() const = 0;
    // #3/15/2024# as the engine's date; throws SqlSyntaxError for no date.
    virtual std::string date(std::string_view written, Position at) const = 0;
    // Appended to a comparison that must ignore case as Jet does.
    virtual std::string_view ignoringCase() const = 0;
    // A value (a primary, or in parentheses) as the text that GROUP BY,
    // ORDER BY, DISTINCT, UNION, Min and Max compare without regard to case;
    // it ends with ignoringCase().
    virtual std::string textIgnoringCase(const std::string& value) const = 0;
    // Such text as an argument of a function or of LIKE, which an engine
    // may not run under a collation that ignores case.
    virtual std::string textAsArgument(const std::string& caseless) const { return caseless; }
    // Whether that collation may stand on a value of any type, numbers
    // keeping their order under it, so that a value whose kind the
    // translation cannot tell goes under it too.
    virtual bool ignoringCaseTakesAnyValue() const = 0;
    // x LIKE pattern as Jet matches it (LikePattern.h), ignoring case in
    // every alphabet, no escape character. `plain` says that the pattern is
    // written and has no [, so that % and _ are all it asks of the engine.
    virtual std::string like(const std::string& value, const std::string& pattern, bool negated,
                             bool plain) const = 0;
    // The name a call of the function written so is sent under.
    virtual std::string functionName(std::string_view written) const = 0;
    // The engine's type for a Jet type name in CAST (Long, Double, Text).
    virtual std::string castType(const std::string& jetType) const = 0;
    // Appended to an ORDER BY key so that NULLs come first ascending and last
    // descending, as in Jet.
    virtual std::string_view nullsOrder(SortOrder order) const = 0;
    // Whether WHERE, AND, NOT and their like take only truth values, so that
    // a number standing there must be compared with 0.
    virtual bool conditionsAreTruthValues() const = 0;
    // A truth value (a comparison, a test) where a value is asked for, as
    // Jet's number: -1 for true, 0 for false, NULL for unknown.
    virtual std::string truthAsNumber(const std::string& truth) const = 0;
    // An ORDER BY key that sorts text without regard to case, and numbers
    // and dates by their value.
    virtual std::string sortKeyIgnoringCase(const std::string& value) const = 0;
    // The distinct values of the column v of the query values, one for all
    // that differ in case only, as text, sorted by sortKeyIgnoringCase with
    // NULL first.
    virtual std::string distinctIgnoringCase(const std::string& values) const = 0;
    // Whether text compared with a column the table declares as a number
    // must be written as the number it reads as (textAsNumber). An engine
    // that reads such text as a number by itself need not.
    virtual bool comparesCodesAsNumbers() const { return false; }
    // The text as the number it writes ('007' as 7), NULL when it writes
    // none, for a comparison with a column declared as a number.
    virtual std::string textAsNumber(const std::string& text) const { return text; }
    // What the table declares the column to hold; Unknown when the table or
    // the column is unknown, or the engine was not asked.
    virtual ValueKind declaredKind(const std::string& table, const std::string& column) const
    {
        (void)table;
        (void)column;
        return ValueKind::Unknown;
    }
    // Jet's text of a value that is not known to be text: a whole number
    // without a fraction (100, not 100.0), any other with at most 15
    // significant digits (0.3 for 0.1 + 0.2, 1E+16 for large ones) and the
    // locale's decimal separator, a date in the short date format.
    virtual std::string asText(const std::string& value, ValueKind kind) const = 0;
    // Jet's a + b where the translation cannot tell numbers from text: two
    // numbers add, two texts join, a number and a text that reads as a
    // number add, and a number beside any other text fails the statement
    // (Jet's "Type mismatch"); NULL on either side gives NULL.
    virtual std::string plus(const std::string& left, const std::string& right) const = 0;
};

// What a Jet type named in CAST holds, for each target to name its own type.
enum class CastKind { Text, Integer, Real, Decimal, Other };
CastKind castKind(const std::string& jetType);

// Jet's #3/15/2024# (always month first) and #2024-03-15 14:05# as a quoted
// ISO literal: '2024-03-15', '2024-03-15 14:05:00'. Throws SqlSyntaxError at
// `at` for a date that is none.
std::string isoDateLiteral(std::string_view written, Position at);

} // namespace pellmor::jetsql
