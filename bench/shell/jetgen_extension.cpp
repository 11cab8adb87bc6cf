// The general sort order (collation JETGEN) as a loadable extension of the sqlite3 shell, so that
// the shell can copy and query database files of ours in the benchmarks:
//   sqlite3 -cmd ".load /path/to/jetgen sqlite3_jetgen_init" Base.mdb "VACUUM INTO 'Copie.mdb'"
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "engine/Collation.h"

namespace {

int compare(void*, int na, const void* a, int nb, const void* b) {
    return engine::compareGeneralUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_jetgen_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, engine::kCollation, SQLITE_UTF8, nullptr, &compare, nullptr);
}
