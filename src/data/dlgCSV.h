#pragma once
// The CSV export dialog "Export Format CSV", shown modally by the record grid window's "&CSV"
// button for the record set that window displays.

#include "engine/Dao.h"

namespace orv {

// Shows the dialog modally for a record set. Not offered by this version: it says so and
// writes nothing.
void dlgCSVAfficher(const engine::Recordset& rs);

}  // namespace orv
