// Speed of "Supprimer" in the record grid window on a selection: the window open on the whole
// table Clients, n records selected over the table (one every rows / n), the button's question
// answered Yes; timed from the click to the grid painted again with its count line. The anchor is
// SQLite's C API in the same process deleting as many other records of the same file, spread the
// same way, through one prepared "DELETE FROM Clients WHERE rowid = ?1" inside BEGIN ... COMMIT
// (one disk sync, as the window's deletion). Medians of several runs, each side in turns; every
// run deletes records of its own, so that the table loses 2 n records a run.
// Target: 3 at most, at 1M and 2M records, linear in the selection and flat in the table's size.
//
//   bench_delete_selection [runs [selected [records...]]]
//       default: 5 runs, 1,000 records selected, at 1,000,000 and 2,000,000 records
#include "BenchData.h"

#include "data/frmDonneesAfficher.h"
#include "platform/DataControl.h"
#include "platform/Prompts.h"
#include "platform/TDBGrid.h"
#include "session/basDB.h"

#include <QApplication>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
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

// The keys of run `run` on either side: n keys spread over 1 .. rows, none shared between runs
// and sides (offset by the run and the side within each stretch of the table).
std::vector<qint64> keysOf(qint64 rows, qint64 n, int run, int side) {
    std::vector<qint64> keys;
    const qint64 step = std::max<qint64>(1, rows / n);
    for (qint64 i = 0; i < n; ++i) keys.push_back(1 + i * step + (2 * run + side) % step);
    return keys;
}

void paint(orv::frmDonneesAfficher* w) { w->TDBGrid1->view()->viewport()->grab(); }

void run(qint64 rows, qint64 selected, int runs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Suppression.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(path, rows);
    bench::Anchor anchor(path);
    orv::gBase = path;
    orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);

    std::vector<double> c, window;
    QString line;
    qint64 anchorDeleted = 0, left = 0, expected = rows;
    for (int r = 0; r < runs; ++r) {
        const std::vector<qint64> anchorKeys = keysOf(rows, selected, r, 1);
        c.push_back(bench::seconds([&] {
            sqlite3_stmt* st = nullptr;
            anchor.exec("BEGIN");
            sqlite3_prepare_v2(anchor.handle(), "DELETE FROM Clients WHERE rowid = ?1", -1, &st, nullptr);
            anchorDeleted = 0;
            for (const qint64 k : anchorKeys) {
                sqlite3_bind_int64(st, 1, k);
                if (sqlite3_step(st) == SQLITE_DONE) anchorDeleted += sqlite3_changes(anchor.handle());
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            anchor.exec("COMMIT");
        }));
        expected -= anchorDeleted;

        orv::frmDonneesAfficher* w = orv::Create<orv::frmDonneesAfficher>();
        w->okSuppression = true;
        w->sql = kColumns;
        w->RecordSetInit();
        w->Show();
        paint(w);
        for (const qint64 k : keysOf(rows, selected, r, 0)) w->TDBGrid1->SelBookmarks().Add(QVariant(k));
        window.push_back(bench::seconds([&] {
            w->Valider(2);
            paint(w);
        }));
        expected -= selected;
        line = w->Data1->Caption();
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        left = anchor.integer("SELECT count(*) FROM Clients");
    }
    orv::gDB.Close();

    const double a = bench::median(c), o = bench::median(window);
    std::printf("\"Supprimer\" on %lld selected records of %lld (median of %d)\n", static_cast<long long>(selected), static_cast<long long>(rows), runs);
    bench::printAnchor();
    std::printf("  C API DELETE ... WHERE rowid = ?1, one transaction  %9.2f ms  (%lld deleted)\n", a * 1000, static_cast<long long>(anchorDeleted));
    std::printf("  record grid window, click to grid painted          %9.2f ms  (%.2f ms a record)\n", o * 1000, o * 1000 / double(selected));
    std::printf("  ratio                                              %9.2f%s\n", o / a, o / a <= 3.0 ? "" : "  ** over 3 **");
    std::printf("  count line after the last run: %s; the file holds %lld%s\n", line.toUtf8().constData(), static_cast<long long>(left),
                left == expected ? "" : "  ** records left differ **");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int runs = args.size() > 0 ? args[0].toInt() : 5;
    const qint64 selected = args.size() > 1 ? args[1].toLongLong() : 1000;
    std::vector<qint64> sizes;
    for (int i = 2; i < args.size(); ++i) sizes.push_back(args[i].toLongLong());
    if (sizes.empty()) sizes = {1000000, 2000000};

    orv::setPrompts(std::make_unique<Invites>());
    QMdiArea zone;
    zone.resize(1200, 800);
    zone.show();
    orv::Form::setMdiArea(&zone);
    for (const qint64 rows : sizes) run(rows, selected, runs);
    orv::Form::setMdiArea(nullptr);
    orv::setPrompts(nullptr);
    return 0;
}
