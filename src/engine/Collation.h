#pragma once
// The general sort order: text compared without regard to case, accented letters next to their
// base letter (e < é < f). Registered on every connection under the name JETGEN.

#include "engine/Values.h"

#include <QString>

struct sqlite3;

namespace engine {

inline constexpr const char* kCollation = "JETGEN";

// compareGeneral: in Values.h. The same order on UTF-8 texts, for SQLite.
int compareGeneralUtf8(const char* a, int na, const char* b, int nb);

// Registers the collation on a connection.
void registerCollation(sqlite3* db);

}  // namespace engine
