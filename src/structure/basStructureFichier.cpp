#include "structure/basStructureFichier.h"

#include "session/FonctionNonDisponible.h"

namespace orv {

QString gFichierStructure;

void StructureEcrire() { FonctionNonDisponible(QStringLiteral("« Écriture d'un fichier de structure »")); }

}  // namespace orv
