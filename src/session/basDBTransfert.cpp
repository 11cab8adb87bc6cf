#include "session/basDBTransfert.h"

#include "platform/Paths.h"
#include "session/FonctionNonDisponible.h"
#include "session/basDB.h"

namespace orv {

QString gCheminTransfert;

bool BaseTransfert(const QString& Action) {
    gCheminTransfert = programPath(QStringLiteral("Base Temporaire.mdb"));
    const QString action = Action.toUpper();
    if (action == QLatin1String("E")) return FichierExiste(gCheminTransfert);
    if (action == QLatin1String("O") || action == QLatin1String("C") || action == QLatin1String("F"))
        FonctionNonDisponible(QStringLiteral("« Base de transfert »"));
    return false;
}

void TablesAttacher() { FonctionNonDisponible(QStringLiteral("« Lier les tables de la base de transfert »")); }

void TransfertExporter(const QString&) { FonctionNonDisponible(QStringLiteral("« Exporter vers la base de transfert »")); }

}  // namespace orv
