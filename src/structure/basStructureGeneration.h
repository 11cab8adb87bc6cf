#pragma once
// The generation of a new database in the program folder from a structure file.

namespace orv {

// Asks for the name of a structure file of the program folder ("Nom du fichier de structure ?"),
// then creates the database that the file's base line names, in the program folder, with the
// file's tables, fields and indexes, and leaves it open in gDB (gBase stays as it is). Fields and
// indexes the engine refuses are left out and listed after "Base générée !". The database is
// built under a temporary name and takes its name only once the end line was reached: after an
// error (the box titled "Création de base") nothing is left, and an existing file of that name is
// refused and left untouched.
void BaseGenerer();

}  // namespace orv
