/*
 * Registers the Jet functions, collation and LIKE on one connection by calling each group's
 * registration in turn. SQLite keeps the last definition made for a name and argument count, so
 * the order of these calls decides which definition stands if two groups define the same one.
 */
#include "engines/sqlite/jet/JetFunctions.h"

#include "engines/sqlite/jet/JetArgs.h"

namespace pellmor::data::jet {

void registerJetFunctions(sqlite3* db)
{
    detail::registerLogicFunctions(db);
    detail::registerTextFunctions(db);
    detail::registerNumberFunctions(db);
    detail::registerImplicitConversions(db);
    detail::registerDateFunctions(db);
    detail::registerFormatFunction(db);
    detail::registerAggregates(db);
    detail::registerCollation(db);
    detail::registerLike(db);
    detail::registerCharacterFunctions(db);
    detail::registerConversionFunctions(db);
    detail::registerMathFunctions(db);
    detail::registerDayNames(db);
    detail::registerDateConversions(db);
}

} // namespace pellmor::data::jet
