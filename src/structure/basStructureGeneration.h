#pragma once
// The generation of a new database in the program folder from a structure file.

#include <QString>
#include <functional>

namespace orv {

// Asks for the name of a structure file of the program folder ("Nom du fichier de structure ?"),
// then creates the database that the file's base line names, in the program folder, with the
// file's tables, fields and indexes, and leaves it open in gDB (gBase stays as it is). Fields and
// indexes the engine refuses are left out and listed after "Base générée !". The database is
// created under its name at once (an existing file of that name is refused with 3204 and left
// untouched; a name that is not a plain file name, or holds a control character, with 52, before
// anything is created) and becomes gDB; the tables go in within one transaction, committed at the
// end and when an error stops the generation (the box titled "Création de base"): what was
// created until then stays. What a generation of an earlier version left behind when it was
// stopped (its hidden working database) is removed first.
void BaseGenerer();

// For tests that stop a generation on the way: called once each table line, and the end line, of
// the structure file is handled (the tables before it are then in the database, within the
// generation's transaction), with that line. A test makes the generation fail by throwing from it,
// or stops the process there. Pass nullptr to remove.
void setPanneGeneration(std::function<void(const QString& ligne)> hook);

}  // namespace orv
