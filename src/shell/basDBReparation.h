#pragma once
// The repair and compaction of the selected database, run by the main window's Réparer button.

#include <QString>
#include <functional>

namespace orv {

// Repairs and compacts the closed database gBase: keeps a ".BAK" copy of it, removes the primary
// and unique indexes of its user tables and puts the compacted copy in its place. The database
// file is replaced only by a complete, verified copy, in one rename; any failure leaves it as it
// was. Returns true when the database was repaired and put back.
bool BaseCompacter();

// Opens sBase on its own, deletes the primary and unique indexes of its tables whose names do not
// begin with "MSys" (case included) and closes it, also when a deletion fails. Linked tables are
// left alone: their indexes belong to another database.
void IndexUniquesSupprimer(const QString& sBase);

// The steps of BaseCompacter, for tests that make one of them fail.
enum class EtapeReparation { Sauvegarde, CopieTravail, IndexSuppression, Compactage, Verification, Remplacement };
// Called before each step (during the copy, for the two copies); a test makes a step fail by
// throwing from it. Pass nullptr to remove.
void setPanneReparation(std::function<void(EtapeReparation)> hook);

// The support telephone number shown at the end of a repair (setting "Assistance/Telephone").
QString TelephoneAssistance();

}  // namespace orv
