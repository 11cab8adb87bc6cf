#include "structure/basStructureGeneration.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/FichierStructure.h"
#include "structure/basStructure.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <algorithm>
#include <optional>

namespace orv {

namespace {

const QString kTitre = QStringLiteral("Création de base");
// The hidden working databases of earlier versions, which built the database under such a name
// first.
const QString kTravailAncien = QStringLiteral(".BaseGenerer-");

bool EstControle(QChar c) { return c.category() == QChar::Other_Control; }

// The database file that a structure file names: a file name alone, in the program folder. A
// name holding a control character is refused: the system stops a path at a NUL that Qt keeps,
// so that the file looked at and the file made would not be the same.
QString CheminBase(const QString& nom) {
    const bool correct = !nom.isEmpty() && nom != QLatin1String(".") && nom != QLatin1String("..") && !nom.contains(QLatin1Char('/')) &&
                         !nom.contains(QLatin1Char('\\')) && std::none_of(nom.begin(), nom.end(), EstControle);
    if (!correct) {
        QString montre = nom;
        for (QChar& c : montre)
            if (EstControle(c)) c = QLatin1Char('?');
        throw engine::EngineError(52, QStringLiteral("Nom ou numéro de fichier incorrect (") + montre + QLatin1Char(')'), kTitreProgramme);
    }
    return programPath(nom);
}

// Removes what a generation of an earlier version stopped on the way (a kill, a power cut) left
// in the program folder: its hidden working database with its journal and its lock file. One
// whose lock file a live program still holds is left alone.
void RestesSupprimer() {
    const QDir dossier(programFolder());
    QSet<QString> souches;
    for (const QString& nom : dossier.entryList({kTravailAncien + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const qsizetype point = nom.indexOf(QLatin1Char('.'), kTravailAncien.size());
        souches.insert(point < 0 ? nom : nom.left(point));
    }
    for (const QString& souche : souches) {
        const QString base = dossier.filePath(souche + QStringLiteral(".mdb"));
        if (!engine::DBEngine::RemoveLockFile(base)) continue;
        QFile::remove(base + QStringLiteral("-journal"));
        QFile::remove(base);
    }
}

std::function<void(const QString&)>& panne() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// A field or an index that the engine refused.
struct Refus {
    QString table;
    QString genre;  // "Champ : " or "Index : "
    QString nom;
    QString erreur;  // gErreurStructure
};

QString Compte(const std::vector<Refus>& refus) {
    QString texte = QStringLiteral("Base générée !");
    if (refus.empty()) return texte;
    texte += vbCrLf + vbCrLf + QStringLiteral("Éléments non créés :");
    for (const Refus& r : refus)
        texte += vbCrLf + QStringLiteral("Table : ") + r.table + QStringLiteral(" - ") + r.genre + r.nom + QStringLiteral(" -") + r.erreur;
    return texte;
}

}  // namespace

void setPanneGeneration(std::function<void(const QString&)> hook) { panne() = std::move(hook); }

void BaseGenerer() {
    const QString reponse = InputBox(QStringLiteral("Nom du fichier de structure ?"), QStringLiteral("Génération de la base"),
                                     QStringLiteral("XX99-99.str"));
    if (reponse.isEmpty()) return;
    SansErreur([] { RestesSupprimer(); });

    std::vector<Refus> refus;
    bool pasStructure = false;
    std::optional<ErreurInfo> erreur;
    std::optional<ErreurInfo> validation;
    {
        Sablier sablier;
        bool transaction = false;
        try {
            LecteurStructure lecteur(programPath(reponse));
            if (!lecteur.EstStructure()) {
                lecteur.Fermer();
                pasStructure = true;
            } else {
                // The engine refuses a file that exists (3204), on the very path it then creates.
                gDB = gWS.CreateDatabase(CheminBase(lecteur.NomBase()), engine::dbLangGeneral, engine::dbVersion40);
                // One transaction for the whole generation, committed at its end and when it stops on an error.
                gWS.BeginTrans();
                transaction = true;
                TableEnCours table(gDB);
                const auto refuser = [&](const QString& genre, const QString& nom) {
                    refus.push_back({table.Courante().Name(), genre, nom, gErreurStructure});
                };
                // A table's fields go in together: one change of a table already in the database.
                ChampsEnAttente champs(
                    table, [](const ChampLu&) {},
                    [&](const ChampLu& champ) {
                        refuser(QStringLiteral("Champ : "), champ.nom);
                        return true;
                    });
                const auto taille = [](const ChampLu& champ) { return QVariant(champ.taille); };
                for (bool fin = false; !fin;) {
                    const GenreLigne genre = lecteur.Suivante();
                    const QString& ligne = lecteur.Ligne();
                    if (genre == GenreLigne::Champ) {
                        champs.Lire(ligne, taille);
                        continue;
                    }
                    if (genre == GenreLigne::Autre) continue;
                    champs.Appliquer();
                    switch (genre) {
                        case GenreLigne::Table: table.Table(ContenuDe(ligne)); break;
                        case GenreLigne::Index: {
                            const IndexLu index(ligne);
                            if (!index.Ajouter(table.Courante())) refuser(QStringLiteral("Index : "), index.nom);
                            break;
                        }
                        default:
                            table.Terminer();
                            lecteur.Fermer();
                            fin = true;
                            break;
                    }
                    if (genre != GenreLigne::Index && panne()) panne()(ligne);
                }
                transaction = false;
                gWS.CommitTrans();
            }
        } catch (...) {
            erreur = ErreurCourante();
            // What was created until then stays: the database, and the tables appended so far.
            if (transaction) {
                try {
                    gWS.CommitTrans();
                } catch (...) {
                    validation = ErreurCourante();
                }
            }
        }
    }
    if (pasStructure) {
        MsgBox(kPasUnFichierStructure);
    } else if (erreur) {
        MessageErreur(*erreur, MsgIcon::None, MsgButtons::OK, kTitre);
        if (validation) MessageErreur(*validation, MsgIcon::None, MsgButtons::OK, kTitre);
    } else {
        MsgBox(Compte(refus));
    }
}

}  // namespace orv
