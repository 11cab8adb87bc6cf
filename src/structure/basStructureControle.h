#pragma once
// The check of the open database against a structure file and its correction.

namespace orv {

// Lets the user choose the structure file among those of the program folder (into
// gFichierStructure). Not offered by this version: it says so and leaves gFichierStructure as it
// was.
void StructureChoisir();

// Shows the correction window "Différences à corriger" (frmStructureCorriger) without waiting.
// Not offered by this version: it says so and shows nothing.
void StructureCorrigerAfficher();

}  // namespace orv
