#pragma once
// The grid context of the record grid's popup menu, and the menu's actions.
//
// A right click in a record grid window stores that window's base record set, grid and data
// control here, then pops up the main window's menu mnuTDBG; the item clicked comes back to
// GrilleMenuExecuter. The grid and the data control are guarded pointers: once their window has
// closed they read as null, while the record set stays usable until the next right click.

#include "engine/Dao.h"
#include "platform/DataControl.h"
#include "platform/TDBGrid.h"

#include <QPointer>
#include <QString>

namespace orv {

// The base set of the record grid window right-clicked last: its Filter and Sort are that
// window's; the set the window displays is re-opened from it.
extern engine::Recordset gRsGrille;
// That window's grid.
extern QPointer<TDBGrid> gGrille;
// That window's data control: its record set is the displayed set, its caption the count line.
extern QPointer<DataControl> gDataGrille;
// The condition of the last filter applied through the menu, for the whole program: the next
// "Filtre ..." or "Recherche ..." of any window offers it as the previous filter.
extern QString gFiltreGrille;

// Runs the action of the menu item Index on the grid context; any other Index does nothing.
//   0 "Tri ascendant", 1 "Tri descendant": sort on the selected columns;
//   3 "Recherche ...": the display moves to the first record meeting a condition on the last
//     selected column; 4 "Filtre ...": the records meeting it (joined to the filter in force with
//     AND when the dialog's box is ticked); 5 "Réinitialiser": the menu's filter removed;
//   7 / 9 "Aperçu portrait / paysage", 8 / 10 "Imprimer portrait / paysage"; 12 "Mise en page".
//   2, 6 and 11 are separators.
// Every failure is reported in an information box under the program's title; the window stays
// usable.
void GrilleMenuExecuter(int Index);

// The DataField ("DF") or the Caption ("CP") of the column of gGrille numbered col from 0 in
// grid order; "" for any other quoi. GridError 9 when no column has that number.
QString ColonneInfo(int col, const QString& quoi);

}  // namespace orv
