// IIf, Nz, IsNull, Switch and Choose: the functions that decide between values
// and so, unlike the others, take NULL as an ordinary argument.
#include "engines/sqlite/jet/JetArgs.h"

#include <sqlite3.h>

namespace pellmor::data::jet::detail {
namespace {

// Jet's True is -1, not 1: queries compare with it.
constexpr int jetTrue = -1;

// SQLite evaluates every argument before the call, so IIf(x = 0, 0, 1 / x)
// evaluates 1 / x also for x = 0; SQLite gives NULL there rather than failing.
void iif(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto condition = truthOf(argv[0]);
    if (!condition)
        return sqlite3_result_null(context);
    sqlite3_result_value(context, *condition ? argv[1] : argv[2]);
}

// Nz(x) gives "" for NULL, as Jet does in a query (in code it gives Empty).
void nz(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(context, argv[0]);
    if (argc == 2)
        return sqlite3_result_value(context, argv[1]);
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
}

void isNullFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, isNull(argv[0]) ? jetTrue : 0);
}

// Switch(c1, v1, c2, v2, …): a NULL condition counts as false.
void switchFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc == 0 || argc % 2 != 0)
        return sqlite3_result_error(context, "Switch needs pairs of a condition and a value", -1);
    for (int i = 0; i < argc; i += 2) {
        const auto condition = truthOf(argv[i]);
        if (!condition)
            return sqlite3_result_null(context);
        if (*condition)
            return sqlite3_result_value(context, argv[i + 1]);
    }
    sqlite3_result_null(context);
}

// Choose(2.6, "a", "b", "c") rounds the index as Jet does and gives "c".
void choose(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 2)
        return sqlite3_result_error(context, "Choose needs an index and at least one value", -1);
    const auto index = wholeOf(argv[0]);
    if (!index || *index < 1 || *index > argc - 1)
        return sqlite3_result_null(context);
    sqlite3_result_value(context, argv[*index]);
}

} // namespace

void registerLogicFunctions(sqlite3* db)
{
    defineScalar(db, "IIf", 3, iif, Purity::Deterministic);
    defineScalar(db, "Nz", 1, nz, Purity::Deterministic);
    defineScalar(db, "Nz", 2, nz, Purity::Deterministic);
    defineScalar(db, "IsNull", 1, isNullFunction, Purity::Deterministic);
    defineScalar(db, "Switch", -1, switchFunction, Purity::Deterministic);
    defineScalar(db, "Choose", -1, choose, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
