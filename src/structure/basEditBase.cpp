#include "structure/basEditBase.h"

#include "session/FonctionNonDisponible.h"

namespace orv {

void StructureImprimer() { FonctionNonDisponible(QStringLiteral("« Impression de la structure »")); }

}  // namespace orv
