// CompactDatabase against SQLite's VACUUM INTO through the C API, on the same generated file in
// the same process (medians of five runs, in turns). CompactDatabase also checks the copy
// (catalogue and page structure) before it returns.
//   bench_compact [rows]      (1,000,000 rows by default)
#include "BenchData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Clients.mdb"));
    const double generation = bench::seconds([&] { bench::generateClients(source, rows); });
    std::printf("bench_compact: %lld rows, %.1f MB, generated in %.2f s\n", static_cast<long long>(rows),
                QFileInfo(source).size() / 1e6, generation);

    std::vector<double> oursRuns, sqliteRuns;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const QString a = dir.filePath(QStringLiteral("A%1.mdb").arg(round));
        const QString b = dir.filePath(QStringLiteral("B%1.mdb").arg(round));
        oursRuns.push_back(bench::seconds([&] { engine::DBEngine::CompactDatabase(source, a, {}, engine::dbDecrypt); }));
        const QByteArray vacuum = QStringLiteral("VACUUM INTO '%1'").arg(QString(b).replace(QLatin1Char('\''), QLatin1String("''"))).toUtf8();
        sqliteRuns.push_back(bench::seconds([&] { bench::Anchor(source).exec(vacuum.constData()); }));
        QFile::remove(a);
        QFile::remove(b);
    }
    // For reference: SQLite's full page-by-page check of such a copy, which CompactDatabase does
    // not run (its own check reads every page and compares the record counts).
    const QString copy = dir.filePath(QStringLiteral("Copie.mdb"));
    engine::DBEngine::CompactDatabase(source, copy, {}, engine::dbDecrypt);
    const double quickCheck = bench::seconds([&] { bench::Anchor(copy).run("PRAGMA quick_check"); });
    const double ours = bench::median(oursRuns), shell = bench::median(sqliteRuns);
    const double ratio = ours / shell;
    bench::printAnchor();
    std::printf("  CompactDatabase (copy + check)   %8.3f s\n", ours);
    std::printf("  C API VACUUM INTO (its opening included) %8.3f s\n", shell);
    std::printf("  (PRAGMA quick_check of the copy  %8.3f s, for reference)\n", quickCheck);
    std::printf("  ratio %.2fx (target <= 1.30x): %s\n", ratio, ratio <= 1.3 ? "ok" : "ABOVE TARGET");
    return 0;
}
