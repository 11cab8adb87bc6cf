#pragma once
// The transfer database "Base Temporaire.mdb" of the program folder, a scratch store between
// databases whose tables the table list attaches to the open database.

#include <QString>

namespace orv {

// Path of the transfer database; computed anew by every call of BaseTransfert.
extern QString gCheminTransfert;

// Acts on the transfer database by an action letter, without regard to case. "E": true when the
// file exists. "O" (open), "C" (create) and "F" (close) are not offered by this version: they say
// so and return false. Any other letter does nothing and returns false.
bool BaseTransfert(const QString& Action);

// Attaches the tables of the transfer database to gDB as linked tables. Not offered by this
// version: it says so and changes nothing.
void TablesAttacher();

// Copies the result of a SELECT text into a new table of the transfer database, named by the
// user. Not offered by this version: it says so and changes nothing.
void TransfertExporter(const QString& SQL);

}  // namespace orv
