// Jet's aggregates that SQLite lacks: First, Last, StDev, StDevP, Var, VarP.
// (Count, Sum, Avg, Min and Max are SQLite's own and behave as Jet's.)
#include "engines/sqlite/jet/JetArgs.h"

#include <sqlite3.h>

#include <cmath>

namespace pellmor::data::jet::detail {
namespace {

// First and Last keep a copy of the value: SQLite's argument values live only
// for the call that passes them. NULL counts as a value, as in Jet: First takes
// the first row's value whatever it is.
struct Kept {
    sqlite3_value* value;
    bool seen;
};

template <bool KeepFirst>
void keepStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, sizeof(Kept)));
    if (!kept)
        return sqlite3_result_error_nomem(context);
    if (KeepFirst && kept->seen)
        return;
    sqlite3_value* copy = sqlite3_value_dup(argv[0]);
    if (!copy)
        return sqlite3_result_error_nomem(context);
    sqlite3_value_free(kept->value);
    kept->value = copy;
    kept->seen = true;
}

// Called once per group, also when a statement is abandoned mid-way, so the
// copy is always freed. A group without rows gives NULL.
void keepFinal(sqlite3_context* context)
{
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(context, 0));
    if (!kept || !kept->seen)
        return sqlite3_result_null(context);
    sqlite3_result_value(context, kept->value);
    sqlite3_value_free(kept->value);
    kept->value = nullptr;
}

// Welford's running mean and sum of squared deviations: summing squares and
// subtracting loses every digit for values like meter readings near 10^6 that
// differ by little. Removing a value (for window frames) runs the step backwards.
struct Spread {
    long long count;
    double mean;
    double squares;
};

Spread* spreadOf(sqlite3_context* context, int size)
{
    return static_cast<Spread*>(sqlite3_aggregate_context(context, size));
}

void spreadStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto x = numberOf(argv[0]);
    if (!x)
        return; // NULL and text that is no number are skipped, as Jet skips NULL
    Spread* s = spreadOf(context, sizeof(Spread));
    if (!s)
        return sqlite3_result_error_nomem(context);
    ++s->count;
    const double delta = *x - s->mean;
    s->mean += delta / static_cast<double>(s->count);
    s->squares += delta * (*x - s->mean);
}

void spreadInverse(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto x = numberOf(argv[0]);
    Spread* s = spreadOf(context, sizeof(Spread));
    if (!x || !s || s->count == 0)
        return;
    if (--s->count == 0) {
        *s = {};
        return;
    }
    const double delta = *x - s->mean;
    s->mean -= delta / static_cast<double>(s->count);
    s->squares -= delta * (*x - s->mean);
}

// Sample statistics need two values, population statistics one; fewer give NULL.
template <bool Sample, bool Root>
void spreadValue(sqlite3_context* context)
{
    const Spread* s = spreadOf(context, 0);
    const long long needed = Sample ? 2 : 1;
    if (!s || s->count < needed)
        return sqlite3_result_null(context);
    const double variance = std::fmax(s->squares, 0.0) / static_cast<double>(Sample ? s->count - 1 : s->count);
    resultNumber(context, Root ? std::sqrt(variance) : variance);
}

void defineSpread(sqlite3* db, const char* name, void (*value)(sqlite3_context*))
{
    checkRegistration(db,
                      sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                     nullptr, spreadStep, value, value, spreadInverse, nullptr),
                      name);
}

void defineKept(sqlite3* db, const char* name, void (*step)(sqlite3_context*, int, sqlite3_value**))
{
    // Not deterministic: the result depends on the order the rows arrive in.
    checkRegistration(db, sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8, nullptr, nullptr, step, keepFinal, nullptr),
                      name);
}

} // namespace

void registerAggregates(sqlite3* db)
{
    defineKept(db, "First", keepStep<true>);
    defineKept(db, "Last", keepStep<false>);
    defineSpread(db, "StDev", spreadValue<true, true>);
    defineSpread(db, "StDevP", spreadValue<false, true>);
    defineSpread(db, "Var", spreadValue<true, false>);
    defineSpread(db, "VarP", spreadValue<false, false>);
}

} // namespace pellmor::data::jet::detail
