// Structure files on a database of many tables (500 tables of 30 fields and 3 indexes by
// default), each side's median of several runs kept:
//   - the check of the database against its own structure file (opening the database, which
//     reads its catalogue, then StructureControler), against the sqlite3 shell's ".schema" of the
//     same file, the shell's start-up (with the collation's loading) measured and subtracted
//     (target: 5 at most);
//   - the correction after a repair, which recreates every primary and unique index (1,500 by
//     default) through the engine (StructureCorriger), against the sqlite3 shell running the same
//     CREATE INDEX statements in one transaction, its start-up subtracted (target: 2 at most).
//
//   bench_structure_files [tables]        (default 500; the databases are made in a temporary folder)
#include "BenchData.h"
#include "BenchStructure.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "structure/FichierStructure.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureFichier.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace engine;

constexpr int kFields = 30;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString tableName(int t) { return QStringLiteral("Table%1").arg(t, 3, 10, QLatin1Char('0')); }
QString fieldName(int f) { return QStringLiteral("Champ%1").arg(f, 2, 10, QLatin1Char('0')); }

// The three indexes of each table: a primary key and two unique indexes, all of which the repair
// removes. {name, fields, primary}
struct IndexModel {
    const char* name;
    const char* fields;
    bool primary;
};
const IndexModel kIndexes[] = {{"PrimaryKey", "+Champ00", true}, {"Code", "+Champ01", false}, {"NomDate", "+Champ02;-Champ03", false}};

// A database of `tables` tables of 30 fields (Long, Text 50, Date, Double, Memo in turn), with the
// three indexes or without them (as a repair leaves it), made through the engine.
void makeDatabase(const QString& path, int tables, bool withIndexes) {
    const int types[] = {dbLong, dbText, dbDate, dbDouble, dbText, dbLong, dbMemo};
    Database db = DBEngine::Workspaces(0).CreateDatabase(path, dbLangGeneral, dbVersion40);
    for (int t = 0; t < tables; ++t) {
        TableDef td = db.CreateTableDef(tableName(t));
        for (int f = 0; f < kFields; ++f) {
            // The indexed fields are Long and Text.
            const int type = f < 4 ? (f % 2 ? dbText : dbLong) : types[f % 7];
            td.Fields().Append(td.CreateField(fieldName(f), type, type == dbText ? 50 : 0));
        }
        if (withIndexes) {
            for (const auto& i : kIndexes) {
                Index index = td.CreateIndex(QString::fromLatin1(i.name));
                index.setFields(QString::fromLatin1(i.fields));
                index.setPrimary(i.primary);
                index.setUnique(true);
                td.Indexes().Append(index);
            }
        }
        db.TableDefs().Append(td);
    }
    db.Close();
}

// The same indexes as SQL for the shell, in one transaction.
QString createIndexes(int tables) {
    QString sql = QStringLiteral("BEGIN;\n");
    for (int t = 0; t < tables; ++t) {
        for (const auto& i : kIndexes) {
            QStringList columns;
            for (const QString& f : QString::fromLatin1(i.fields).split(QLatin1Char(';')))
                columns << QLatin1Char('"') + f.mid(1) + QLatin1Char('"') + (f.startsWith(QLatin1Char('-')) ? QStringLiteral(" DESC") : QString());
            sql += QStringLiteral("CREATE UNIQUE INDEX \"%1_%2\" ON \"%1\" (%3);\n").arg(tableName(t), QString::fromLatin1(i.name), columns.join(QStringLiteral(", ")));
        }
    }
    return sql + QStringLiteral("COMMIT;\n");
}

void copy(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy the database");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    QTemporaryDir dir;
    bench::PrintedPrompts* printed = bench::structureSetUp(dir);

    const QString full = dir.filePath(QStringLiteral("Base.mdb"));
    const QString repaired = dir.filePath(QStringLiteral("Reparee.mdb"));
    std::printf("bench_structure_files: %d tables x %d fields x %d indexes\n", tables, kFields, int(std::size(kIndexes)));
    std::fflush(stdout);
    const double made = bench::seconds([&] {
        makeDatabase(full, tables, true);
        makeDatabase(repaired, tables, false);
    });
    std::printf("  databases made through the engine in %.1f s\n", made);

    // The structure file of the whole database.
    orv::gDB = DBEngine::Workspaces(0).OpenDatabase(full, true);
    orv::gFichierStructure = QStringLiteral("DAOBase.str");
    const double written = bench::seconds([&] { orv::FichierStructureEcrire(orv::gDB, orv::programPath(orv::gFichierStructure)); });
    orv::gDB.Close();
    std::printf("  structure file written in %.3f s (%.0f KB)\n", written, QFileInfo(orv::programPath(orv::gFichierStructure)).size() / 1024.0);

    const double startup = bench::shellStartup(full);
    std::printf("  sqlite3 shell start-up (with the collation), subtracted below: %.3f s\n", startup);

    // The check against its own file: nothing to report.
    constexpr int kCheckRuns = 5;
    std::vector<double> checkOurs, checkShell;
    for (int run = 0; run < kCheckRuns; ++run) {
        QString report = QStringLiteral("?");
        checkOurs.push_back(bench::seconds([&] {
            orv::gDB = DBEngine::Workspaces(0).OpenDatabase(full, true);
            report = orv::StructureControler();
        }));
        orv::gDB.Close();
        if (!report.isEmpty()) throw std::runtime_error("the check reported differences");
        QString schema;
        checkShell.push_back(bench::runShell(full, QStringLiteral(".schema"), &schema) - startup);
        if (!schema.contains(QStringLiteral("CREATE TABLE"))) throw std::runtime_error("the shell printed no schema");
    }
    const double checkRatio = median(checkOurs) / median(checkShell);
    std::printf("  check against its own file       %8.3f s (median of %d)\n", median(checkOurs), kCheckRuns);
    std::printf("  sqlite3 .schema                  %8.3f s (median of %d, start-up subtracted)\n", median(checkShell), kCheckRuns);
    std::printf("  ratio %.2fx (target <= 5x): %s\n", checkRatio, checkRatio <= 5 ? "ok" : "ABOVE TARGET");
    std::fflush(stdout);

    // The correction after a repair: every index recreated.
    const QString sql = createIndexes(tables);
    constexpr int kCorrectionRuns = 3;
    std::vector<double> correctionOurs, correctionShell;
    for (int run = 0; run < kCorrectionRuns; ++run) {
        const QString work = dir.filePath(QStringLiteral("Travail.mdb"));
        copy(repaired, work);
        orv::gDB = DBEngine::Workspaces(0).OpenDatabase(work, true);
        if (orv::StructureControler().isEmpty()) throw std::runtime_error("the check of the repaired database reported nothing");
        correctionOurs.push_back(bench::seconds([] { orv::StructureCorriger(); }));
        const bool complete = orv::StructureControler().isEmpty();
        orv::gDB.Close();
        if (!complete || printed->shown) throw std::runtime_error("the correction left differences");

        const QString shellWork = dir.filePath(QStringLiteral("Shell.mdb"));
        copy(repaired, shellWork);
        correctionShell.push_back(bench::runShell(shellWork, sql) - startup);
        std::printf("  run %d: correction %.2f s, shell %.3f s\n", run + 1, correctionOurs.back(), correctionShell.back());
        std::fflush(stdout);
    }
    const double correctionRatio = median(correctionOurs) / median(correctionShell);
    std::printf("  correction (%d indexes)         %8.3f s (median of %d)\n", tables * int(std::size(kIndexes)), median(correctionOurs),
                kCorrectionRuns);
    std::printf("  sqlite3 CREATE INDEX x %d, one transaction %8.3f s (median of %d, start-up subtracted)\n",
                tables * int(std::size(kIndexes)), median(correctionShell), kCorrectionRuns);
    std::printf("  ratio %.2fx (target <= 2x): %s\n", correctionRatio, correctionRatio <= 2 ? "ok" : "ABOVE TARGET");
    return 0;
}
