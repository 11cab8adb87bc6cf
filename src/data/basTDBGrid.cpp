#include "data/basTDBGrid.h"

#include "data/ValeursFiltre.h"
#include "data/dlgFiltre.h"
#include "data/dlgLayout.h"
#include "platform/GridError.h"
#include "platform/GridPrint.h"
#include "platform/RecordsetGridSource.h"
#include "session/basOrvaneDB.h"

#include <QCheckBox>
#include <QLabel>

namespace orv {

engine::Recordset gRsGrille;
QPointer<TDBGrid> gGrille;
QPointer<DataControl> gDataGrille;
QString gFiltreGrille;

namespace {

constexpr int kAucunEnregistrement = 3021;

// The data control displays a new set opened from the base set (its filter and sort); the
// window's re-binding handler then writes its count line.
engine::Recordset Rouvrir() {
    engine::Recordset affiche = gRsGrille.OpenRecordset();
    gDataGrille->setRecordset(std::make_shared<RecordsetGridSource>(affiche));
    return affiche;
}

void LigneSelection(const engine::Recordset& affiche) {
    gDataGrille->setCaption(QStringLiteral("Sélection : ") + QString::number(affiche.RecordCount()) + QStringLiteral(" enregistrement(s)"));
}

// Items 0 and 1: the selected columns, from the first to the last, in that order.
void Trier(bool ascendant) {
    if (gGrille->SelStartCol() == -1) {
        MsgBox(QStringLiteral("Vous devez sélectionner au moins une colonne"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    QString TriGrille;
    for (int n = gGrille->SelStartCol(); n <= gGrille->SelEndCol(); ++n)
        TriGrille += NomEntreCrochets(ColonneInfo(n, QStringLiteral("DF"))) + (ascendant ? QStringLiteral(" ASC ,") : QStringLiteral(" DESC ,"));
    TriGrille.chop(2);
    const QString avant = gRsGrille.Sort();
    try {
        gRsGrille.setSort(TriGrille);
        Rouvrir();
    } catch (...) {
        // A sort the engine refuses does not stay on the base set: the window goes on with the
        // one it had.
        gRsGrille.setSort(avant);
        throw;
    }
}

// Items 3 and 4: a condition on the last selected column through the filter dialog.
void RechercherOuFiltrer(bool filtrer) {
    dlgFiltre& dialogue = Default<dlgFiltre>();
    try {
        const int col = gGrille->SelEndCol();
        const QString champ = ColonneInfo(col, QStringLiteral("DF"));
        dialogue.nomChamp = QLatin1Char('[') + champ + QLatin1Char(']');
        dialogue.TypeColonne = gRsGrille.Fields().Item(champ).Type();
        dialogue.NomColonne = ColonneInfo(col, QStringLiteral("CP"));
        dialogue.Load();
        dialogue.lblFiltreAvant->setText(gFiltreGrille);
        dialogue.ShowModal();
        if (dialogue.OK) {
            if (!filtrer) {
                // The first matching record of the set displayed; none leaves the display alone.
                const auto* source = dynamic_cast<const RecordsetGridSource*>(gDataGrille->Recordset().get());
                if (source) {
                    engine::Recordset affiche = source->recordset();
                    affiche.FindFirst(dialogue.Filtre);
                    if (!affiche.NoMatch()) gDataGrille->setPosition(int(affiche.AbsolutePosition()));
                }
            } else {
                // Only a box the dialog offered joins: hidden (no previous filter), a tick left
                // from an earlier showing counts for nothing.
                const bool et = dialogue.chkAnd && dialogue.chkAnd->isChecked() && dialogue.chkAnd->isVisibleTo(dialogue.widget()) &&
                                !gFiltreGrille.isEmpty();
                const QString avant = gFiltreGrille;
                const QString filtreAvant = gRsGrille.Filter();
                gFiltreGrille = et ? gFiltreGrille + QStringLiteral(" AND ") + dialogue.Filtre : dialogue.Filtre;
                engine::Recordset affiche;
                try {
                    gRsGrille.setFilter(gFiltreGrille);
                    affiche = Rouvrir();
                } catch (...) {
                    // A filter the engine refuses does not stay on the base set nor is it offered
                    // as the previous filter: the window goes on with the one it had.
                    gFiltreGrille = avant;
                    SansErreur([&] { gRsGrille.setFilter(filtreAvant); });
                    throw;
                }
                // An empty selection cannot move: 3021, told as such below.
                affiche.MoveLast();
                affiche.MoveFirst();
                LigneSelection(affiche);
            }
        }
        dialogue.Unload();
    } catch (...) {
        // The dialog stays loaded and hidden.
        const ErreurInfo erreur = ErreurCourante();
        QString texte;
        if (erreur.Number == kErrIndice) texte = QStringLiteral("Sélectionnez une colonne");
        else if (erreur.Number == kAucunEnregistrement) texte = QStringLiteral("Aucun enregistrement ne correspond à ce(s) critère(s).");
        else texte = TexteErreur(erreur.Number, erreur.Description);
        MsgBox(texte, MsgButtons::OK, MsgIcon::Information);
    }
}

// Item 5: the menu's filter removed; the sort stays.
void Reinitialiser() {
    gFiltreGrille.clear();
    gRsGrille.setFilter(QString());
    engine::Recordset affiche = Rouvrir();
    if (affiche.RecordCount() > 0) {
        affiche.MoveLast();
        affiche.MoveFirst();
    }
    LigneSelection(affiche);
}

// Items 7 to 10, on the grid's print settings: its header, footer and the rest stay as they are.
void Imprimer(int orientation, bool apercu) {
    GridPrintInfo& impression = gGrille->PrintInfo();
    impression.setOrientation(orientation);
    if (apercu) impression.PrintPreview();
    else impression.PrintData();
}

void MiseEnPage() {
    dlgLayout& dialogue = Default<dlgLayout>();
    dialogue.tdbGrid = gGrille;
    dialogue.ShowModal();
    dialogue.Unload();
}

}  // namespace

QString ColonneInfo(int col, const QString& quoi) {
    if (gGrille) {
        const GridColumns& colonnes = gGrille->Columns();
        for (int i = 0; i < colonnes.Count(); ++i) {
            if (i != col) continue;
            const Column& c = colonnes.Item(i);
            if (quoi == QLatin1String("DF")) return c.DataField();
            if (quoi == QLatin1String("CP")) return c.Caption();
            return {};
        }
    }
    throw GridError(kErrIndice, texteErrIndice());
}

void GrilleMenuExecuter(int Index) {
    // The context of a window that has closed names no grid: nothing to act on.
    if (!gGrille || !gDataGrille) return;
    if (Index == 3 || Index == 4) return RechercherOuFiltrer(Index == 4);
    try {
        switch (Index) {
            case 0: Trier(true); break;
            case 1: Trier(false); break;
            case 5: Reinitialiser(); break;
            case 7: Imprimer(1, true); break;
            case 8: Imprimer(1, false); break;
            case 9: Imprimer(2, true); break;
            case 10: Imprimer(2, false); break;
            case 12: MiseEnPage(); break;
            default: break;  // separators, and no such item
        }
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::Information);
    }
}

}  // namespace orv
