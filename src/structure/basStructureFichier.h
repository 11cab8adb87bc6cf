#pragma once
// Structure description files (*.str) of the program folder: the current file's name, and the
// writing of a file from the open database (Ctrl+C of the table list).

#include <QString>

namespace orv {

// File name, without folder, of the current structure file in the program folder; "" when none
// is chosen. Kept for the whole run, whatever database is opened meanwhile.
extern QString gFichierStructure;

// The name a new structure file is proposed under: "DAO" followed by the database's file name
// without its last four characters (the extension ".mdb"); a name of four characters or fewer
// loses only a final ".mdb".
QString StructureProposition(const QString& cheminBase);

// Asks for the name of the file to write in a save dialog (filter "Fichiers de structures"
// DAO*.str, the proposal, the program folder, no question when the file exists) and stores it in
// gFichierStructure: the chosen file name without its folder (the file always goes into the
// program folder), with ".str" appended unless it ends with ".str" exactly. Cancel stores "".
void StructureNommer();

// Names the file with StructureNommer, then writes the structure of gDB into it and says
// "Fichier généré", followed by the list of the tables, fields and indexes the file could not hold
// (left out, everything else written). The file is complete or not written: a failure is shown in
// a box titled "Fichier de structure", leaves an earlier file of that name as it was and
// gFichierStructure as it was before.
void StructureEcrire();

}  // namespace orv
