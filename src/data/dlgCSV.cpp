#include "data/dlgCSV.h"

#include "session/FonctionNonDisponible.h"

namespace orv {

void dlgCSVAfficher(const engine::Recordset&) { FonctionNonDisponible(QStringLiteral("« Export CSV »")); }

}  // namespace orv
