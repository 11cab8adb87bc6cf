// Speed of the record grid window on the engine's record sets: a window opened on a table of a
// million records shows its first screen, then jumps to the last record (Ctrl+End); each against
// the sqlite3 shell counting the same table in the same run (best of five runs each side, in
// turns, the shell's start included). Prints the figures, the ratios (target: 3 at most each)
// and the memory the window takes.
//
//   bench_grid_recordset [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"

#include "data/frmDonneesAfficher.h"
#include "platform/DataControl.h"
#include "platform/TDBGrid.h"
#include "session/basDB.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Resident memory of the process, in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grille.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    bench::generateClients(path, rows);

    QMdiArea zone;
    zone.resize(1200, 800);
    zone.show();
    orv::Form::setMdiArea(&zone);
    orv::gBase = path;
    orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    // The text the query builder's Afficher makes for every field of the table.
    const QString sql = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");
    const QString count = QStringLiteral("SELECT count(*) FROM Clients");

    double open = 1e300, last = 1e300, shell = 1e300;
    double memoryOpen = 0, memoryLast = 0, memoryClosed = 0, memoryClosedLast = 0, before0 = 0;
    QString caption, lastId, counted;
    for (int run = 0; run < 5; ++run) {
        shell = std::min(shell, bench::runShell(path, count, &counted));

        const double before = residentMiB();
        orv::frmDonneesAfficher* window = nullptr;
        open = std::min(open, bench::seconds([&] {
                            window = orv::Create<orv::frmDonneesAfficher>();
                            window->sql = sql;
                            window->RecordSetInit();
                            window->Show();
                            window->TDBGrid1->view()->viewport()->grab();  // the first screen, painted
                        }));
        const double opened = residentMiB();
        caption = window->Data1->Caption();

        last = std::min(last, bench::seconds([&] {
                            QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                            QApplication::sendEvent(window->TDBGrid1->view(), &ctrlEnd);
                            window->TDBGrid1->view()->viewport()->grab();
                        }));
        const double jumped = residentMiB();
        lastId = window->TDBGrid1->Columns(0).Text();

        window->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (run == 0) {
            before0 = before;
            memoryOpen = opened - before;
            memoryLast = jumped - opened;
            memoryClosed = residentMiB() - before;
        }
        memoryClosedLast = residentMiB() - before0;
    }
    const double startup = bench::shellStartup(path);

    std::printf("record grid window on %lld records (best of 5)\n", static_cast<long long>(rows));
    std::printf("  sqlite3 SELECT count(*)           %8.1f ms  (shell start %.1f ms; %s records)\n", shell * 1000, startup * 1000,
                counted.trimmed().toUtf8().constData());
    std::printf("  open and show the first screen    %8.1f ms  (%s)\n", open * 1000, caption.toUtf8().constData());
    std::printf("  Ctrl+End to the last record       %8.1f ms  (ID %s)\n", last * 1000, lastId.toUtf8().constData());
    std::printf("  memory: +%.1f MiB open, +%.1f MiB after the jump; once closed +%.1f MiB after the first run, +%.1f after the fifth\n",
                memoryOpen, memoryLast, memoryClosed, memoryClosedLast);
    std::printf("ratio open / count: %.2f (target 3 at most)\n", open / shell);
    std::printf("ratio last / count: %.2f (target 3 at most)\n", last / shell);

    orv::gDB.Close();
    orv::Form::setMdiArea(nullptr);
    return 0;
}
