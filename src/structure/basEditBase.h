#pragma once
// The printed structure listing of the tables ticked in the table list.

namespace orv {

// Prints the fields and indexes of the ticked rows of gTables. Not offered by this version: it
// says so and prints nothing.
void StructureImprimer();

}  // namespace orv
