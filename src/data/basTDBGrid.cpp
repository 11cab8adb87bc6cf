#include "data/basTDBGrid.h"

#include "session/FonctionNonDisponible.h"

#include <array>

namespace orv {

engine::Recordset gRsGrille;
QPointer<TDBGrid> gGrille;
QPointer<DataControl> gDataGrille;
QString gFiltreGrille;

void GrilleMenuExecuter(int Index) {
    // The captions of the menu's items; "-" marks a separator.
    static const std::array<const char*, 13> items = {"Tri ascendant",   "Tri descendant",    "-",
                                                      "Recherche ...",   "Filtre ...",        "Réinitialiser",
                                                      "-",               "Aperçu portrait",   "Imprimer portrait",
                                                      "Aperçu paysage",  "Imprimer  paysage", "-",
                                                      "Mise en page"};
    if (Index < 0 || Index >= int(items.size())) return;
    const QString caption = QString::fromUtf8(items[std::size_t(Index)]);
    if (caption == QLatin1String("-")) return;
    // The sort, find, filter, print and layout actions come with a later version.
    FonctionNonDisponible(QStringLiteral("« ") + caption.simplified() + QStringLiteral(" »"));
}

}  // namespace orv
