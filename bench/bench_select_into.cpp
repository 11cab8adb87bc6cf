// Copying the records of a query into a new table of another database file (the export into the
// transfer database): Database::Execute of the SELECT ... INTO [TableTemp] IN '<file>' that
// engine::dialect::selectInto makes, against SQLite's C API in this same process doing ATTACH of
// the file and CREATE TABLE ... AS SELECT of the same columns. Each side copies into a transfer
// database made anew (CreateDatabase) for the run, left open elsewhere as the program keeps it;
// runs alternate, the median of each side is kept (target: 1.5 at most).
//
//   bench_select_into [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"
#include "engine/Dialect.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace engine;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Clients.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(source, rows);

    const QString select = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM Clients");
    const char* columns = "ID, Nom, Ville, CP, Montant, DateCreation, Actif";
    Database db = DBEngine::Workspaces(0).OpenDatabase(source, false);

    constexpr int kRuns = 5;
    std::vector<double> ours, anchor;
    qint64 oursRows = 0, anchorRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QString a = dir.filePath(QStringLiteral("Base Temporaire %1.mdb").arg(run));
        Database transfer = DBEngine::Workspaces(0).CreateDatabase(a, dbLangGeneral, dbVersion40);
        const QString statement = dialect::selectInto(select, QStringLiteral("TableTemp"), a);
        ours.push_back(bench::seconds([&] {
            db.Execute(statement);
            oursRows = db.RecordsAffected();
        }));
        transfer.Close();
        QFile::remove(a);

        const QString b = dir.filePath(QStringLiteral("Ancre %1.mdb").arg(run));
        DBEngine::Workspaces(0).CreateDatabase(b, dbLangGeneral, dbVersion40).Close();
        anchor.push_back(bench::attachAndCopy(source, b, columns, &anchorRows));
        QFile::remove(b);
    }
    db.Close();

    const double o = bench::median(ours), s = bench::median(anchor);
    std::printf("SELECT ... INTO another file, %lld records, 7 columns (median of %d runs each, in turns)\n", static_cast<long long>(rows), kRuns);
    std::printf("  anchor: SQLite's C API in this process, ATTACH + CREATE TABLE ... AS SELECT\n");
    std::printf("  anchor                              %8.1f ms  (%lld rows)\n", s * 1000, static_cast<long long>(anchorRows));
    std::printf("  Database::Execute                   %8.1f ms  (%lld rows)\n", o * 1000, static_cast<long long>(oursRows));
    std::printf("ratio %-28s %5.2f (target 1.5 at most)%s\n", "Execute / ATTACH + CTAS:", o / s, o / s <= 1.5 ? "" : "  ** over **");
    return 0;
}
