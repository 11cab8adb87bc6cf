// Speed of deleting a selection of records, against SQLite's C API in the same process deleting
// as many other records of the same file, spread the same way, through one prepared
// "DELETE FROM Clients WHERE rowid = ?1" inside BEGIN ... COMMIT (one disk sync):
//   a. "Supprimer" in the record grid window open on the whole table Clients, n records selected
//      over the table (one every rows / n), the question answered Yes; from the click to the grid
//      painted again with its count line;
//   b. a record set's loop in a workspace transaction: BeginTrans, for each key Bookmark = key and
//      Delete, CommitTrans.
// Medians of several runs, each side in turns; every run deletes records of its own. Target: 3 at
// most, at 1M and 2M records, for 100 and 1,000 records selected (linear in the selection, flat
// in the table's size: the milliseconds a record stay the same).
//
//   bench_delete_selection [runs [records...]]
//       default: 5 runs at 1,000,000 and 2,000,000 records
#include "BenchWindows.h"

#include "platform/DataControl.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

const QString kColumns = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");

// Every question answered Yes; any other message printed (none is expected).
class Invites : public orv::QtPromptService {
public:
    orv::MsgResult message(const orv::MessageRequest& r) override {
        if (r.buttons == orv::MsgButtons::YesNo) return orv::MsgResult::Yes;
        std::printf("  message: %s\n", r.text.toUtf8().constData());
        return orv::MsgResult::OK;
    }
};

// The keys of run `run` on one side: n keys spread over 1 .. rows, none shared between runs and
// sides (offset by the run and the side within each stretch of the table).
std::vector<qint64> keysOf(qint64 rows, qint64 n, int run, int side) {
    std::vector<qint64> keys;
    const qint64 step = std::max<qint64>(1, rows / n);
    for (qint64 i = 0; i < n; ++i) keys.push_back(1 + i * step + (3 * run + side) % step);
    return keys;
}

void run(qint64 rows, int runs) {
    bench::Base base(QStringLiteral("Suppression.mdb"), rows);
    bench::Anchor& anchor = *base.anchor;
    using bench::paint;

    std::printf("deleting n records of %lld (median of %d)\n", static_cast<long long>(rows), runs);
    bench::printAnchor();
    std::printf("  %6s %10s %12s %7s %12s %7s %10s\n", "n", "C API ms", "Supprimer ms", "ratio", "Delete ms", "ratio", "ms/record");
    int round = 0;
    qint64 expected = rows, lineExpected = 0;
    QString line;
    for (const qint64 selected : {qint64(100), qint64(1000)}) {
        std::vector<double> c, window, loop;
        for (int r = 0; r < runs; ++r, ++round) {
            const std::vector<qint64> anchorKeys = keysOf(rows, selected, round, 1);
            c.push_back(bench::seconds([&] {
                sqlite3_stmt* st = nullptr;
                anchor.exec("BEGIN");
                sqlite3_prepare_v2(anchor.handle(), "DELETE FROM Clients WHERE rowid = ?1", -1, &st, nullptr);
                for (const qint64 k : anchorKeys) {
                    sqlite3_bind_int64(st, 1, k);
                    if (sqlite3_step(st) == SQLITE_DONE) expected -= sqlite3_changes(anchor.handle());
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
                anchor.exec("COMMIT");
            }));

            orv::frmDonneesAfficher* w = orv::Create<orv::frmDonneesAfficher>();
            w->okSuppression = true;
            w->sql = kColumns;
            w->RecordSetInit();
            w->Show();
            paint(w);
            // The user selects for a while: the set knows all its keys by then (a clone waits for them).
            w->JeuAffiche().Clone().Close();
            for (const qint64 k : keysOf(rows, selected, round, 0)) w->TDBGrid1->SelBookmarks().Add(QVariant(k));
            window.push_back(bench::seconds([&] {
                w->Valider(2);
                paint(w);
            }));
            expected -= selected;
            line = w->Data1->Caption();
            lineExpected = expected;
            w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();

            engine::Recordset rs = orv::gDB.OpenRecordset(kColumns);
            rs.Clone().Close();
            const std::vector<qint64> loopKeys = keysOf(rows, selected, round, 2);
            loop.push_back(bench::seconds([&] {
                engine::DBEngine::Workspaces(0).BeginTrans();
                for (const qint64 k : loopKeys) {
                    rs.setBookmark(QVariant(k));
                    rs.Delete();
                }
                engine::DBEngine::Workspaces(0).CommitTrans();
            }));
            expected -= selected;
        }
        const double a = bench::median(c), o = bench::median(window), l = bench::median(loop);
        std::printf("  %6lld %10.2f %12.2f %7.2f %12.2f %7.2f %10.3f%s\n", static_cast<long long>(selected), a * 1000, o * 1000, o / a, l * 1000, l / a,
                    o * 1000 / double(selected), o / a <= 3.0 && l / a <= 3.0 ? "" : "  ** over 3 **");
        std::fflush(stdout);
    }
    const qint64 left = anchor.integer("SELECT count(*) FROM Clients");
    const QString wanted = QStringLiteral("%1 enregistrements sur %1").arg(lineExpected);
    std::printf("  count line after the window's last deletion: %s (the file held %lld)%s\n", line.toUtf8().constData(),
                static_cast<long long>(lineExpected), line == wanted ? "" : "  ** count line differs **");
    std::printf("  records left in the end: %lld%s\n", static_cast<long long>(left), left == expected ? "" : "  ** records left differ **");
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int runs = args.size() > 0 ? args[0].toInt() : 5;
    const std::vector<qint64> sizes = bench::recordCounts(args, 1, {1000000, 2000000});

    orv::setPrompts(std::make_unique<Invites>());
    {
        bench::Zone zone;
        for (const qint64 rows : sizes) run(rows, runs);
    }
    orv::setPrompts(nullptr);
    return 0;
}
