#pragma once
// The transfer database "Base Temporaire.mdb" of the program folder, a scratch store between
// databases: the record grid window copies query results into new tables of it, and the table
// list attaches its tables to the open database as linked tables.

#include "engine/Dao.h"

#include <QString>

namespace orv {

// Path of the transfer database; computed anew by every call of BaseTransfert.
extern QString gCheminTransfert;
// The transfer database while it is open (isNull() before). Only BaseTransfert sets it; once
// opened or created it stays open until the program ends.
extern engine::Database gDBTransfert;

// Acts on the transfer database by an action letter, without regard to case:
//   "E"  true when the file exists;
//   "O"  opens the file, shared, into gDBTransfert; false when it does not exist;
//   "C"  makes a new, empty transfer database (asking first whether to replace an existing one;
//        true as well when the user keeps it, without opening anything); the new file is made
//        under a hidden name beside the old one and takes its place in one step, and a file that
//        another connection still holds is not replaced (70);
//   "F"  closes gDBTransfert; false when none is open;
//   any other letter does nothing and returns false.
// A failure is shown in the error box "Erreur " & number & CR LF & description and returns false;
// gDBTransfert is then as it was (still open on the old file when it was).
bool BaseTransfert(const QString& Action);

// Copies the result of a SELECT text into a new table of the transfer database, named by the
// user. Reports by message boxes. The table and its records are written in one transaction; when
// the file is replaced, the records go into the new database first, which takes the file's place
// only once they are all in. A failure, or a replacement refused because another connection holds
// the file, leaves the earlier transfer database as it was, says so and nothing else. Leftovers of
// an export that was stopped on the way (a killed program) are removed first.
void TransfertExporter(const QString& SQL);

// Makes room for a table named `Nom` in `db`: true when no table of that name is in the way any
// more (there was none, `db` holds no open database, or the user let it be deleted); false when
// the user keeps the existing table. Never reports a failure.
bool TableLiberer(const QString& Nom, engine::Database db);

// Attaches every user table of the transfer database to gDB as a linked table and reports how
// many were attached; does nothing, silently, when the transfer database does not exist.
void TablesAttacher();

}  // namespace orv
