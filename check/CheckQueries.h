// The two queries of the check dialog. Table names go in unchanged when they
// are plain identifiers, else in brackets; values in single quotes with inner
// quotes doubled. For the table eableablg1 and the
// type 01 the check query reads
//   SELECT eableablg1.ANLAGE FROM eableablg1 GROUP BY eableablg1.ANLAGE,
//   eableablg1.ABLESTYP HAVING (((eableablg1.ABLESTYP) = '01'))
#pragma once

#include <string>

namespace pellmor::check {

// The installations of the table that have a reading of the type.
std::string checkQuery(const std::string& table, const std::string& typeCode);

// Every reading of one installation with the text of its type.
std::string detailsQuery(const std::string& table, const std::string& installation);

} // namespace pellmor::check
