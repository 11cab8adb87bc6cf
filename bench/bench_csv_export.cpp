// Speed and memory of the CSV export: the record grid window opened on a table of a million
// records, then its displayed set written to a file as the CSV dialog's "&Exporter" does (a clone
// of the set, every field, ";" and double quotes, a header line), against the sqlite3 shell
// writing the same table to a file in its -csv mode in the same run (the shell's start-up, measured
// apart, is subtracted). Five runs on each side, in turns; the medians and their ratio are printed
// (target: 1.2 at most), the time the record set alone takes to read the same values, and the peak
// memory of the export above the open window (target: 50 MB).
//
//   bench_csv_export [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"

#include "data/dlgCSV.h"
#include "data/frmDonneesAfficher.h"
#include "platform/DataControl.h"
#include "session/basDB.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in MiB.
double statusMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Brings the peak resident memory down to the present one; false where the system refuses.
bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    // The settings of the program's users: decimal comma, dd/mm/yyyy dates.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Export.mdb"));
    const QString ours = dir.filePath(QStringLiteral("export.csv"));
    const QString theirs = dir.filePath(QStringLiteral("shell.csv"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    bench::generateClients(path, rows);

    QMdiArea zone;
    zone.resize(1200, 800);
    zone.show();
    orv::Form::setMdiArea(&zone);
    orv::gBase = path;
    orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    auto* window = orv::Create<orv::frmDonneesAfficher>();
    window->sql = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");
    window->RecordSetInit();
    window->Show();
    QCoreApplication::processEvents();
    const engine::Recordset displayed = window->JeuAffiche();

    const QStringList shellOptions{QStringLiteral("-csv"), QStringLiteral("-cmd"), QStringLiteral(".output '%1'").arg(theirs)};
    const QString shellSql = QStringLiteral("SELECT * FROM Clients");
    const double startup = bench::shellStartup(path);

    // Reading alone: every value of every record through a clone of the set, as the export reads
    // them, written nowhere; the part of the export's time that is the record set's.
    auto lireSeulement = [&] {
        engine::Recordset clone = displayed.Clone();
        std::vector<engine::Field> fields;
        for (const engine::Field& f : clone.Fields()) fields.push_back(f);
        qint64 nulls = 0;
        for (clone.MoveFirst(); !clone.Eof(); clone.MoveNext())
            for (const engine::Field& f : fields) nulls += f.Value().isNull();
        return nulls;
    };

    std::vector<double> exportTimes, shellTimes, readTimes, peaks;
    bool peakReset = true;
    for (int run = 0; run < 5; ++run) {
        shellTimes.push_back(bench::runShell(path, shellSql, nullptr, shellOptions) - startup);
        readTimes.push_back(bench::seconds(lireSeulement));

        const double rss = statusMiB("VmRSS");
        peakReset = resetPeak() && peakReset;
        const double hwmBefore = statusMiB("VmHWM");
        bool ok = false;
        exportTimes.push_back(bench::seconds([&] { ok = orv::CSVExporter(displayed, ours); }));
        if (!ok) {
            std::fprintf(stderr, "the export failed\n");
            return 1;
        }
        // With the peak brought down, the peak during the export above the memory before it; else
        // only what the export added to the process's peak so far.
        peaks.push_back(peakReset ? statusMiB("VmHWM") - rss : statusMiB("VmHWM") - hwmBefore);
    }

    const double tOurs = median(exportTimes), tShell = median(shellTimes);
    std::printf("CSV export of %lld records (medians of 5 runs, French regional settings)\n", static_cast<long long>(rows));
    std::printf("  sqlite3 -csv to a file            %8.1f ms  (shell start-up %.1f ms measured apart and subtracted; %.1f MiB)\n",
                tShell * 1000, startup * 1000, QFileInfo(theirs).size() / 1048576.0);
    std::printf("  ExportCSV of the window's set     %8.1f ms  (%.1f MiB)\n", tOurs * 1000, QFileInfo(ours).size() / 1048576.0);
    std::printf("  of which reading the values        %8.1f ms  (the record set alone, the same values written nowhere)\n",
                median(readTimes) * 1000);
    std::printf("  peak memory of the export above the open window: %.1f MiB (median; %s)\n", median(peaks),
                peakReset ? "peak reset before each run" : "peak could not be reset: growth of the process's peak");
    std::printf("ratio export / shell: %.2f (target 1.2 at most)\n", tOurs / tShell);

    window->Unload();
    orv::gDB.Close();
    orv::Form::setMdiArea(nullptr);
    return 0;
}
