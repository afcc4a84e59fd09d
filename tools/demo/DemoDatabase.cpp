#include "DemoDatabase.h"

#include "FilePlacement.h"
#include "Schema.h"
#include "Sqlite.h"

#include <charconv>
#include <stdexcept>

namespace pellmor::demo {
namespace {

std::string_view digits(char* buffer, std::size_t size, std::uint64_t number)
{
    const auto end = std::to_chars(buffer, buffer + size, number).ptr;
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

TableStats fillReadings(Database& db, const std::string& table, const TableShape& shape)
{
    createReadingTable(db, table);
    Statement insert(db, insertReadingSql(table));
    ReadingGenerator generator(shape);
    Reading r;
    char installation[24];
    char document[24];
    while (generator.next(r)) {
        const std::string date = isoDate(r.day);
        insert.bindText(1, digits(installation, sizeof installation, r.installation));
        insert.bindText(2, r.division);
        insert.bindText(3, digits(document, sizeof document, r.document));
        insert.bindText(4, r.type);
        insert.bindText(5, r.planned);
        insert.bindText(6, r.actual);
        insert.bindText(7, date);
        // A column declared decimal keeps a whole number as an integer; the rest stay REAL.
        insert.bindDouble(8, static_cast<double>(r.thousandths) / 1000.0);
        insert.bindText(9, r.unit);
        insert.execute();
    }
    indexReadingTable(db, table);
    return generator.stats();
}

} // namespace

DemoSummary writeDemoDatabase(const std::filesystem::path& target, const DemoOptions& options, bool replace)
{
    if (!replace && std::filesystem::exists(target))
        throw std::runtime_error(target.string() + " exists; --force replaces it");

    // The database is closed before the temporary file is removed on failure.
    TemporaryFile temporary(target);
    DemoSummary summary;
    {
        Database db(temporary.path());
        // A new file needs no durability until it is complete, and the
        // journal of a file that grows from nothing stays small in memory.
        db.exec("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536");
        Transaction transaction(db);
        createCodeTexts(db);
        // Installations and document numbers of the two tables lie in different
        // ranges, so the second table holds other installations.
        summary.first = fillReadings(db, "eableablg1",
                                     {options.seed, options.readings, 4'000'000'000, 100'000'000'000});
        summary.second = fillReadings(db, "eableablg2",
                                      {options.seed ^ 0x5DEECE66DULL, (options.readings + 3) / 4,
                                       6'000'000'000, 300'000'000'000});
        createSamples(db);
        if (options.scratch)
            createScratchTables(db);
        transaction.commit();
        db.close();
    }
    if (!temporary.moveTo(target, replace))
        throw std::runtime_error(target.string() + " appeared while the database was written; it was left as it is");
    return summary;
}

} // namespace pellmor::demo
