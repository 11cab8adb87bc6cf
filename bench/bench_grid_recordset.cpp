// Speed and memory of the record grid window on the engine's record sets.
//
// Speed, at 1,000,000 and 5,000,000 records: the window opened on a SELECT shows its first screen
// with its exact count line, then jumps to the last record (Ctrl+End); each against SQLite's C
// API counting the same records in the same process (count(*) with the same condition; for a
// sort, count(*) plus the first 50 rows of the same ORDER BY), medians of several runs in turns.
// Target: 3 at most for the first screen. The sets:
//   whole table      SELECT [ID], ... FROM [Clients]
//   Like filter      ... WHERE [Nom] Like 'Nom12*'
//   sort, no index   ... ORDER BY [Nom]
//   1 in 1000 gone   the whole table once one record in a thousand has been deleted
//   half gone        the whole table once every second record has been deleted
//
// Memory, at 1M, 5M and 10M records, each in a fresh process: the resident memory of the window
// open on the whole table (and with one record in a thousand deleted, and with half deleted),
// once it has shown its first screen, its last one, its middle and its first again, above the
// same window shown idle. Target: 64 MiB at most, flat from 1M to 10M (keys kept as runs); with
// half deleted the keys themselves (8 bytes each) come on top.
//
//   bench_grid_recordset                      speed at 1M and 5M, memory at 1M, 5M and 10M
//   bench_grid_recordset speed N...           speed at N records
//   bench_grid_recordset memory N...          memory at N records
#include "BenchWindows.h"

#include "platform/DataControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

namespace {

const QString kColumns = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");

struct Case {
    const char* name;
    QString sql;          // the window's text
    const char* count;    // SQLite's count of the same records
    const char* first;    // and, for a sort, its first rows
};

using bench::paint;

void key(orv::frmDonneesAfficher* w, int k, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w->TDBGrid1->view(), &press);
}

// Closes the window and lets the events it left run, as the program's event loop would.
void closeWindow(orv::frmDonneesAfficher* w) {
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void speed(qint64 rows) {
    bench::Base base(QStringLiteral("Grille.mdb"), rows);
    bench::Anchor& anchor = *base.anchor;
    const int runs = rows > 2000000 ? 3 : 5;

    const Case cases[] = {
        {"whole table", kColumns, "SELECT count(*) FROM Clients", nullptr},
        {"Like filter", kColumns + QStringLiteral(" WHERE [Nom] Like 'Nom12*'"), "SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%'", nullptr},
        {"sort, no index", kColumns + QStringLiteral(" ORDER BY [Nom]"), "SELECT count(*) FROM Clients",
         "SELECT ID, Nom, Ville, CP, Montant, DateCreation, Actif FROM Clients ORDER BY Nom LIMIT 50"},
        {"1 in 1000 gone", kColumns, "SELECT count(*) FROM Clients", nullptr},
        {"half gone", kColumns, "SELECT count(*) FROM Clients", nullptr},
    };
    std::printf("record grid window on %lld records (median of %d)\n", static_cast<long long>(rows), runs);
    bench::printAnchor();
    std::printf("  %-16s %10s %10s %7s %10s %7s  %s\n", "set", "C API ms", "open ms", "ratio", "Ctrl+End", "ratio", "count line / last ID");
    for (const Case& c : cases) {
        if (QByteArray(c.name) == "1 in 1000 gone") anchor.exec("DELETE FROM Clients WHERE ID % 1000 = 500");
        if (QByteArray(c.name) == "half gone") anchor.exec("DELETE FROM Clients WHERE ID % 2 = 0");
        std::vector<double> sqlite, open, last;
        qint64 counted = 0;
        QString caption, lastId;
        for (int run = 0; run < runs; ++run) {
            sqlite.push_back(bench::seconds([&] {
                counted = anchor.integer(c.count);
                if (c.first) anchor.run(c.first);
            }));
            orv::frmDonneesAfficher* window = nullptr;
            open.push_back(bench::seconds([&] {
                window = orv::Create<orv::frmDonneesAfficher>();
                window->sql = c.sql;
                window->RecordSetInit();
                window->Show();
                paint(window);  // the first screen, painted
            }));
            caption = window->Data1->Caption();
            last.push_back(bench::seconds([&] {
                key(window, Qt::Key_End, Qt::ControlModifier);
                paint(window);
            }));
            lastId = window->TDBGrid1->Columns(0).Text();
            closeWindow(window);
        }
        const double a = bench::median(sqlite), o = bench::median(open), l = bench::median(last);
        const bool exact = caption.contains(QString::number(counted));
        std::printf("  %-16s %10.2f %10.2f %7.2f %10.2f %7.2f  %s / ID %s%s%s\n", c.name, a * 1000, o * 1000, o / a, l * 1000, l / a,
                    caption.toUtf8().constData(), lastId.toUtf8().constData(), o / a <= 3.0 ? "" : "  ** over 3 **",
                    exact ? "" : "  ** count differs **");
        std::fflush(stdout);
    }
}

// In a fresh process: the window idle, then open on the text and moved about; prints the memory.
int memoryChild(const QString& path, const QString& sql) {
    orv::gBase = path;
    orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    orv::frmDonneesAfficher* window = orv::Create<orv::frmDonneesAfficher>();
    window->Show();
    paint(window);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double idle = bench::residentMiB();

    window->sql = sql;
    window->RecordSetInit();
    paint(window);
    key(window, Qt::Key_End, Qt::ControlModifier);
    paint(window);
    QScrollBar* bar = window->TDBGrid1->view()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    paint(window);
    key(window, Qt::Key_Home, Qt::ControlModifier);
    paint(window);
    // A clone waits for every key of the set.
    window->JeuAffiche().Clone().Close();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double open = bench::residentMiB();
    std::printf("%.1f %s\n", open - idle, window->Data1->Caption().toUtf8().constData());
    closeWindow(window);
    orv::gDB.Close();
    return 0;
}

void memory(const QString& self, qint64 rows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Memoire.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(path, rows);
    const struct {
        const char* name;
        const char* deletion;
    } steps[] = {{"whole table", nullptr}, {"1 in 1000 gone", "DELETE FROM Clients WHERE ID % 1000 = 500"}, {"half gone", "DELETE FROM Clients WHERE ID % 2 = 0"}};
    std::printf("memory of the record grid window on %lld records, above the idle window (each in a fresh process)\n",
                static_cast<long long>(rows));
    for (const auto& s : steps) {
        if (s.deletion) bench::Anchor(path).exec(s.deletion);
        QProcess child;
        child.start(self, {QStringLiteral("child"), path, kColumns});
        child.waitForFinished(-1);
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        const double mib = out.section(QLatin1Char(' '), 0, 0).toDouble();
        const bool keysOnly = QByteArray(s.name) == "half gone";
        std::printf("  %-16s %8.1f MiB  (%s)%s%s\n", s.name, mib, out.section(QLatin1Char(' '), 1).toUtf8().constData(),
                    keysOnly ? "  the keys, 8 bytes each, may come on top" : "",
                    !keysOnly && mib > 64 ? "  ** over 64 MiB **" : "");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bench::Zone zone;

    int status = 0;
    if (args.value(0) == QLatin1String("child")) {
        status = memoryChild(args.value(1), args.value(2));
    } else {
        std::vector<qint64> speedRows{1000000, 5000000}, memoryRows{1000000, 5000000, 10000000};
        if (!args.isEmpty()) {
            const std::vector<qint64> given = bench::recordCounts(args, 1, {});
            if (args[0] == QLatin1String("speed")) {
                speedRows = given;
                memoryRows.clear();
            } else if (args[0] == QLatin1String("memory")) {
                memoryRows = given;
                speedRows.clear();
            }
        }
        for (qint64 n : speedRows) speed(n);
        for (qint64 n : memoryRows) memory(app.applicationFilePath(), n);
    }
    return status;
}
