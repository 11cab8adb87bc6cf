// Speed of the grid in bound mode on a large source: opening on a million rows, jumping to the
// end and about, compared with reading every row once (what a grid that loads its whole source
// would do before showing anything), timed in the same process. Prints the figures and the ratio.
#include "platform/DataControl.h"
#include "platform/GridPrint.h"
#include "platform/GridSource.h"
#include "platform/TDBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

namespace {

std::shared_ptr<orv::GeneratedGridSource> generated(int rows) {
    return std::make_shared<orv::GeneratedGridSource>(
        std::vector<orv::MemoryGridSource::ColumnInfo>{{"ID", 4}, {"Nom", 10}, {"Ville", 10}, {"CP", 10}, {"Montant", 5}, {"Actif", 1}},
        rows, [](int r) {
            return QVariantList{r + 1, QStringLiteral("Nom%1").arg(r + 1), QStringLiteral("Ville%1").arg(r % 97),
                                QStringLiteral("%1").arg(75000 + r % 1000, 5, 10, QLatin1Char('0')), (r % 10000) / 100.0, r % 2 == 0};
        });
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = 1'000'000;

    // Baseline: every row read once, a page at a time.
    const auto all = generated(rows);
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rows; r += 64) all->fetchRows(r, 64);
    const double readAll = ms(t);

    const auto source = generated(rows);
    orv::DataControl data;
    orv::TDBGrid grid;
    grid.resize(1000, 700);
    grid.show();
    grid.setDataSource(&data);
    t.restart();
    data.setRecordset(source);
    grid.view()->viewport()->grab();
    const double open = ms(t);
    const qint64 openRows = source->rowsFetched();

    t.restart();
    data.MoveLast();
    grid.view()->viewport()->grab();
    const double toEnd = ms(t);

    t.restart();
    const int jumps = 200;
    for (int i = 0; i < jumps; ++i) {
        grid.view()->verticalScrollBar()->setValue(int(QRandomGenerator::global()->bounded(rows)));
        grid.view()->viewport()->grab();
    }
    const double jumping = ms(t) / jumps;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    t.restart();
    const int pages = grid.PrintInfo().pageCount(printer);
    const double planning = ms(t);

    std::printf("grid on %d rows\n", rows);
    std::printf("anchor: every row of the same generated source read once, in this process; single runs\n");
    std::printf("  read every row once (baseline)   %9.1f ms\n", readAll);
    std::printf("  open and draw the first screen  %9.1f ms  (%lld rows read)\n", open, static_cast<long long>(openRows));
    std::printf("  jump to the last row            %9.1f ms\n", toEnd);
    std::printf("  random jump and redraw          %9.2f ms each\n", jumping);
    std::printf("  print plan: %d pages             %9.2f ms\n", pages, planning);
    std::printf("  rows read in all: %lld of %d (%.3f %%)\n", static_cast<long long>(source->rowsFetched()), rows,
                100.0 * double(source->rowsFetched()) / rows);
    std::printf("ratio open / read-all: %.4f\n", open / readAll);
    return 0;
}
