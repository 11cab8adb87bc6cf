// The generation of a database from a structure file against the correction of an empty
// database from the same file, both through the program in this process (no program start in
// either figure), each side's median of several runs kept:
//   - generation: BaseGenerer (the answer to its input box scripted), from reading the file to
//     the commit of the new database;
//   - correction: on a new, empty database, the check (StructureControler, which reports every
//     table) and then StructureCorriger, which creates the same tables, fields and indexes.
// Target: the generation takes at most 1.5 times the check and correction.
//
//   bench_structure_generation [tables]   (default 5,000 tables of 30 fields and 3 indexes; files
//                                         in a temporary folder)
#include "BenchData.h"
#include "BenchStructure.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureFichier.h"
#include "structure/basStructureGeneration.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

using namespace engine;

constexpr int kFields = 30;

// The structure file of `tables` tables of 30 fields (Long, Text 50, Date, Double, Memo in turn,
// some with a default value) and 3 indexes (a primary key and two unique indexes).
QByteArray structureFile(int tables) {
    const int types[] = {dbLong, dbText, dbDate, dbDouble, dbText, dbLong, dbMemo};
    QByteArray out = "<BASE>Generee.mdb\r\n";
    for (int t = 0; t < tables; ++t) {
        out += "<TABLE>Table" + QByteArray::number(t) + "\r\n";
        for (int f = 0; f < kFields; ++f) {
            const int type = f < 4 ? (f % 2 ? dbText : dbLong) : types[f % 7];
            const QByteArray size = type == dbText ? "50" : type == dbMemo ? "0" : "8";
            const QByteArray defaut = type == dbLong && f >= 4 ? "0" : "";
            out += "<FIELD>Champ" + QByteArray::number(f) + ";" + QByteArray::number(type) + ";" + size + ";" + defaut + ";Faux;Faux;1\r\n";
        }
        out += "<INDEX>PrimaryKey;+Champ0;Vrai;Vrai\r\n<INDEX>Code;+Champ1;Faux;Vrai\r\n<INDEX>NomDate;+Champ2\xA4-Champ3;Faux;Vrai\r\n";
    }
    return out + "<\\BASE>\r\n";
}

void removeDatabase(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) QFile::remove(path + suffix);
    QFile::remove(DBEngine::LockFilePath(path));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tables = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    bench::PrintedPrompts* boxes = bench::structureSetUp(dir);
    boxes->expected = QStringLiteral("Base générée !");
    orv::gWS = DBEngine::Workspaces(0);

    std::printf("bench_structure_generation: %d tables x %d fields x 3 indexes\n", tables, kFields);
    std::printf("anchor: the correction of the same file by the program in this process, no program start in any figure; medians\n");
    const QString fileName = QStringLiteral("Bench.str");
    {
        QFile file(orv::programPath(fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(structureFile(tables)) < 0) return 1;
    }
    std::printf("  structure file: %.0f KB\n", QFileInfo(orv::programPath(fileName)).size() / 1024.0);
    std::fflush(stdout);

    constexpr int kRuns = 3;
    std::vector<double> generation, correction, correctionOnly;
    const QString generated = orv::programPath(QStringLiteral("Generee.mdb"));
    const QString corrected = dir.filePath(QStringLiteral("Corrigee.mdb"));
    for (int run = 0; run < kRuns; ++run) {
        removeDatabase(generated);
        boxes->answer = fileName;
        generation.push_back(bench::seconds([] { orv::BaseGenerer(); }));
        if (boxes->last != QStringLiteral("Base générée !")) {
            std::printf("  the generation failed: %s\n", qPrintable(boxes->last));
            if (!orv::gDB.isNull()) orv::gDB.Close();
            return 1;
        }
        const int made = orv::gDB.TableDefs().Count();
        orv::gDB.Close();

        removeDatabase(corrected);
        DBEngine::Workspaces(0).CreateDatabase(corrected, dbLangGeneral, dbVersion40).Close();
        orv::gDB = DBEngine::Workspaces(0).OpenDatabase(corrected, true);
        orv::gFichierStructure = fileName;
        double corrige = 0;
        correction.push_back(bench::seconds([&] {
            if (orv::StructureControler().isEmpty()) throw std::runtime_error("the check reported nothing");
            corrige = bench::seconds([] { orv::StructureCorriger(); });
        }));
        correctionOnly.push_back(corrige);
        const bool complete = orv::StructureControler().isEmpty() && orv::gDB.TableDefs().Count() == made;
        orv::gDB.Close();
        if (!complete) throw std::runtime_error("the correction left differences");
        std::printf("  run %d: generation %.2f s, check and correction %.2f s (correction alone %.2f s)\n", run + 1, generation.back(),
                    correction.back(), correctionOnly.back());
        std::fflush(stdout);
    }
    const double ratio = bench::median(generation) / bench::median(correction);
    std::printf("  generation                      %8.2f s (median of %d)\n", bench::median(generation), kRuns);
    std::printf("  check and correction            %8.2f s (median of %d)\n", bench::median(correction), kRuns);
    std::printf("  correction alone                %8.2f s (median of %d)\n", bench::median(correctionOnly), kRuns);
    std::printf("  ratio %.2fx against the check and correction, %.2fx against the correction alone (target <= 1.5x): %s\n", ratio,
                bench::median(generation) / bench::median(correctionOnly), ratio <= 1.5 ? "ok" : "ABOVE TARGET");
    return 0;
}
