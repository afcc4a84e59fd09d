// The SQL reader on its own: linked with pellmor_jetsql alone, without an
// engine or Qt, it reads a crosstab, prints it back and reads that again,
// and refuses a broken text at its place.
#include "jetsql/JetFunctionNames.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlPrinter.h"
#include "jetsql/SqlTarget.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace pellmor::jetsql;

namespace {

int failures = 0;

void expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    const std::string crosstab = "TRANSFORM Nz(Count(*), 0) SELECT [eabl 2023].ANLAGE FROM [eabl 2023] "
                                 "WHERE ADAT >= #1/15/2024# GROUP BY [eabl 2023].ANLAGE PIVOT Year(ADAT)";
    const std::string printed = printSql(parseSql(crosstab));
    expect(printSql(parseSql(printed)) == printed, "a printed crosstab reads back the same");
    expect(printed.find("PIVOT") != std::string::npos, "the crosstab keeps its PIVOT");

    try {
        parseSql("SELECT ANLAGE FROM WHERE");
        expect(false, "a statement without a table is refused");
    } catch (const SqlSyntaxError& error) {
        expect(error.line() == 1 && error.column() > 1, "the refusal names its place");
    }

    expect(isoDateLiteral("3/15/2024", {}) == "'2024-03-15'", "#3/15/2024# is March 15th");
    expect(castKind("Currency") == CastKind::Decimal, "Currency is a decimal");
    const auto names = jetFunctionNames();
    expect(std::find(names.begin(), names.end(), "DateDiff") != names.end(), "DateDiff is in the catalogue");

    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
