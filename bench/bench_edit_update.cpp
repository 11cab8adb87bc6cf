// Speed of Edit/Update through a record set, record after record, against SQLite's C API doing the
// same UPDATEs by key on the same file in the same process (medians of five runs, in turns):
//   a. inside one workspace transaction (BeginTrans ... CommitTrans, the anchor BEGIN ... COMMIT):
//      for each of the first N records of a dynaset on SELECT * FROM [Clients], Edit, a new
//      Montant, Update, MoveNext; the anchor steps "UPDATE Clients SET Montant = ?1 WHERE
//      rowid = ?2" for the same keys. What one record's write costs, with the record compared
//      with the one read at Edit (the check against other users' changes) inside it;
//   b. the same with each Update committed by itself (the anchor in autocommit), on fewer records:
//      the file's commit then weighs most.
// Targets: a. 2 at most; b. about 1. For instructions a record, run it under
// valgrind --tool=callgrind --toggle-collect='*editUpdate*' with a second argument of 0, and divide
// the inclusive counts of editUpdate and editUpdateAnchor by five times the records.
//
//   bench_edit_update [records [committed-records]]   (default 100,000 and 2,000, in a table of
//                                                      as many records, generated in a temporary folder)
#include "BenchData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

using namespace engine;

// Edit/Update of the first n records of the set; returns the records written.
qint64 editUpdate(Recordset& rs, qint64 n, qint64 round) {
    Field montant = rs.Fields().Item(QStringLiteral("Montant"));
    qint64 written = 0;
    rs.MoveFirst();
    for (qint64 i = 0; i < n && !rs.Eof(); ++i) {
        rs.Edit();
        montant.setValue(double((i * 7 + round) % 100000) / 100.0);
        rs.Update();
        ++written;
        rs.MoveNext();
    }
    return written;
}

// The same UPDATEs by key through the C API; the stored currency is the amount times 10000.
qint64 editUpdateAnchor(bench::Anchor& anchor, qint64 n, qint64 round) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(anchor.handle(), "UPDATE Clients SET Montant = ?1 WHERE rowid = ?2", -1, &st, nullptr);
    qint64 written = 0;
    for (qint64 i = 0; i < n; ++i) {
        sqlite3_bind_int64(st, 1, ((i * 7 + round) % 100000) * 100);
        sqlite3_bind_int64(st, 2, i + 1);
        if (sqlite3_step(st) == SQLITE_DONE) written += sqlite3_changes(anchor.handle());
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    const qint64 committed = argc > 2 ? QByteArray(argv[2]).toLongLong() : 2000;
    constexpr int kRuns = 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clients.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(path, rows);

    Database db = DBEngine::Workspaces(0).OpenDatabase(path, false);
    bench::Anchor anchor(path);
    // A set opened before each timed run: the anchor's writes came in between, as another user's.
    auto openSet = [&] {
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Clients]"), dbOpenDynaset);
        rs.MoveLast();
        return rs;
    };

    std::vector<double> oneAnchor, one, eachAnchor, each;
    qint64 round = 0, written = 0, anchorWritten = 0, eachWritten = 0, eachAnchorWritten = 0;
    for (int run = 0; run < kRuns; ++run) {
        oneAnchor.push_back(bench::seconds([&] {
            anchor.exec("BEGIN");
            anchorWritten = editUpdateAnchor(anchor, rows, ++round);
            anchor.exec("COMMIT");
        }));
        Recordset rs = openSet();
        one.push_back(bench::seconds([&] {
            DBEngine::Workspaces(0).BeginTrans();
            written = editUpdate(rs, rows, ++round);
            DBEngine::Workspaces(0).CommitTrans();
        }));
        eachAnchor.push_back(bench::seconds([&] { eachAnchorWritten = editUpdateAnchor(anchor, committed, ++round); }));
        rs = openSet();
        each.push_back(bench::seconds([&] { eachWritten = editUpdate(rs, committed, ++round); }));
    }

    const double ms = 1000;
    std::printf("Edit/Update record after record (median of %d)\n", kRuns);
    bench::printAnchor();
    std::printf("  a. in one transaction, %lld records\n", static_cast<long long>(rows));
    std::printf("     C API UPDATE ... WHERE rowid = ?          %9.2f ms  (%lld)\n", bench::median(oneAnchor) * ms, static_cast<long long>(anchorWritten));
    std::printf("     record set Edit / Update / MoveNext       %9.2f ms  (%lld)\n", bench::median(one) * ms, static_cast<long long>(written));
    std::printf("     ratio                                     %9.2f%s\n", bench::median(one) / bench::median(oneAnchor),
                bench::median(one) / bench::median(oneAnchor) <= 2.0 ? "" : "  ** over 2 **");
    std::printf("  b. each Update committed by itself, %lld records\n", static_cast<long long>(committed));
    std::printf("     C API UPDATE ... WHERE rowid = ?          %9.2f ms  (%lld)\n", bench::median(eachAnchor) * ms, static_cast<long long>(eachAnchorWritten));
    std::printf("     record set Edit / Update / MoveNext       %9.2f ms  (%lld)\n", bench::median(each) * ms, static_cast<long long>(eachWritten));
    std::printf("     ratio                                     %9.2f\n", bench::median(each) / bench::median(eachAnchor));
    return 0;
}
