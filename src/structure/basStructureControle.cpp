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

// After a refused field or index: the question whether to go on; true for Yes.
bool Continuer(const engine::TableDef& table, const QString& genre, const QString& nom) {
    const QString question = QStringLiteral("Table : ") + table.Name() + vbCrLf + genre + nom + vbCrLf + gErreurStructure + vbCrLf + vbCrLf +
                             QStringLiteral("Voulez-vous continuer ?");
    return MsgBox(question, MsgButtons::YesNo, MsgIcon::Critical, QStringLiteral("Erreur structure"), 0) == MsgResult::Yes;
}

}  // namespace

void StructureChoisir() {
    dlgStructure& dialogue = Default<dlgStructure>();
    dialogue.ShowModal();
    dialogue.Unload();
}

QString StructureControler() {
    const QString chemin = programPath(gFichierStructure);
    // Also the case when no file is chosen.
    if (!chemin.endsWith(QLatin1String(".str"))) return {};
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
                    const QString nom = ContenuDe(ligne);
                    if (tables.Contains(nom)) {
                        table = tables.Item(nom);
                        break;
                    }
                    // A missing table: its line and every line up to the next table or end line.
                    rapport += ligneTable;
                    while ((genre = lecteur.Suivante()) != GenreLigne::Table && genre != GenreLigne::Fin) rapport += lecteur.Ligne() + vbCrLf;
                    continue;
                }
                case GenreLigne::Champ:
                case GenreLigne::Index: {
                    const QString nom = Valeurs(ligne)[0];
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
    try {
        for (const QString& ligne : erreurs) {
            switch (GenreDe(ligne)) {
                case GenreLigne::Table: table.Table(ContenuDe(ligne)); break;
                case GenreLigne::Champ: {
                    const ChampLu champ(ligne);
                    const int taille = VersEntier(champ.taille);
                    if (!ChampAjouter(table.Courante(), champ.nom, champ.type, QVariant(taille), QVariant(champ.defaut))) {
                        if (!Continuer(table.Courante(), QStringLiteral("Champ : "), champ.nom)) return;
                    } else if (table.Existait() && !champ.defaut.isEmpty() && champ.type != engine::dbMemo) {
                        // The rows that existed get the default that new rows get. The default is
                        // one expression of the dialect: it cannot add a clause or a statement.
                        gDB.Execute(engine::dialect::updateWhereNull(table.Courante().Name(), champ.nom, ExpressionDefaut(champ.defaut)));
                    }
                    break;
                }
                case GenreLigne::Index: {
                    const IndexLu index(ligne);
                    if (!index.Ajouter(table.Courante()) && !Continuer(table.Courante(), QStringLiteral("Index : "), index.nom)) return;
                    break;
                }
                default: break;
            }
        }
        table.Terminer();
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, kTitreCorrection);
    }
}

}  // namespace orv
