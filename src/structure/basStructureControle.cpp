#include "structure/basStructureControle.h"

#include "engine/Dialect.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/Form.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/FichierStructure.h"
#include "structure/basStructure.h"
#include "structure/basStructureFichier.h"
#include "structure/dlgStructure.h"

#include <optional>

namespace orv {

QStringList gErreurs;

namespace {

const QString kTitreControle = QStringLiteral("Contrôle de structure");
const QString kTitreCorrection = QStringLiteral("Correction de la structure de base");

// The expression of a default value, as the engine reads it: a leading "=" is not part of it.
QString ExpressionDefaut(const QString& defaut) {
    const QString d = defaut.trimmed();
    return d.startsWith(QLatin1Char('=')) ? d.mid(1) : defaut;
}

// The correction's changes go to the file in one transaction of the workspace, each change
// all-or-nothing by itself: what was done is committed at the end, when the correction stops on
// an error or on the user's No, and before a question waits for the user (no lock is held while
// a box is open).
class TravailCorrection {
public:
    TravailCorrection() = default;
    TravailCorrection(const TravailCorrection&) = delete;
    TravailCorrection& operator=(const TravailCorrection&) = delete;
    // Every path commits first; a transaction still open here is one the correction cannot finish.
    ~TravailCorrection() {
        if (!ouvert_) return;
        try {
            gWS.Rollback();
        } catch (...) {
        }
    }
    void Commencer() {
        gWS.BeginTrans();
        ouvert_ = true;
    }
    // Commits what was done; a failed commit has rolled it back and raises.
    void Valider() {
        if (!ouvert_) return;
        ouvert_ = false;
        gWS.CommitTrans();
    }

private:
    bool ouvert_ = false;
};

// After a refused field or index: what was done is committed, then the question whether to go
// on; true for Yes, the work then going on in a new transaction.
bool Continuer(TravailCorrection& travail, const engine::TableDef& table, const QString& genre, const QString& nom) {
    travail.Valider();
    const QString question = QStringLiteral("Table : ") + table.Name() + vbCrLf + genre + nom + vbCrLf + gErreurStructure + vbCrLf + vbCrLf +
                             QStringLiteral("Voulez-vous continuer ?");
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Critical, QStringLiteral("Erreur structure"), 0) != MsgResult::Yes) return false;
    travail.Commencer();
    return true;
}

}  // namespace

void StructureChoisir() {
    dlgStructure& dialogue = Default<dlgStructure>();
    dialogue.ShowModal();
    dialogue.Unload();
}

bool EstFichierStructure(const QString& nom) { return nom.endsWith(QLatin1String(".str"), Qt::CaseInsensitive); }

QString StructureControler(bool* lu) {
    if (lu) *lu = false;
    // Also the case when no file is chosen. The extension is compared as the choice dialog
    // matches it, in any case.
    if (!EstFichierStructure(gFichierStructure)) return {};
    const QString chemin = programPath(gFichierStructure);
    try {
        LecteurStructure lecteur(chemin);
        if (!lecteur.EstStructure()) {
            lecteur.Fermer();
            MsgBox(kPasUnFichierStructure);
            return {};
        }
        const engine::Collection<engine::TableDef> tables = gDB.TableDefs();
        QString rapport;
        // The current table's line, until a missing field or index of it has been reported.
        QString ligneTable;
        engine::TableDef table;
        GenreLigne genre = lecteur.Suivante();
        while (true) {
            const QString& ligne = lecteur.Ligne();
            switch (genre) {
                case GenreLigne::Table: {
                    ligneTable = ligne + vbCrLf;
                    table = TableNommee(tables, ContenuDe(ligne));
                    if (!table.isNull()) break;
                    // A missing table: its line and every line up to the next table or end line.
                    rapport += ligneTable;
                    while ((genre = lecteur.Suivante()) != GenreLigne::Table && genre != GenreLigne::Fin) rapport += lecteur.Ligne() + vbCrLf;
                    continue;
                }
                case GenreLigne::Champ:
                case GenreLigne::Index: {
                    const QString nom = PremiereValeur(ligne);
                    const bool present = genre == GenreLigne::Champ ? table.Fields().Contains(nom) : table.Indexes().Contains(nom);
                    if (!present) {
                        rapport += ligneTable + ligne + vbCrLf;
                        ligneTable.clear();
                    }
                    break;
                }
                case GenreLigne::Fin:
                    lecteur.Fermer();
                    gErreurs = rapport.isEmpty() ? QStringList() : rapport.split(vbCrLf);
                    if (lu) *lu = true;
                    return rapport;
                case GenreLigne::Autre: break;
            }
            genre = lecteur.Suivante();
        }
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, kTitreControle);
        return {};
    }
}

void StructureCorriger() {
    // The table lines, fields and indexes are applied in the report's order.
    const QStringList erreurs = gErreurs;
    TableEnCours table(gDB);
    TravailCorrection travail;
    // The rows that existed get the default that new rows get. The default is one expression of
    // the dialect: it cannot add a clause or a statement.
    const auto miseAJour = [&](const ChampLu& champ) -> std::optional<QString> {
        if (!table.Existait() || champ.defaut.isEmpty() || champ.type == engine::dbMemo) return std::nullopt;
        return engine::dialect::updateWhereNull(table.Courante().Name(), champ.nom, ExpressionDefaut(champ.defaut));
    };
    // A table's missing fields go in together (one change of the table), before its next index or
    // table line.
    ChampsEnAttente champs(
        table,
        [&](const ChampLu& champ) {
            if (const auto sql = miseAJour(champ)) gDB.Execute(*sql);
        },
        [&](const ChampLu& champ) { return Continuer(travail, table.Courante(), QStringLiteral("Champ : "), champ.nom); });
    try {
        travail.Commencer();
        for (const QString& ligne : erreurs) {
            const GenreLigne genre = GenreDe(ligne);
            if (genre == GenreLigne::Champ) {
                if (!champs.Lire(ligne, [](const ChampLu& champ) { return QVariant(VersEntier(champ.taille)); })) return;
                // A default that the update cannot take stops the correction once its field is
                // added: the fields after it wait.
                bool seul = false;
                try {
                    miseAJour(ChampLu(ligne));
                } catch (...) {
                    seul = true;
                }
                if (seul && !champs.Appliquer()) return;
                continue;
            }
            if (genre != GenreLigne::Table && genre != GenreLigne::Index) continue;
            if (!champs.Appliquer()) return;
            if (genre == GenreLigne::Table) {
                table.Table(ContenuDe(ligne));
            } else {
                const IndexLu index(ligne);
                if (!index.Ajouter(table.Courante()) && !Continuer(travail, table.Courante(), QStringLiteral("Index : "), index.nom)) return;
            }
        }
        if (!champs.Appliquer()) return;
        table.Terminer();
        travail.Valider();
    } catch (...) {
        const ErreurInfo erreur = ErreurCourante();
        // What was created before the error stays; the box comes once it is committed.
        std::optional<ErreurInfo> validation;
        try {
            travail.Valider();
        } catch (...) {
            validation = ErreurCourante();
        }
        MessageErreur(erreur, MsgIcon::None, MsgButtons::OK, kTitreCorrection);
        if (validation) MessageErreur(*validation, MsgIcon::None, MsgButtons::OK, kTitreCorrection);
    }
}

}  // namespace orv
