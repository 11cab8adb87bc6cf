#pragma once
// The three row sets that the structure windows show in their grids: the user tables of the open
// database (gTables), the fields (gChamps) and the indexes (gIndex) of one table. Each filling
// replaces the whole content; rows are numbered from 1, columns from 0, and an empty row set has
// the row bounds 1 to 0.

#include "engine/Dao.h"
#include "platform/XArray.h"

#include <QString>

namespace orv {

// gTables, columns 0 to 5: row number, table name, field count, index count, linked flag (the
// table's attributes are not zero), print tick (false after each filling).
extern XArray gTables;
// gChamps, columns 0 to 4: row number, field name, type label (empty for a type without one),
// size, default value.
extern XArray gChamps;
// gIndex, columns 0 to 4: row number, index name, field list (+A;-B), primary flag, unique flag.
extern XArray gIndex;

// Refills gTables from gDB, leaving out the engine's system tables (names beginning with "MSys",
// without regard to case). A value that cannot be read leaves its cell empty; nothing is shown.
void TablesCharger();
// Refills gChamps with the fields of td, also a table not yet appended to the database. An
// error while reading is shown in an information box, and the rows begun stay.
void ChampsCharger(const engine::TableDef& td);
// The same for the indexes of td into gIndex.
void IndexCharger(const engine::TableDef& td);

// The types a user can give a new field, in the order of the table editor's list, with their
// labels (the labels of gChamps column 2).
struct TypeChamp {
    const char16_t* libelle;
    int type;
};
inline constexpr TypeChamp kTypesChamps[] = {
    {u"Texte", engine::dbText},         {u"Entier", engine::dbInteger}, {u"Entier double", engine::dbLong},
    {u"Réel", engine::dbSingle},        {u"Réel double", engine::dbDouble}, {u"Vrai/Faux", engine::dbBoolean},
    {u"Mémo", engine::dbMemo},          {u"Date", engine::dbDate},
};

// The label of an engine field type; "" for a type the editor does not offer.
QString TypeLibelle(int type);

}  // namespace orv
