// Speed of the engine's record sets on a table of a million records, each against the sqlite3
// shell on the same file in the same run (best of five runs each side, in turns, the shell's start
// included):
//   a. a dynaset opened on SELECT * FROM [Clients], then MoveLast and its exact RecordCount,
//      against the shell's SELECT count(*) FROM Clients (target: 3 at most). The table has no
//      gap in its keys, which the set then knows from the count and the smallest and largest key;
//      the same is timed again at the end, after one record in a thousand has been deleted, when
//      the set reads its keys one by one;
//   b. a Like 'Nom12*' condition: a dynaset on SELECT * ... WHERE [Nom] Like 'Nom12*' and its
//      RecordCount, against the shell's SELECT count(*) ... WHERE Nom LIKE 'Nom12%' (both find
//      the matching rows and count them; target: 1.5 at most). The same condition as the Filter
//      of an open set, the set opened from it timed alone, is printed beside it;
//   c. every field of every record read through the set (MoveNext to the end, each Field's
//      Value), against the shell writing the table as CSV to its output, read by this program
//      (target: 1.2 at most).
//
//   bench_recordset [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

using namespace engine;

// Every field of every record, through MoveNext and the fields' Value; returns the values read.
qint64 readAll(Recordset& rs) {
    const Collection<Field> fieldList = rs.Fields();
    std::vector<Field> fields;
    for (int i = 0; i < fieldList.Count(); ++i) fields.push_back(fieldList.Item(i));
    qint64 values = 0;
    while (!rs.Eof()) {
        for (const Field& f : fields)
            if (!f.Value().isNull()) ++values;
        rs.MoveNext();
    }
    return values;
}

void ratio(const char* what, double ours, double shell, double target) {
    std::printf("ratio %-28s %5.2f (target %.1f at most)%s\n", what, ours / shell, target, ours / shell <= target ? "" : "  ** over **");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clients.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(path, rows);

    Database db = DBEngine::Workspaces(0).OpenDatabase(path, false);
    const QString all = QStringLiteral("SELECT * FROM [Clients]");
    const QString like = QStringLiteral("SELECT * FROM [Clients] WHERE [Nom] Like 'Nom12*'");

    double openShell = 1e300, open = 1e300, likeShell = 1e300, likeOpen = 1e300, likeFilter = 1e300, csv = 1e300, stream = 1e300;
    qint64 count = 0, likeCount = 0, filterCount = 0, streamed = 0;
    QString shellCount, shellLikeCount, csvText;
    for (int run = 0; run < 5; ++run) {
        openShell = std::min(openShell, bench::runShell(path, QStringLiteral("SELECT count(*) FROM Clients"), &shellCount));
        open = std::min(open, bench::seconds([&] {
                            Recordset rs = db.OpenRecordset(all, dbOpenDynaset);
                            rs.MoveLast();
                            count = rs.RecordCount();
                        }));

        likeShell = std::min(likeShell, bench::runShell(path, QStringLiteral("SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%'"), &shellLikeCount));
        likeOpen = std::min(likeOpen, bench::seconds([&] {
                                Recordset rs = db.OpenRecordset(like, dbOpenDynaset);
                                if (!rs.Eof()) rs.MoveLast();
                                likeCount = rs.RecordCount();
                            }));
        {
            Recordset base = db.OpenRecordset(all, dbOpenDynaset);
            base.setFilter(QStringLiteral("[Nom] Like 'Nom12*'"));
            likeFilter = std::min(likeFilter, bench::seconds([&] {
                                      Recordset rs = base.OpenRecordset(dbOpenDynaset);
                                      if (!rs.Eof()) rs.MoveLast();
                                      filterCount = rs.RecordCount();
                                  }));
        }

        csv = std::min(csv, bench::runShell(path, QStringLiteral("SELECT * FROM Clients"), &csvText, {QStringLiteral("-csv")}));
        stream = std::min(stream, bench::seconds([&] {
                              Recordset rs = db.OpenRecordset(all, dbOpenDynaset);
                              streamed = readAll(rs);
                          }));
    }
    // One record in a thousand deleted: the keys have gaps.
    db.Execute(QStringLiteral("DELETE FROM Clients WHERE ID Mod 1000 = 500"));
    double gapsShell = 1e300, gapsOpen = 1e300;
    qint64 gapsCount = 0;
    QString shellGapsCount;
    for (int run = 0; run < 5; ++run) {
        gapsShell = std::min(gapsShell, bench::runShell(path, QStringLiteral("SELECT count(*) FROM Clients"), &shellGapsCount));
        gapsOpen = std::min(gapsOpen, bench::seconds([&] {
                                Recordset rs = db.OpenRecordset(all, dbOpenDynaset);
                                rs.MoveLast();
                                gapsCount = rs.RecordCount();
                            }));
    }
    const double startup = bench::shellStartup(path);
    const qint64 csvLines = csvText.count(QLatin1Char('\n'));
    const qint64 csvBytes = csvText.toUtf8().size();
    csvText.clear();

    std::printf("record sets on %lld records (best of 5; the shell's start, %.1f ms, included in its times)\n", static_cast<long long>(rows),
                startup * 1000);
    std::printf("  a. sqlite3 SELECT count(*)                   %8.1f ms  (%s)\n", openShell * 1000, shellCount.trimmed().toUtf8().constData());
    std::printf("     dynaset open, MoveLast, RecordCount       %8.1f ms  (%lld)\n", open * 1000, static_cast<long long>(count));
    std::printf("     after deleting 1 record in 1000:\n");
    std::printf("     sqlite3 SELECT count(*)                   %8.1f ms  (%s)\n", gapsShell * 1000, shellGapsCount.trimmed().toUtf8().constData());
    std::printf("     dynaset open, MoveLast, RecordCount       %8.1f ms  (%lld)\n", gapsOpen * 1000, static_cast<long long>(gapsCount));
    std::printf("  b. sqlite3 count(*) WHERE Nom LIKE 'Nom12%%'  %8.1f ms  (%s)\n", likeShell * 1000, shellLikeCount.trimmed().toUtf8().constData());
    std::printf("     dynaset WHERE [Nom] Like 'Nom12*'         %8.1f ms  (%lld)\n", likeOpen * 1000, static_cast<long long>(likeCount));
    std::printf("     the same as the Filter of an open set     %8.1f ms  (%lld)\n", likeFilter * 1000, static_cast<long long>(filterCount));
    std::printf("  c. sqlite3 -csv SELECT * (output read)       %8.1f ms  (%lld lines, %.1f MB)\n", csv * 1000, static_cast<long long>(csvLines),
                csvBytes / 1e6);
    std::printf("     every field of every record (MoveNext)    %8.1f ms  (%lld values not Null)\n", stream * 1000, static_cast<long long>(streamed));
    ratio("a. open / count:", open, openShell, 3.0);
    ratio("a. the same, keys with gaps:", gapsOpen, gapsShell, 3.0);
    ratio("b. Like / shell's LIKE:", likeOpen, likeShell, 1.5);
    ratio("b. Filter / shell's LIKE:", likeFilter, likeShell, 1.5);
    ratio("c. stream / CSV export:", stream, csv, 1.2);

    db.Close();
    return 0;
}
