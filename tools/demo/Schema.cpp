/*
 * Builds the demo database's supporting objects through Database::exec: two code-text lookup
 * tables, the statements for a reading table, and the samples and scratch tables taken from
 * eableablg1. createSamples and createScratchTables read eableablg1, so they can run only after
 * that table has been filled.
 */
#include "Schema.h"

#include "Sqlite.h"

namespace pellmor::demo {

void createCodeTexts(Database& db)
{
    // No text for "09": the readings of that type show an empty TEXT40 in every join.
    db.exec(R"SQL(
CREATE TABLE te614 (ABLESART varchar(2) PRIMARY KEY, TEXT40 varchar(40));
INSERT INTO te614 VALUES
  ('01', 'Turnusablesung'),
  ('02', 'Zwischenablesung'),
  ('03', 'Einzugsablesung'),
  ('04', 'Auszugsablesung'),
  ('05', 'Geräteeinbau'),
  ('06', 'Gerätewechsel'),
  ('07', 'Kontrollablesung'),
  ('08', 'Tarifwechsel');
CREATE TABLE te436 (ISTABLART varchar(2) PRIMARY KEY, TEXT40 varchar(40));
INSERT INTO te436 VALUES
  ('01', 'Ablesung durch Ableser'),
  ('02', 'Kundenselbstablesung'),
  ('03', 'Maschinelle Schätzung'),
  ('04', 'Fernablesung'),
  ('05', 'Schätzung durch Sachbearbeiter'),
  ('06', 'Ablesung durch Kundendienst');
)SQL");
}

void createReadingTable(Database& db, const std::string& table)
{
    // The table name goes into the SQL unquoted, so it must be a plain identifier. A duplicate
    // (ANLAGE, ABLBELNR) makes an insert fail on the key.
    db.exec("CREATE TABLE " + table +
            " (ANLAGE varchar(10), SPARTE varchar(2), ABLBELNR varchar(12), ABLESTYP varchar(2),"
            " ABLESART varchar(2), ISTABLART varchar(2), ADAT date, V_ZWSTAND decimal(17,3),"
            " MASSREAD varchar(3), PRIMARY KEY (ANLAGE, ABLBELNR)) WITHOUT ROWID");
}

std::string insertReadingSql(const std::string& table)
{
    // Nine numbered parameters in the order createReadingTable declares the columns: ?1 is ANLAGE
    // and ?9 is MASSREAD.
    return "INSERT INTO " + table + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
}

void indexReadingTable(Database& db, const std::string& table)
{
    // The index is named after its table, for example eableablg1_anlage_ablestyp, so each reading
    // table gets its own.
    db.exec("CREATE INDEX " + table + "_anlage_ablestyp ON " + table + " (ANLAGE, ABLESTYP)");
}

// LIMIT 3 over the ordered DISTINCT list picks the three lowest ANLAGE values.
void createSamples(Database& db)
{
    // The readings of the first three installations, enough for the stored join to show something.
    db.exec(R"SQL(
CREATE VIEW eabl_turnus AS
  SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ABLESART, ISTABLART, ADAT, V_ZWSTAND, MASSREAD
  FROM eableablg1 WHERE ABLESTYP = '01';
CREATE TABLE EABL_EABLG_EANL (ANLAGE varchar(10), SPARTE varchar(2), ABLBELNR varchar(12),
  ABLESTYP varchar(2), ISTABLART varchar(2));
INSERT INTO EABL_EABLG_EANL
  SELECT ANLAGE, SPARTE, ABLBELNR, ABLESTYP, ISTABLART FROM eableablg1
  WHERE ANLAGE IN (SELECT DISTINCT ANLAGE FROM eableablg1 ORDER BY ANLAGE LIMIT 3)
  ORDER BY ANLAGE, ABLBELNR;
)SQL");
}

// TMP1's rowids follow its insert order, which is ANLAGE order, so rowid % 7 = 0 keeps the 7th,
// the 14th and so on. With fewer than seven installations TMP2 stays empty.
void createScratchTables(Database& db)
{
    // The layout the program itself gives its scratch tables: one column, no key.
    db.exec(R"SQL(
CREATE TABLE TMP1 (ANLAGE varchar(20));
INSERT INTO TMP1 SELECT DISTINCT ANLAGE FROM eableablg1 WHERE ABLESTYP = '01' ORDER BY ANLAGE;
CREATE TABLE TMP2 (ANLAGE varchar(20));
INSERT INTO TMP2 SELECT ANLAGE FROM TMP1 WHERE rowid % 7 = 0 ORDER BY rowid;
)SQL");
}

} // namespace pellmor::demo
