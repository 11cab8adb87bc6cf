// The support archive of a 1,000,000-row database against `zip -6` on the same file, in the same
// run. zip's own start-up (the time it takes to pack an empty file) is measured and subtracted
// from its figures. Prints both times (medians), the archive sizes and the ratio (target: at
// most 1.1).
//
//   bench_zip [rows] [runs]     (defaults: 1000000 rows, 5 runs)

#include "archive/basSOS.h"
#include "platform/Prompts.h"
#include "platform/ZipComposant.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Processor time (user + system) of this process, or of its finished children, in seconds.
double tempsProcesseur(int qui) {
    rusage u{};
    getrusage(qui, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Mesure {
    double mur = -1.0;        // elapsed time
    double processeur = 0.0;  // processor time
};

// The test database: a table Clients (ID, Nom, Ville, CP, Montant, DateCreation, Actif) of `rows`
// rows, stored as the engine stores them (currency times 10000, dates as days since 30/12/1899,
// booleans -1/0).
bool genererBase(const QString& chemin, int rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(chemin).constData(), &db) != SQLITE_OK) return false;
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") &&
              exec("CREATE TABLE Clients (ID INTEGER PRIMARY KEY, Nom TEXT, Ville TEXT, CP TEXT, Montant INTEGER, "
                   "DateCreation REAL, Actif INTEGER)") &&
              exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Clients VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr) == SQLITE_OK;
    const char* villes[] = {"Paris", "Lyon", "Marseille", "Toulouse", "Nantes", "Lille", "Rennes", "Bordeaux",
                            "Strasbourg", "Montpellier", "Grenoble", "Dijon", "Angers", "Nîmes", "Brest", "Tours"};
    quint64 alea = 0x9E3779B97F4A7C15ull;
    auto suivant = [&] {
        alea ^= alea << 13;
        alea ^= alea >> 7;
        alea ^= alea << 17;
        return alea;
    };
    for (int n = 1; ok && n <= rows; ++n) {
        const QByteArray nom = "Nom" + QByteArray::number(n);
        const quint64 r = suivant();
        const QByteArray cp = QByteArray::number(10000 + int(r % 85000));
        sqlite3_bind_int(st, 1, n);
        sqlite3_bind_text(st, 2, nom.constData(), int(nom.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, villes[(r >> 20) % 16], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, cp.constData(), int(cp.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, qint64((r >> 24) % 100000000));
        sqlite3_bind_double(st, 6, 36526.0 + double((r >> 40) % 9000) + double((r >> 8) % 86400) / 86400.0);
        sqlite3_bind_int(st, 7, (r >> 33) & 1 ? -1 : 0);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && exec("COMMIT");
    sqlite3_close(db);
    return ok;
}

// Our support archive: the compression routine on the window's path, progress handled as the
// window does (pending events run at each report).
Mesure avecNosRoutines(const QString& archive, const QString& dossier, const QString& fichier) {
    QFile::remove(archive);
    orv::ZipComposant zip;
    QTreeWidget liste;
    liste.setColumnCount(4);
    QObject::connect(&zip, &orv::ZipComposant::Progression,
                     [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    orv::gZip = &zip;
    orv::gListeZip = &liste;
    orv::FichierZipDefinir(archive);
    orv::gDossierBase = dossier;
    QElapsedTimer t;
    const double cpu = tempsProcesseur(RUSAGE_SELF);
    t.start();
    const bool ok = orv::ZipCompresser(fichier);
    Mesure m;
    if (ok) m.mur = double(t.nsecsElapsed()) / 1e9;
    m.processeur = tempsProcesseur(RUSAGE_SELF) - cpu;
    orv::ZipFermer();
    orv::gFichierZip.clear();
    orv::gZip = nullptr;
    orv::gListeZip = nullptr;
    return m;
}

Mesure avecZip(const QString& archive, const QString& dossier, const QString& fichier) {
    QFile::remove(archive);
    QProcess p;
    p.setWorkingDirectory(dossier);
    QElapsedTimer t;
    const double cpu = tempsProcesseur(RUSAGE_CHILDREN);
    t.start();
    p.start(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), archive, fichier});
    Mesure m;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return m;
    m.mur = double(t.nsecsElapsed()) / 1e9;
    m.processeur = tempsProcesseur(RUSAGE_CHILDREN) - cpu;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        std::printf("bench_zip: the zip command is missing (Debian package zip)\n");
        return 1;
    }

    QTemporaryDir tmp;
    const QString dossier = tmp.path() + QStringLiteral("/Bases/");
    QDir().mkpath(dossier);
    const QString fichier = QStringLiteral("Clients.mdb");
    QElapsedTimer g;
    g.start();
    if (!genererBase(dossier + fichier, rows)) {
        std::printf("bench_zip: the database could not be generated\n");
        return 1;
    }
    const qint64 taille = QFileInfo(dossier + fichier).size();
    std::printf("database: %d rows, %.1f MB, generated in %.2f s\n", rows, double(taille) / 1e6,
                double(g.nsecsElapsed()) / 1e9);

    const QString notre = tmp.path() + QStringLiteral("/EnvoiOrvane.zip");
    const QString leur = tmp.path() + QStringLiteral("/zip6.zip");
    // zip's start-up: an empty file packed, the median of five runs.
    QFile vide(dossier + QStringLiteral("vide.txt"));
    vide.open(QIODevice::WriteOnly);
    vide.close();
    std::vector<double> demarrages, demarragesCpu;
    for (int i = 0; i < 5; ++i) {
        const Mesure m = avecZip(tmp.path() + QStringLiteral("/vide.zip"), dossier, QStringLiteral("vide.txt"));
        demarrages.push_back(m.mur);
        demarragesCpu.push_back(m.processeur);
    }
    const double demarrage = mediane(demarrages), demarrageCpu = mediane(demarragesCpu);
    std::printf("anchor: zip -6 as a separate program, its start-up (%.2f ms, cpu %.2f ms: an empty file packed) measured and subtracted; medians\n",
                demarrage * 1000, demarrageCpu * 1000);

    std::vector<double> notreMur, notreCpu, zipMur, zipCpu;
    for (int i = 0; i < runs; ++i) {
        // Alternate the two so that the file cache favours neither.
        const Mesure a = avecNosRoutines(notre, dossier, fichier);
        const Mesure b = avecZip(leur, dossier, fichier);
        if (a.mur < 0 || b.mur < 0) {
            std::printf("bench_zip: a compression failed (ours %.3f, zip %.3f)\n", a.mur, b.mur);
            return 1;
        }
        std::printf("run %d: support archive %.3f s (cpu %.3f s), zip -6 %.3f s (cpu %.3f s), its start-up subtracted\n", i + 1, a.mur,
                    a.processeur, b.mur - demarrage, b.processeur - demarrageCpu);
        notreMur.push_back(a.mur);
        notreCpu.push_back(a.processeur);
        zipMur.push_back(b.mur - demarrage);
        zipCpu.push_back(b.processeur - demarrageCpu);
    }
    const Mesure medianeNotre{mediane(notreMur), mediane(notreCpu)}, medianeZip{mediane(zipMur), mediane(zipCpu)};
    std::printf("support archive: %.3f s (cpu %.3f s), %.1f MB\n", medianeNotre.mur, medianeNotre.processeur,
                double(QFileInfo(notre).size()) / 1e6);
    std::printf("zip -6:          %.3f s (cpu %.3f s), %.1f MB\n", medianeZip.mur, medianeZip.processeur,
                double(QFileInfo(leur).size()) / 1e6);
    const double ratio = medianeNotre.mur / medianeZip.mur;
    std::printf("processor-time ratio: %.2fx\n", medianeNotre.processeur / medianeZip.processeur);
    std::printf("ratio support archive / zip -6: %.2fx (target <= 1.10x) %s\n", ratio, ratio <= 1.1 ? "ok" : "OVER TARGET");
    return 0;
}
