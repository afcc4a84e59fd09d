// The tables and views of the demo database besides the readings themselves:
// the code texts, the layout of a reading table, the samples the program's
// stored queries expect, and the scratch tables for download benchmarks.
#pragma once

#include <string>

namespace pellmor::demo {

class Database;

// te614 (meter-reading types) and te436 (actual meter-reading categories) with their German texts.
void createCodeTexts(Database& db);

// An empty reading table, keyed by (ANLAGE, ABLBELNR) and stored WITHOUT ROWID.
void createReadingTable(Database& db, const std::string& table);
// The insert that fills it, values in column order.
std::string insertReadingSql(const std::string& table);
// The index by installation and type; built after the rows, which is faster.
void indexReadingTable(Database& db, const std::string& table);

// The view eabl_turnus over the periodic readings of eableablg1, and the small
// upper-case table EABL_EABLG_EANL that the program's stored join reads.
void createSamples(Database& db);

// TMP1: the installations of eableablg1 with a periodic reading; TMP2: every 7th of them.
void createScratchTables(Database& db);

} // namespace pellmor::demo
