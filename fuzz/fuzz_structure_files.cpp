// Reads a fuzzed structure file (*.str) the three ways the program reads one, in a temporary
// program folder, with every box answered by a script (Yes to "Voulez-vous continuer ?"):
//   - the check of a small database against it (StructureControler), and when it reports
//     differences, the correction (StructureCorriger) and a second check;
//   - the generation of a database from it (BaseGenerer);
//   - when a database was generated, its structure written into a structure file
//     (FichierStructureEcrire) and the database checked against that file: the check must read
//     it to its end and find nothing missing (a finding otherwise).
// An exception that leaves one of these routines is a finding too: each reports its own errors.
//
//   make fuzz
//   cp -r fuzz/corpus-structure /tmp/str-corpus     (libFuzzer adds its finds to the folder)
//   build-fuzz/fuzz/fuzz_structure_files -dict=fuzz/structure.dict -max_len=4096 -max_total_time=600 /tmp/str-corpus

#include "engine/Dao.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "structure/FichierStructure.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureFichier.h"
#include "structure/basStructureGeneration.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace engine;

class FuzzPrompts : public orv::PromptService {
public:
    orv::MsgResult message(const orv::MessageRequest& r) override {
        return r.buttons == orv::MsgButtons::YesNo ? orv::MsgResult::Yes : orv::MsgResult::OK;
    }
    QString input(const orv::InputRequest&) override { return QStringLiteral("Fuzz.str"); }
    QString file(const orv::FileRequest&) override { return {}; }
    QString folder(const orv::FolderRequest&) override { return {}; }
    int exec(QDialog&) override { return 0; }
};

QTemporaryDir* dossier = nullptr;
QString modele;

[[noreturn]] void finding(const char* what, const QString& detail) {
    std::fprintf(stderr, "FINDING: %s\n  %s\n", what, detail.toUtf8().constData());
    std::abort();
}

template <class Work>
void sansException(const char* what, Work&& work) {
    try {
        work();
    } catch (const EngineError& e) {
        finding(what, QString::number(e.number()) + QStringLiteral(" ") + e.description());
    } catch (const std::exception& e) {
        finding(what, QString::fromUtf8(e.what()));
    } catch (...) {
        finding(what, QStringLiteral("unknown exception"));
    }
}

void fermer() {
    if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
    orv::gDB = Database();
}

// Empties a folder of what a run left there.
void vider(const QString& chemin) {
    QDir d(chemin);
    for (const QString& nom : d.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString p = d.filePath(nom);
        if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink()) QDir(p).removeRecursively();
        else QFile::remove(p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    dossier = new QTemporaryDir();
    QDir(dossier->path()).mkpath(QStringLiteral("programme"));
    QDir(dossier->path()).mkpath(QStringLiteral("config"));
    QDir(dossier->path()).mkpath(QStringLiteral("travail"));
    qputenv("ORVANEDB_HOME", dossier->filePath(QStringLiteral("programme")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dossier->filePath(QStringLiteral("config")).toLocal8Bit());
    new QApplication(*argc, *argv);
    orv::setPrompts(std::make_unique<FuzzPrompts>());
    orv::gWS = DBEngine::Workspaces(0);

    // The database the files are checked against: two tables, a few records.
    modele = dossier->filePath(QStringLiteral("Modele.mdb"));
    Database db = orv::gWS.CreateDatabase(modele, dbLangGeneral, dbVersion40);
    TableDef clients = db.CreateTableDef(QStringLiteral("Clients"));
    clients.Fields().Append(clients.CreateField(QStringLiteral("Id"), dbLong));
    clients.Fields().Append(clients.CreateField(QStringLiteral("Nom"), dbText, 50));
    clients.Fields().Append(clients.CreateField(QStringLiteral("Ville"), dbText, 30));
    Index pk = clients.CreateIndex(QStringLiteral("PrimaryKey"));
    pk.setFields(QStringLiteral("+Id"));
    pk.setPrimary(true);
    pk.setUnique(true);
    clients.Indexes().Append(pk);
    db.TableDefs().Append(clients);
    TableDef zones = db.CreateTableDef(QStringLiteral("Zones"));
    zones.Fields().Append(zones.CreateField(QStringLiteral("Code"), dbText, 5));
    db.TableDefs().Append(zones);
    db.Execute(QStringLiteral("INSERT INTO Clients (Id, Nom, Ville) VALUES (1, 'Alice', 'Paris')"));
    db.Execute(QStringLiteral("INSERT INTO Clients (Id, Nom) VALUES (2, 'Bruno')"));
    db.Close();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString programme = orv::programFolder();
    const QString travail = dossier->filePath(QStringLiteral("travail"));
    vider(programme);
    vider(travail);
    {
        QFile f(programme + QStringLiteral("/Fuzz.str"));
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) return 0;
    }

    // The check and the correction of a copy of the model.
    const QString base = travail + QStringLiteral("/Base.mdb");
    if (!QFile::copy(modele, base)) return 0;
    sansException("check and correction", [&] {
        orv::gDB = orv::gWS.OpenDatabase(base, true);
        orv::gFichierStructure = QStringLiteral("Fuzz.str");
        if (!orv::StructureControler().isEmpty()) {
            orv::StructureCorriger();
            orv::StructureControler();
        }
        fermer();
    });

    // The generation, then the structure of what it made written and read back.
    sansException("generation", [] { orv::BaseGenerer(); });
    if (!orv::gDB.isNull() && orv::gDB.IsOpen()) {
        sansException("round trip", [&] {
            const QString ecrit = QStringLiteral("Relu.str");
            orv::FichierStructureEcrire(orv::gDB, orv::programPath(ecrit));
            orv::gFichierStructure = ecrit;
            bool lu = false;
            const QString rapport = orv::StructureControler(&lu);
            if (!lu || !rapport.isEmpty()) finding("a generated database differs from its own structure file", rapport);
        });
    }
    fermer();
    return 0;
}
