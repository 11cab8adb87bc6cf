#pragma once
// The program's single database connection: the selected file, the engine workspace, the open
// database and the mode of its opening, the names of the engine's field types.

#include "engine/Dao.h"

#include <QString>
#include <array>

namespace orv {

// Full path of the selected database file; "" when none is selected.
extern QString gBase;
// The engine's default workspace, taken once by BaseInitialiser.
extern engine::Workspace gWS;
// The open user database; isNull() when none is open.
extern engine::Database gDB;
// The next opening is exclusive (true) or shared (false).
extern bool gExclusif;
// The name shown for each engine field type, indexed by the type number (0 to 23).
extern std::array<QString, 24> gTypesDAO;

// Takes the default workspace and fills gTypesDAO. Called once, by the main window's load.
void BaseInitialiser();

// Results of BaseOuvrir.
enum : int { kBaseOuverte = 1, kBaseEchec = 2, kBaseRefus = 3 };

// Opens gBase into gDB, exclusively when gExclusif asks. When an exclusive opening is asked and
// the lock file exists, the user is asked whether to go on shared. Returns 1 when gDB is open,
// 2 when the opening failed (an error box was shown and gBase emptied), 3 when the user declined.
int BaseOuvrir();

// Closes gDB when one is open; reports in the status bar.
void BaseFermer();

// True when an ordinary file is at `path`, whatever its name (folders, devices, pipes and missing
// paths are not).
bool FichierExiste(const QString& path);

// True when the path's final extension is ".mdb", in any case.
bool EstCheminMdb(const QString& path);

// The lock file of a ".mdb" path (the final extension replaced by ".ldb"); "" for any other path.
QString FichierVerrou(const QString& base);

// True when a table name is one of the engine's system tables (its name begins with "MSys",
// without regard to case).
bool EstTableSysteme(const QString& nom);

}  // namespace orv
