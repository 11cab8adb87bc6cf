// Repair and compaction of the selected database.
//
// The database file itself is never written: the backup and every intermediate result are
// separate files, and the database is replaced by the compacted copy in one rename once that copy
// is complete and verified. While the repair runs the database is held open exclusively, so that
// nobody opens it in the meantime.
#include "shell/basDBReparation.h"

#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

const QString kTitreReparation = QStringLiteral("Compactage/Réparation de base");

std::function<void(EtapeReparation)>& panne() {
    static std::function<void(EtapeReparation)> hook;
    return hook;
}

void etape(EtapeReparation e) {
    if (panne()) panne()(e);
}

// Writes every byte of `source` to `destination` through a temporary file that takes the
// destination's name only once it is complete and on disk: a failed copy leaves the destination
// as it was. `e` names the step for the tests' failures, which strike in the middle of the copy.
void CopierFichier(const QString& source, const QString& destination, EtapeReparation e) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(source)) ErreurFichier(53, QStringLiteral("Fichier introuvable"), source, {});
        ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), source, in.errorString());
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), destination, out.errorString());
    QByteArray buffer;
    for (;;) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty()) break;
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            ErreurFichier(61, QStringLiteral("Disque plein ou erreur d'écriture"), destination, out.errorString());
        }
        etape(e);
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        ErreurFichier(57, QStringLiteral("Erreur d'entrée/sortie sur un périphérique"), source, in.errorString());
    }
    // The buffer's last bytes first: a commit does not look at what its own flush says.
    if (!out.flush()) {
        const QString cause = out.errorString();
        out.cancelWriting();
        ErreurFichier(61, QStringLiteral("Disque plein ou erreur d'écriture"), destination, cause);
    }
    if (!out.commit()) ErreurFichier(61, QStringLiteral("Disque plein ou erreur d'écriture"), destination, out.errorString());
}

void SupprimerFichier(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    QFile f(path);
    if (!f.remove()) ErreurFichier(70, QStringLiteral("Permission refusée"), path, f.errorString());
}

// Removes a file of our own on the way out, whatever happened.
struct FichierTemporaire {
    QString path;
    ~FichierTemporaire() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

void Synchroniser(const QString& path, bool dossier) {
    const int fd = ::open(QFile::encodeName(path).constData(), (dossier ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (dossier) return;  // some file systems refuse to open folders this way
        ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const bool ok = ::fsync(fd) == 0 || dossier;
    const int err = errno;
    ::close(fd);
    if (!ok) ErreurFichier(57, QStringLiteral("Erreur d'entrée/sortie sur un périphérique"), path, QString::fromLocal8Bit(std::strerror(err)));
}

// Puts `source` in the place of `destination` in one step: a reader sees either the old file or
// the new one, never a part of either.
void Remplacer(const QString& source, const QString& destination) {
    Synchroniser(source, false);
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) != 0)
        ErreurFichier(75, QStringLiteral("Erreur d'accès au chemin/fichier"), destination, QString::fromLocal8Bit(std::strerror(errno)));
    Synchroniser(QFileInfo(destination).absolutePath(), true);
}

// Closes a database on every path out of a block.
struct BaseFermeture {
    engine::Database db;
    ~BaseFermeture() {
        if (db.isNull()) return;
        try {
            db.Close();
        } catch (...) {
        }
    }
};

// What the repair must keep of a database: its tables; for each local one its fields (name,
// type, size, rules, default), its records and its indexes other than the primary and unique
// ones, which the repair removes; for a linked one its source (whose fields are that source's
// business, which may be out of reach).
QMap<QString, QString> Description(const engine::Database& db) {
    QMap<QString, QString> tables;
    const auto defs = db.TableDefs();
    for (const engine::TableDef t : defs) {
        // The engine's own tables change with any structure change.
        if ((t.Attributes() & engine::dbSystemObject) == engine::dbSystemObject && t.Connect().isEmpty()) continue;
        if (!t.Connect().isEmpty()) {
            tables.insert(t.Name(), QStringLiteral("lien ") + t.Connect() + QLatin1Char('|') + t.SourceTableName());
            continue;
        }
        QStringList parts;
        const auto fields = t.Fields();
        for (const engine::Field f : fields)
            parts << f.Name() + QLatin1Char(':') + QString::number(f.Type()) + QLatin1Char(':') + QString::number(f.Size()) + QLatin1Char(':') +
                         QString::number(f.Required()) + QString::number(f.AllowZeroLength()) + QLatin1Char(':') + f.DefaultValue();
        const auto indexes = t.Indexes();
        for (const engine::Index i : indexes)
            if (!i.Primary() && !i.Unique()) parts << QStringLiteral("index ") + i.Name() + QLatin1Char(':') + i.Fields();
        engine::Recordset n = db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM [") + t.Name() + QLatin1Char(']'), engine::dbOpenSnapshot);
        parts << QStringLiteral("enregistrements ") + n.Fields()[0].Value().toString();
        n.Close();
        tables.insert(t.Name(), parts.join(QLatin1Char('|')));
    }
    return tables;
}

QMap<QString, QString> Description(const QString& path) {
    BaseFermeture base{gWS.OpenDatabase(path, false)};
    return Description(base.db);
}

// Removes what an earlier repair stopped on the way (a kill, a power cut) left beside the
// database: its working copy with the journal of its unfinished write, which SQLite would
// otherwise play into the next working copy, and its compacted copy.
void NettoyerReparationInterrompue(const QString& travail, const QString& temporaire) {
    for (const QString& f : {travail, temporaire}) {
        for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-compact"), QStringLiteral("-compact-journal"), QString()})
            SupprimerFichier(f + suffix);
        engine::DBEngine::RemoveLockFile(f);
    }
}

}  // namespace

void setPanneReparation(std::function<void(EtapeReparation)> hook) { panne() = std::move(hook); }

QString TelephoneAssistance() {
    return GetSetting(kAppName, QStringLiteral("Assistance"), QStringLiteral("Telephone"), QStringLiteral("01 99 00 00 00"));
}

void IndexUniquesSupprimer(const QString& sBase) {
    BaseFermeture base{gWS.OpenDatabase(sBase, false)};
    const auto tables = base.db.TableDefs();
    for (const engine::TableDef table : tables) {
        if (table.Name().startsWith(QStringLiteral("MSys"), Qt::CaseSensitive)) continue;
        if (!table.Connect().isEmpty()) continue;
        QStringList noms;
        const auto indexes = table.Indexes();
        for (const engine::Index index : indexes)
            if (index.Primary() || index.Unique()) noms << index.Name();
        for (const QString& nom : noms) table.Indexes().Delete(nom);
    }
    engine::Database db = base.db;
    base.db = engine::Database();
    db.Close();
}

bool BaseCompacter() {
    if (!EstCheminMdb(gBase)) return false;
    const QString base = gBase;
    const QString souche = base.left(base.size() - 4);
    const QString sauvegarde = souche + QStringLiteral(".BAK");
    const QString temporaire = souche + QStringLiteral("X.mdb");
    FichierTemporaire travail;
    FichierTemporaire compacte;
    try {
        // A lock file held by a live connection means the database is in use: deleting it would
        // not close that connection. One left behind with nobody connected is removed.
        const auto refuser = [&base] {
            MsgBox(QStringLiteral("Le fichier ") + base + QStringLiteral(" doit être fermé.") + vbCrLf +
                   QStringLiteral("Assurez-vous qu'aucun utilisateur n'est connecté à cette base."));
            return false;
        };
        if (!engine::DBEngine::RemoveLockFile(base)) return refuser();

        // Nobody may open the database until it has been put back.
        BaseFermeture garde;
        try {
            garde.db = gWS.OpenDatabase(base, true);
        } catch (...) {
            // Someone opened it in the meantime.
            if (engine::DBEngine::IsInUse(base)) return refuser();
            throw;
        }

        // What the repaired database must hold, read from the database itself.
        const QMap<QString, QString> attendu = Description(garde.db);

        CopierFichier(base, sauvegarde, EtapeReparation::Sauvegarde);

        // Index removal and compaction work on a copy of the database.
        const QString copieTravail = souche + QStringLiteral("X.mdb.tmp");
        NettoyerReparationInterrompue(copieTravail, temporaire);
        travail.path = copieTravail;
        CopierFichier(base, travail.path, EtapeReparation::CopieTravail);

        etape(EtapeReparation::IndexSuppression);
        IndexUniquesSupprimer(travail.path);

        etape(EtapeReparation::Compactage);
        compacte.path = temporaire;
        engine::DBEngine::CompactDatabase(travail.path, temporaire, QString(), engine::dbDecrypt);

        etape(EtapeReparation::Verification);
        if (Description(temporaire) != attendu)
            throw engine::EngineError(3049,
                                      QStringLiteral("La copie compactée ne contient pas toutes les tables, tous les champs ou tous les "
                                                     "enregistrements de la base ; la base n'a pas été remplacée."),
                                      kTitreProgramme);
        QFile::setPermissions(temporaire, QFileInfo(base).permissions());

        etape(EtapeReparation::Remplacement);
        Remplacer(temporaire, base);
        compacte.path.clear();
        return true;
    } catch (...) {
        const ErreurInfo erreur = ErreurCourante();
        MsgBox(QString::number(erreur.Number) + QStringLiteral(" : ") + erreur.Description, MsgButtons::OK, MsgIcon::None,
               kTitreReparation);
        return false;
    }
}

}  // namespace orv
