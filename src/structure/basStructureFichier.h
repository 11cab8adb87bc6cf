#pragma once
// Structure description files (*.str) of the program folder.

#include <QString>

namespace orv {

// File name, without folder, of the current structure file; "" when none is chosen. Kept for
// the whole run.
extern QString gFichierStructure;

// Writes the structure of gDB into a structure file named by the user. Not offered by this
// version: it says so and writes nothing.
void StructureEcrire();

}  // namespace orv
