#include "structure/basStructureControle.h"

#include "session/FonctionNonDisponible.h"

namespace orv {

void StructureChoisir() { FonctionNonDisponible(QStringLiteral("« Choix d'un fichier de structure »")); }

void StructureCorrigerAfficher() { FonctionNonDisponible(QStringLiteral("« Contrôle de structure »")); }

}  // namespace orv
