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
// The condition of the last filter applied through the menu, for the whole program.
extern QString gFiltreGrille;

// Runs the action of the menu item Index (0 to 12) on the grid context; any other Index does
// nothing. The items 2, 6 and 11 are separators.
void GrilleMenuExecuter(int Index);

}  // namespace orv
