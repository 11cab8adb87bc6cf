#pragma once
// Helpers of the support archive tests: small files, the archive's bytes, `unzip -t`, and a zip
// component whose reading of a file breaks down part way (a failing disk).

#include "archive/basSOS.h"
#include "platform/ZipComposant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <zip.h>

namespace ziptest {

inline QString ecrire(const QString& chemin, int taille, char graine = 'a') {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QByteArray d;
    for (int i = 0; d.size() < taille; ++i) d += QByteArray("enregistrement ") + graine + QByteArray::number(i) + '\n';
    d.truncate(taille);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(d);
    return chemin;
}

inline QByteArray octets(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList contenuDossier(const QString& dossier) {
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Exit code of `unzip -tq` on the archive (0: every entry reads back with a good CRC).
inline int unzipTest(const QString& archive) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    if (!p.waitForFinished()) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The rows of a list view, each as its four columns joined by " | ".
inline QStringList lignes(const QTreeWidget* liste) {
    QStringList out;
    for (int i = 0; liste && i < liste->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = liste->topLevelItem(i);
        out << QStringList{it->text(0), it->text(1), it->text(2), it->text(3)}.join(QStringLiteral(" | "));
    }
    return out;
}

// A zip component whose file reading fails with a read error after `limite` bytes, or at once
// with a libzip error, and which can run something just before a file is read (to remove it, for
// instance).
class ZipDefaillant : public orv::ZipComposant {
public:
    qint64 limite = -1;  // -1: no failure
    int erreurSource = ZIP_ER_OK;  // a libzip error the file's source fails with at once
    std::function<void(const QString&)> avantLecture;

protected:
    zip_source* SourceFichier(zip* archive, const QString& chemin, zip_error* erreur) override {
        if (avantLecture) avantLecture(chemin);
        if (erreurSource != ZIP_ER_OK) {
            zip_error_set(erreur, erreurSource, 0);
            return nullptr;
        }
        if (limite < 0) return orv::ZipComposant::SourceFichier(archive, chemin, erreur);
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            zip_error_set(erreur, ZIP_ER_OPEN, ENOENT);
            return nullptr;
        }
        auto* etat = new Etat{f.readAll(), 0, limite, {}};
        zip_error_init(&etat->erreur);
        return zip_source_function(archive, &Etat::rappel, etat);
    }

private:
    struct Etat {
        QByteArray donnees;
        qint64 position;
        qint64 limite;
        zip_error_t erreur;

        static zip_int64_t rappel(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
            auto* e = static_cast<Etat*>(ud);
            switch (cmd) {
                case ZIP_SOURCE_OPEN: e->position = 0; return 0;
                case ZIP_SOURCE_READ: {
                    if (e->position >= e->limite) {
                        zip_error_set(&e->erreur, ZIP_ER_READ, EIO);
                        return -1;
                    }
                    const qint64 n = std::min<qint64>({qint64(len), e->limite - e->position, e->donnees.size() - e->position});
                    std::memcpy(data, e->donnees.constData() + e->position, size_t(n));
                    e->position += n;
                    return n;
                }
                case ZIP_SOURCE_CLOSE: return 0;
                case ZIP_SOURCE_STAT: {
                    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &e->erreur);
                    if (!st) return -1;
                    zip_stat_init(st);
                    st->valid |= ZIP_STAT_SIZE;
                    st->size = zip_uint64_t(e->donnees.size());
                    return sizeof(zip_stat_t);
                }
                case ZIP_SOURCE_ERROR: return zip_error_to_data(&e->erreur, data, len);
                case ZIP_SOURCE_FREE:
                    zip_error_fini(&e->erreur);
                    delete e;
                    return 0;
                case ZIP_SOURCE_SUPPORTS:
                    return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                          ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
                default:
                    zip_error_set(&e->erreur, ZIP_ER_OPNOTSUPP, 0);
                    return -1;
            }
        }
    };
};

// Puts the archive routines back in their first state.
inline void routinesRemettre() {
    orv::ZipFermer();
    orv::gFichierZip.clear();
    orv::gDossierBase.clear();
    orv::gZip = nullptr;
    orv::gListeZip = nullptr;
    orv::setSourceBase({});
}

}  // namespace ziptest
