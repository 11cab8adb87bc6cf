#pragma once
// The check of the open database against a structure file of the program folder, and its
// correction: what the file describes and the database lacks (tables, fields, indexes, by name)
// is reported, then created on request.

#include <QString>
#include <QStringList>

namespace orv {

// The last complete report split at every CR LF (the last element, after the report's last line
// break, is empty; an empty report gives no element). Set only by a check that read its file to
// the end line; read by StructureCorriger.
extern QStringList gErreurs;

// Lets the user choose the structure file among those of the program folder: shows dlgStructure
// modally; gFichierStructure then holds the name chosen there (possibly ""), or stays as it was
// when the dialog was closed without its Quitter button.
void StructureChoisir();

// True for the name of a structure file: it ends with ".str" in any letter case, as the choice
// dialog lists them.
bool EstFichierStructure(const QString& nom);

// The report of the check of gDB against the file gFichierStructure of the program folder: the
// lines of the file, each followed by CR LF, that describe what gDB lacks (a missing table's line
// and every line after it up to the next table or end line; for an existing table, its line once,
// then each missing field and index line). "" when nothing is missing, when the name is not a
// structure file's (no message; also when no file is chosen), for a file that is not a structure
// file (after the message "Ce fichier n'est pas un fichier de structure correct"; a file whose
// lines end with CR alone is one), and after an error, shown in the box "Erreur " & number & CR LF
// & description titled "Contrôle de structure" (a file that cannot be read, or ends before its
// end line); gErreurs then keeps its earlier content. `lu`, when given, tells whether the file was
// read to its end line: only then does an empty report mean that nothing is missing.
QString StructureControler(bool* lu = nullptr);

// Creates in gDB what gErreurs lists: missing tables (appended at the next table line or at the
// end, with their fields and indexes), fields and indexes. A field added to a table that existed
// gets its default value in the rows that existed (not for a Memo field). A field or index the
// engine refuses asks "Voulez-vous continuer ?" (titled "Erreur structure"); No stops at once,
// a pending new table not appended. The missing fields of a table are appended together, in one
// change of the table (a table's fields are limited to 255: the engine refuses more with 3190). Any other error stops with the box titled "Correction de la
// structure de base"; what was created before stays.
void StructureCorriger();

}  // namespace orv
