// The related-data download: the readings of the installations in TMP1 or
// TMP2, joined with the texts of both codes, written as semicolon-separated
// lines. For the scope TMP1 and the table eableablg1 the query reads
//   SELECT TMP1.ANLAGE, eableablg1.ABLBELNR, ..., te614.TEXT40, te436.TEXT40 AS TEXT40a
//   FROM ((TMP1 LEFT JOIN eableablg1 ON TMP1.ANLAGE=eableablg1.ANLAGE) LEFT JOIN te614
//   ON eableablg1.ABLESTYP=te614.ABLESART) LEFT JOIN te436 ON eableablg1.ISTABLART=te436.ISTABLART
#pragma once

#include "digest/ResultDigest.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellmor::exporting {

class DownloadRows;

std::string downloadQuery(const std::string& scopeTable, const std::string& table);

// "eableablg_target_" + the table without blanks + "_" + the scope tag + ".csv";
// "/", "\\" and control characters of the table's name become "_".
std::string downloadFileName(std::string_view table, std::string_view scopeTag);

// The first line of a download file: every header followed by ";".
std::string downloadHeader();

// A value as it stands, or in quotation marks with inner ones doubled when it
// holds ";", a quotation mark, CR or LF, so that its line keeps its columns:
// a;b is written "a;b". A value a spreadsheet would take for a formula gets
// an apostrophe first (SpreadsheetFormula.h): =1+1 is written '=1+1, while
// -5 and 12,5 stay numbers.
std::string csvValue(std::string_view value);

class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the header and records 1..count to the target: first to a temporary
// file beside it, readable by the owner alone, renamed over the target only
// when complete, so a failure never destroys an earlier download. Every line
// ends with CR LF. Throws DownloadError naming the directory and the reason.
// Gives the file's size and SHA-256, taken as it was written.
data::FileDigest writeDownloadFile(const std::filesystem::path& target, const DownloadRows& rows);

// The user's download directory (created when missing); tests may set another.
std::filesystem::path downloadDirectory();
void setDownloadDirectory(std::filesystem::path directory);

} // namespace pellmor::exporting
