// The rights of a role on the PostgreSQL server as pellmor-konf show prints
// them: one line a right, then whether the program can work with them.
#pragma once

#include "PostgresRights.h"

namespace pellmor::konf {

// Prints the lines; returns false when the role lacks a right the program
// needs, after naming it and, where one statement gives it, that statement.
bool printPostgresRights(const PostgresRights& rights);

} // namespace pellmor::konf
