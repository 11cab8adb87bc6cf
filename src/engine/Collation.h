#pragma once
// The general sort order: text compared without regard to case, accented letters next to their
// base letter (e < é < f). Registered on every connection under the name JETGEN.

#include <QString>

struct sqlite3;

namespace engine {

inline constexpr const char* kCollation = "JETGEN";

// <0, 0, >0 as a sorts before, with, or after b.
int compareGeneral(QStringView a, QStringView b);
int compareGeneralUtf8(const char* a, int na, const char* b, int nb);

// Registers the collation on a connection.
void registerCollation(sqlite3* db);

}  // namespace engine
