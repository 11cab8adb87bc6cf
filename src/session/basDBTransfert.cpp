#include "session/basDBTransfert.h"

#include "engine/Dialect.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace orv {

QString gCheminTransfert;
engine::Database gDBTransfert;

namespace {

const QString kTitreExport = QStringLiteral("OrvaneDB : Export ");

bool TransfertOuvert() { return !gDBTransfert.isNull() && gDBTransfert.IsOpen(); }

void TransfertFermer() {
    engine::Database db = gDBTransfert;
    gDBTransfert = engine::Database();
    db.Close();
}

void TransfertRouvrir() { gDBTransfert = gWS.OpenDatabase(gCheminTransfert, false); }

// The new transfer databases are made beside the file under hidden names of this form.
QString PrefixeProvisoire() { return QStringLiteral(".") + QFileInfo(gCheminTransfert).completeBaseName() + QStringLiteral("-"); }

// Removes a database that never took its place, with its journal and lock file.
void ProvisoireSupprimer(const QString& chemin) {
    QFile::remove(chemin);
    QFile::remove(chemin + QStringLiteral("-journal"));
    engine::DBEngine::RemoveLockFile(chemin);
}

// What an export stopped on the way (a killed program) left beside the file: the new database
// that never took its place. One a live program still works on stays.
void RestesSupprimer() {
    const QFileInfo cible(gCheminTransfert);
    const QDir dossier = cible.absoluteDir();
    const QStringList restes = dossier.entryList({PrefixeProvisoire() + QStringLiteral("??????.mdb")}, QDir::Files | QDir::Hidden);
    for (const QString& nom : restes) {
        const QString chemin = dossier.filePath(nom);
        if (!engine::DBEngine::IsInUse(chemin)) ProvisoireSupprimer(chemin);
    }
}

// The question asked before a new transfer database takes the place of the file: true when
// there is no file, or when the user lets it go.
bool RemplacementAccepte() {
    if (!FichierExiste(gCheminTransfert)) return true;
    return MsgBox(QStringLiteral("Une base de transfert existe déjà.") + vbCrLf + QStringLiteral("Voulez-vous la supprimer (conseillé) ?"),
                  MsgButtons::YesNo, MsgIcon::None, kTitreProgramme, 1) == MsgResult::Yes;
}

[[noreturn]] void FichierOccupe() {
    ErreurFichier(70, QStringLiteral("Permission refusée"), gCheminTransfert, QStringLiteral("fichier en cours d'utilisation"));
}

// Raises 70 while a connection other than the program's own (a linked table of the open database
// that has been read, another program) holds the transfer database: the file is not replaced. The
// program's own connection stays open on it.
void FichierLibreVerifier() {
    if (!FichierExiste(gCheminTransfert)) return;
    const bool ouverte = TransfertOuvert();
    if (ouverte) TransfertFermer();
    const bool occupe = engine::DBEngine::IsInUse(gCheminTransfert);
    if (ouverte) TransfertRouvrir();
    if (occupe) FichierOccupe();
}

// A new, empty transfer database, made under a hidden name of its own beside the file. It takes
// the file's place in one step once complete (MettreEnPlace); until then the file stays as it
// was, and a new database that does not take its place is removed.
class NouvelleBase {
public:
    NouvelleBase() {
        const QFileInfo cible(gCheminTransfert);
        QTemporaryFile t(cible.absolutePath() + QStringLiteral("/") + PrefixeProvisoire() + QStringLiteral("XXXXXX.mdb"));
        if (!t.open()) ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), cible.absolutePath(), CauseSysteme(errno));
        const QString nom = t.fileName();
        t.remove();
        gWS.CreateDatabase(nom, engine::dbLangGeneral, engine::dbVersion40).Close();
        chemin_ = nom;
    }
    ~NouvelleBase() {
        if (!chemin_.isEmpty()) ProvisoireSupprimer(chemin_);
    }
    NouvelleBase(const NouvelleBase&) = delete;
    NouvelleBase& operator=(const NouvelleBase&) = delete;

    const QString& Chemin() const { return chemin_; }

    // The program's own connection to the old file goes first: it must never write on into a
    // file replaced under it. Another connection still holding the file refuses the replacement
    // (70); the old file then stays, and so does the program's connection to it. Afterwards
    // gDBTransfert is the new database.
    void MettreEnPlace() {
        const bool ouverte = TransfertOuvert();
        if (ouverte) TransfertFermer();
        try {
            if (FichierExiste(gCheminTransfert) && engine::DBEngine::IsInUse(gCheminTransfert)) FichierOccupe();
            if (std::rename(QFile::encodeName(chemin_).constData(), QFile::encodeName(gCheminTransfert).constData()) != 0)
                ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), gCheminTransfert, CauseSysteme(errno));
        } catch (...) {
            if (ouverte) SansErreur([] { TransfertRouvrir(); });
            throw;
        }
        chemin_.clear();
        TransfertRouvrir();
    }

private:
    QString chemin_;
};

bool TransfertCreer() {
    // No: the existing file stays as it is and nothing is opened.
    if (!RemplacementAccepte()) return true;
    FichierLibreVerifier();
    NouvelleBase nouvelle;
    nouvelle.MettreEnPlace();
    return true;
}

}  // namespace

bool BaseTransfert(const QString& Action) {
    try {
        gCheminTransfert = programPath(QStringLiteral("Base Temporaire.mdb"));
        const QString action = Action.toUpper();
        if (action == QLatin1String("E")) return FichierExiste(gCheminTransfert);
        if (action == QLatin1String("O")) {
            if (!FichierExiste(gCheminTransfert)) return false;
            gDBTransfert = gWS.OpenDatabase(gCheminTransfert, false);
            return true;
        }
        if (action == QLatin1String("C")) return TransfertCreer();
        if (action == QLatin1String("F")) {
            if (!TransfertOuvert()) return false;
            TransfertFermer();
            return true;
        }
        return false;
    } catch (...) {
        MessageErreur(ErreurCourante());
        return false;
    }
}

bool TableLiberer(const QString& Nom, engine::Database db) {
    try {
        if (db.isNull() || !db.IsOpen() || !db.TableDefs().Contains(Nom)) return true;
    } catch (...) {
        return true;
    }
    if (MsgBox(QStringLiteral("La table ") + Nom + QStringLiteral(" existe déjà. Voulez-vous la supprimer ?"), MsgButtons::YesNo,
               MsgIcon::None, kTitreProgramme, 1) == MsgResult::No)
        return false;
    // A deletion refused here is met, and reported, by the caller's next step.
    SansErreur([&] { db.TableDefs().Delete(Nom); });
    return true;
}

void TransfertExporter(const QString& SQL) {
    // The new transfer database when the file is to be replaced (or there is none yet): the
    // records go there, and it takes the file's place only once they are all in.
    std::optional<NouvelleBase> nouvelle;
    try {
        gCheminTransfert = programPath(QStringLiteral("Base Temporaire.mdb"));
        RestesSupprimer();
        if (RemplacementAccepte()) {
            FichierLibreVerifier();
            nouvelle.emplace();
        }
    } catch (...) {
        // The file cannot be replaced: the export says so and goes no further.
        MessageErreur(ErreurCourante());
        return;
    }
    try {
        QString nom;
        for (;;) {
            nom = InputBox(QStringLiteral("Nom de la nouvelle table ?"), QStringLiteral("Exportation de données"), QStringLiteral("TableTemp"));
            if (nom.isEmpty()) {
                // The user let the old file go: the new, empty one takes its place.
                if (nouvelle) nouvelle->MettreEnPlace();
                return;
            }
            // A new database holds no table in the way.
            if (TableLiberer(nom, nouvelle ? engine::Database() : gDBTransfert)) break;
        }
        // The dialect places "INTO [nom] IN 'path'" before the outer FROM of the text; the engine
        // makes the table and copies the records in one transaction.
        gDB.Execute(engine::dialect::selectInto(SQL, nom, nouvelle ? nouvelle->Chemin() : gCheminTransfert));
        const qint64 nombre = gDB.RecordsAffected();
        if (nouvelle) nouvelle->MettreEnPlace();
        MsgBox(QString::number(nombre) + QStringLiteral(" enregistrements ont été exportés."));
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, kTitreExport);
    }
}

void TablesAttacher() {
    try {
        if (!BaseTransfert(QStringLiteral("O"))) return;
        int nombre = 0;
        for (const engine::TableDef table : gDBTransfert.TableDefs()) {
            // Linked tables, the engine's system tables and any other table with an attribute set
            // stay out.
            if (table.Attributes() != 0) continue;
            const QString nom = table.Name();
            // The open database keeps its own table of that name when the user says so.
            if (!TableLiberer(nom, gDB)) continue;
            engine::TableDef lien = gDB.CreateTableDef(nom);
            lien.setConnect(QStringLiteral(";DATABASE=") + gCheminTransfert);
            lien.setSourceTableName(nom);
            gDB.TableDefs().Append(lien);
            ++nombre;
        }
        if (nombre == 0) MsgBox(QStringLiteral("Aucune table"));
        else if (nombre == 1) MsgBox(QStringLiteral("Une table temporaire a été attachée dans la base."));
        else MsgBox(QString::number(nombre) + QStringLiteral(" tables temporaires ont été attachées dans la base."));
    } catch (...) {
        MessageErreur(ErreurCourante());
    }
}

}  // namespace orv
