#include "structure/basStructureGeneration.h"

#include "engine/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/FichierStructure.h"
#include "structure/basStructure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace orv {

namespace {

const QString kTitre = QStringLiteral("Création de base");

// The database file that a structure file names: a file name alone, in the program folder.
QString CheminBase(const QString& nom) {
    if (nom.isEmpty() || nom == QLatin1String(".") || nom == QLatin1String("..") || nom.contains(QLatin1Char('/')) ||
        nom.contains(QLatin1Char('\\')))
        throw engine::EngineError(52, QStringLiteral("Nom ou numéro de fichier incorrect (") + nom + QLatin1Char(')'), kTitreProgramme);
    return programPath(nom);
}

// A new database under a hidden name of its own in the program folder; `chemin` receives it.
engine::Database CreerProvisoire(QString& chemin) {
    for (int essai = 0;; ++essai) {
        chemin = programPath(QStringLiteral(".BaseGenerer-") + QString::number(QRandomGenerator::global()->generate(), 36) +
                             QStringLiteral(".mdb"));
        try {
            return gWS.CreateDatabase(chemin, engine::dbLangGeneral, engine::dbVersion40);
        } catch (const engine::EngineError& e) {
            const bool prise = e.number() == engine::errorNumber(engine::Err::DatabaseExists);
            chemin.clear();
            if (!prise || essai >= 9) throw;
        }
    }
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

void BaseGenerer() {
    const QString reponse = InputBox(QStringLiteral("Nom du fichier de structure ?"), QStringLiteral("Génération de la base"),
                                     QStringLiteral("XX99-99.str"));
    if (reponse.isEmpty()) return;

    std::vector<Refus> refus;
    QString provisoire;
    engine::Database db;
    try {
        LecteurStructure lecteur(programPath(reponse));
        if (!lecteur.EstStructure()) {
            lecteur.Fermer();
            MsgBox(kPasUnFichierStructure);
            return;
        }
        const QString chemin = CheminBase(lecteur.NomBase());
        // An existing file is never replaced.
        if (QFileInfo::exists(chemin) || QFileInfo(chemin).isSymLink()) engine::raise(engine::Err::DatabaseExists, {chemin});
        db = CreerProvisoire(provisoire);

        TableEnCours table(db);
        for (bool fin = false; !fin;) {
            const GenreLigne genre = lecteur.Suivante();
            const QString& ligne = lecteur.Ligne();
            switch (genre) {
                case GenreLigne::Table: table.Table(ContenuDe(ligne)); break;
                case GenreLigne::Champ: {
                    const ChampLu champ(ligne);
                    if (!ChampAjouter(table.Courante(), champ.nom, champ.type, QVariant(champ.taille), QVariant(champ.defaut)))
                        refus.push_back({table.Courante().Name(), QStringLiteral("Champ : "), champ.nom, gErreurStructure});
                    break;
                }
                case GenreLigne::Index: {
                    const IndexLu index(ligne);
                    if (!index.Ajouter(table.Courante())) refus.push_back({table.Courante().Name(), QStringLiteral("Index : "), index.nom, gErreurStructure});
                    break;
                }
                case GenreLigne::Fin:
                    table.Terminer();
                    lecteur.Fermer();
                    fin = true;
                    break;
                case GenreLigne::Autre: break;
            }
        }
        // The complete database takes its name, which nothing may have taken meanwhile.
        db.Close();
        if (!QFile::rename(provisoire, chemin)) {
            if (QFileInfo::exists(chemin)) engine::raise(engine::Err::DatabaseExists, {chemin});
            engine::raise(engine::Err::CannotOpen, {chemin});
        }
        provisoire.clear();
        gDB = gWS.OpenDatabase(chemin, false);
    } catch (...) {
        const ErreurInfo erreur = ErreurCourante();
        // Nothing half made stays behind.
        SansErreur([&] {
            if (!db.isNull() && db.IsOpen()) db.Close();
        });
        if (!provisoire.isEmpty()) {
            QFile::remove(provisoire);
            QFile::remove(engine::DBEngine::LockFilePath(provisoire));
        }
        MessageErreur(erreur, MsgIcon::None, MsgButtons::OK, kTitre);
        return;
    }
    MsgBox(Compte(refus));
}

}  // namespace orv
