// The relations an entry's query reads on a server, as a verify must know
// them before it runs the query with its own rights: in which schema each
// is, and whether reading it could run anything its owner wrote.
#pragma once

#include "engines/Engine.h"

#include <map>
#include <string>
#include <vector>

namespace pellmor::konf {

struct ServerRelation {
    std::string written; // as the query names it: TMP2, eableablg1
    bool scratch = false;
    std::string schema;  // empty: no such relation today
    std::string name;    // its name in the schema
};

// Where each table is read from: a scratch table in the schema of the role
// scratchOwner (the session's own role when none is given), any other where
// the session's search path finds it now. Runs before the search path of
// the verify is set, and calls no operator that path would not find.
std::vector<ServerRelation> findServerRelations(data::Engine& engine, const std::vector<std::string>& tables,
                                                const std::string& scratchOwner);

// Locks each relation found against change until the unit ends, then reads
// what it is. Returns why reading one could run what someone other than a
// superuser or this session's role made ("TMP2 of alice is a view"), empty
// when none could. Runs on the verify's search path, inside its unit.
std::string lockAndInspect(data::Engine& engine, const std::vector<ServerRelation>& relations);

// The folded name of each relation found, with its schema.
std::map<std::string, std::string> schemasByName(const std::vector<ServerRelation>& relations);

} // namespace pellmor::konf
