// Speed of the engine's record sets on a table of a million records, each against SQLite's C API
// on the same file in the same process (medians of five runs, in turns):
//   a. a dynaset opened on SELECT * FROM [Clients], then MoveLast and its exact RecordCount,
//      against SELECT count(*) FROM Clients (target: 3 at most); the same again once one record
//      in a thousand has been deleted;
//   b. a Like 'Nom12*' condition: a dynaset on SELECT * ... WHERE [Nom] Like 'Nom12*' and its
//      RecordCount, against SELECT count(*) ... WHERE Nom LIKE 'Nom12%' (target: 1.5 at most);
//      the same condition as the Filter of an open set is printed beside it;
//   c. every field of every record read through the set (MoveNext to the end, each Field's
//      Value), what an export does, against the C API stepping SELECT * and making the same
//      values (int, QString, double, QDateTime, bool, or Null) of every column (target: 1.2 at
//      most).
//
//   bench_recordset [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>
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

// The same through the C API: each column, Null or not (none of them is required), made into the
// value the program handles.
qint64 readAllAnchor(bench::Anchor& anchor) {
    static const QDate epoch(1899, 12, 30);
    qint64 values = 0;
    QVariant row[7];
    anchor.each("SELECT ID, Nom, Ville, CP, Montant, DateCreation, Actif FROM Clients", [&](sqlite3_stmt* st) {
        for (int c = 0; c < 7; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                row[c] = QVariant();
                continue;
            }
            switch (c) {
                case 0: row[c] = QVariant(int(sqlite3_column_int64(st, c))); break;
                case 4: row[c] = QVariant(double(sqlite3_column_int64(st, c)) / 10000.0); break;
                case 5: {
                    const double days = sqlite3_column_double(st, c), whole = std::floor(days);
                    const qint64 ms = (std::llround((days - whole) * 86400000.0) + 500) / 1000 * 1000;
                    row[c] = QVariant(QDateTime(epoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399000))), Qt::UTC));
                    break;
                }
                case 6: row[c] = QVariant(sqlite3_column_int64(st, c) != 0); break;
                default:
                    row[c] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
            }
        }
        for (const QVariant& v : row)
            if (!v.isNull()) ++values;
    });
    return values;
}

void ratio(const char* what, double ours, double anchor, double target) {
    std::printf("ratio %-28s %5.2f (target %.1f at most)%s\n", what, ours / anchor, target, ours / anchor <= target ? "" : "  ** over **");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    constexpr int kRuns = 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clients.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(path, rows);

    Database db = DBEngine::Workspaces(0).OpenDatabase(path, false);
    bench::Anchor anchor(path);
    const QString all = QStringLiteral("SELECT * FROM [Clients]");
    const QString like = QStringLiteral("SELECT * FROM [Clients] WHERE [Nom] Like 'Nom12*'");

    // A set opened, moved to its last record, and counted.
    auto openToLast = [&](const QString& sql) {
        Recordset rs = db.OpenRecordset(sql, dbOpenDynaset);
        if (!rs.Eof()) rs.MoveLast();
        return rs.RecordCount();
    };
    std::vector<double> countAnchor, open, likeAnchor, likeOpen, likeFilter, readAnchor, stream;
    qint64 count = 0, counted = 0, likeCount = 0, likeCounted = 0, filterCount = 0, streamed = 0, anchorValues = 0;
    for (int run = 0; run < kRuns; ++run) {
        countAnchor.push_back(bench::seconds([&] { counted = anchor.integer("SELECT count(*) FROM Clients"); }));
        open.push_back(bench::seconds([&] { count = openToLast(all); }));

        likeAnchor.push_back(bench::seconds([&] { likeCounted = anchor.integer("SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%'"); }));
        likeOpen.push_back(bench::seconds([&] { likeCount = openToLast(like); }));
        {
            Recordset base = db.OpenRecordset(all, dbOpenDynaset);
            base.setFilter(QStringLiteral("[Nom] Like 'Nom12*'"));
            likeFilter.push_back(bench::seconds([&] {
                Recordset rs = base.OpenRecordset(dbOpenDynaset);
                if (!rs.Eof()) rs.MoveLast();
                filterCount = rs.RecordCount();
            }));
        }

        readAnchor.push_back(bench::seconds([&] { anchorValues = readAllAnchor(anchor); }));
        stream.push_back(bench::seconds([&] {
            Recordset rs = db.OpenRecordset(all, dbOpenDynaset);
            streamed = readAll(rs);
        }));
    }
    // One record in a thousand deleted: the keys have gaps.
    db.Execute(QStringLiteral("DELETE FROM Clients WHERE ID Mod 1000 = 500"));
    std::vector<double> gapsAnchor, gapsOpen;
    qint64 gapsCount = 0, gapsCounted = 0;
    for (int run = 0; run < kRuns; ++run) {
        gapsAnchor.push_back(bench::seconds([&] { gapsCounted = anchor.integer("SELECT count(*) FROM Clients"); }));
        gapsOpen.push_back(bench::seconds([&] { gapsCount = openToLast(all); }));
    }

    const double ms = 1000;
    std::printf("record sets on %lld records (median of %d)\n", static_cast<long long>(rows), kRuns);
    bench::printAnchor();
    std::printf("  a. C API SELECT count(*)                     %8.2f ms  (%lld)\n", bench::median(countAnchor) * ms, static_cast<long long>(counted));
    std::printf("     dynaset open, MoveLast, RecordCount       %8.2f ms  (%lld)\n", bench::median(open) * ms, static_cast<long long>(count));
    std::printf("     after deleting 1 record in 1000:\n");
    std::printf("     C API SELECT count(*)                     %8.2f ms  (%lld)\n", bench::median(gapsAnchor) * ms, static_cast<long long>(gapsCounted));
    std::printf("     dynaset open, MoveLast, RecordCount       %8.2f ms  (%lld)\n", bench::median(gapsOpen) * ms, static_cast<long long>(gapsCount));
    std::printf("  b. C API count(*) WHERE Nom LIKE 'Nom12%%'    %8.2f ms  (%lld)\n", bench::median(likeAnchor) * ms, static_cast<long long>(likeCounted));
    std::printf("     dynaset WHERE [Nom] Like 'Nom12*'         %8.2f ms  (%lld)\n", bench::median(likeOpen) * ms, static_cast<long long>(likeCount));
    std::printf("     the same as the Filter of an open set     %8.2f ms  (%lld)\n", bench::median(likeFilter) * ms, static_cast<long long>(filterCount));
    std::printf("  c. C API SELECT *, every value made          %8.2f ms  (%lld values not Null)\n", bench::median(readAnchor) * ms,
                static_cast<long long>(anchorValues));
    std::printf("     every field of every record (MoveNext)    %8.2f ms  (%lld values not Null)\n", bench::median(stream) * ms, static_cast<long long>(streamed));
    ratio("a. open / count:", bench::median(open), bench::median(countAnchor), 3.0);
    ratio("a. the same, keys with gaps:", bench::median(gapsOpen), bench::median(gapsAnchor), 3.0);
    ratio("b. Like / C API LIKE:", bench::median(likeOpen), bench::median(likeAnchor), 1.5);
    ratio("b. Filter / C API LIKE:", bench::median(likeFilter), bench::median(likeAnchor), 1.5);
    ratio("c. full read / C API:", bench::median(stream), bench::median(readAnchor), 1.2);

    db.Close();
    return 0;
}
