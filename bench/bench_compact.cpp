// CompactDatabase against the sqlite3 shell's VACUUM INTO, on the same generated file in the same
// run. CompactDatabase also checks the copy (catalogue and page structure) before it returns.
//   bench_compact [rows]      (1,000,000 rows by default)
#include "BenchData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Clients.mdb"));
    const double generation = bench::seconds([&] { bench::generateClients(source, rows); });
    std::printf("bench_compact: %lld rows, %.1f MB, generated in %.2f s\n", static_cast<long long>(rows),
                QFileInfo(source).size() / 1e6, generation);

    const double startup = bench::shellStartup(source);
    double ours = 1e9, shell = 1e9;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const QString a = dir.filePath(QStringLiteral("A%1.mdb").arg(round));
        const QString b = dir.filePath(QStringLiteral("B%1.mdb").arg(round));
        ours = std::min(ours, bench::seconds([&] { engine::DBEngine::CompactDatabase(source, a, {}, engine::dbDecrypt); }));
        // The shell's own work: its start-up (and the collation's loading) taken away.
        shell = std::min(shell, bench::runShell(source, QStringLiteral("VACUUM INTO ") + bench::sqlText(b)) - startup);
        QFile::remove(a);
        QFile::remove(b);
    }
    // For reference: SQLite's full page-by-page check of such a copy, which CompactDatabase does
    // not run (its own check reads every page and compares the record counts).
    const QString copy = dir.filePath(QStringLiteral("Copie.mdb"));
    engine::DBEngine::CompactDatabase(source, copy, {}, engine::dbDecrypt);
    const double quickCheck = bench::runShell(copy, QStringLiteral("PRAGMA quick_check")) - startup;
    const double ratio = ours / shell;
    std::printf("  CompactDatabase (copy + check)   %8.3f s\n", ours);
    std::printf("  sqlite3 VACUUM INTO              %8.3f s   (shell start-up %.3f s not counted)\n", shell, startup);
    std::printf("  (PRAGMA quick_check of the copy  %8.3f s, for reference)\n", quickCheck);
    std::printf("  ratio %.2fx (target <= 1.30x): %s\n", ratio, ratio <= 1.3 ? "ok" : "ABOVE TARGET");
    return 0;
}
