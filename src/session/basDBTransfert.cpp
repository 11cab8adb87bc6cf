#include "session/basDBTransfert.h"

#include "engine/Dialect.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orv {

QString gCheminTransfert;
engine::Database gDBTransfert;

namespace {

bool TransfertOuvert() { return !gDBTransfert.isNull() && gDBTransfert.IsOpen(); }

void TransfertFermer() {
    engine::Database db = gDBTransfert;
    gDBTransfert = engine::Database();
    db.Close();
}

// A name of its own beside the transfer database, free at the time of the call.
QString NomProvisoire() {
    const QFileInfo cible(gCheminTransfert);
    QTemporaryFile t(cible.absolutePath() + QStringLiteral("/") + cible.completeBaseName() + QStringLiteral(".XXXXXX.mdb"));
    if (!t.open()) ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), cible.absolutePath(), t.errorString());
    const QString nom = t.fileName();
    t.remove();
    return nom;
}

bool TransfertCreer() {
    if (FichierExiste(gCheminTransfert)) {
        const MsgResult reponse = MsgBox(QStringLiteral("Une base de transfert existe déjà.") + vbCrLf +
                                             QStringLiteral("Voulez-vous la supprimer (conseillé) ?"),
                                         MsgButtons::YesNo, MsgIcon::None, kTitreProgramme, 1);
        if (reponse == MsgResult::No) return true;
    }
    // The program's own connection to the transfer database goes first: it must never write on
    // into a file replaced under it.
    if (TransfertOuvert()) TransfertFermer();
    // Another connection (a linked table of the open database, another program) still holds it:
    // the file stays as it is.
    if (FichierExiste(gCheminTransfert) && engine::DBEngine::IsInUse(gCheminTransfert))
        ErreurFichier(70, QStringLiteral("Permission refusée"), gCheminTransfert, QStringLiteral("fichier en cours d'utilisation"));
    // The new database is made under a name of its own and takes the place of the old one in one
    // step once complete: a failure leaves the old file as it was.
    const QString provisoire = NomProvisoire();
    try {
        gWS.CreateDatabase(provisoire, engine::dbLangGeneral, engine::dbVersion40).Close();
        if (std::rename(QFile::encodeName(provisoire).constData(), QFile::encodeName(gCheminTransfert).constData()) != 0)
            ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), gCheminTransfert, QString::fromLocal8Bit(std::strerror(errno)));
    } catch (...) {
        QFile::remove(provisoire);
        throw;
    }
    gDBTransfert = gWS.OpenDatabase(gCheminTransfert, false);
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
    try {
        // When the user keeps the old file, or the creation fails, the export goes into whatever
        // file is there.
        BaseTransfert(QStringLiteral("C"));
        QString nom;
        for (;;) {
            nom = InputBox(QStringLiteral("Nom de la nouvelle table ?"), QStringLiteral("Exportation de données"), QStringLiteral("TableTemp"));
            if (nom.isEmpty()) return;
            if (TableLiberer(nom, gDBTransfert)) break;
        }
        // The dialect places "INTO [nom] IN 'path'" before the outer FROM of the text.
        gDB.Execute(engine::dialect::selectInto(SQL, nom, gCheminTransfert));
        MsgBox(QString::number(gDB.RecordsAffected()) + QStringLiteral(" enregistrements ont été exportés."));
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, QStringLiteral("OrvaneDB : Export "));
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
