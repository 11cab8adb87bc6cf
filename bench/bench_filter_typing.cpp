// Speed of typing in the record grid window's filter bar: the window open on the whole table
// Clients, the bar shown (Ctrl+F), "Nom12" typed under Nom.
//   a. the text given in one change (as a paste): from the change to the count line showing the
//      filtered set's exact count;
//   b. the text typed key after key, one key every `interval` ms (the keys posted to the editor by
//      another thread at their times, as a keyboard does, whatever the window is doing): from the
//      last key to the count line showing the count of "Nom12".
// The figure is b / a (target: 1.2 at most, at 2M and 5M records). For scale, SQLite's C API in
// the same process counts the same records (count(*) WHERE Nom LIKE 'Nom12%'), the anchor the
// exact count is checked against. Medians of several runs.
//
//   bench_filter_typing [runs [interval-ms [records...]]]
//       default: 5 runs, 100 ms between keys, at 2,000,000 and 5,000,000 records
#include "BenchWindows.h"

#include "platform/DataControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString kColumns = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");

// Runs the event loop until `done` holds (looked at every millisecond); false after `limit` ms.
template <class Done>
bool waitUntil(Done&& done, int limit = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit) return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void run(qint64 rows, int runs, int interval) {
    bench::Base base(QStringLiteral("Filtre.mdb"), rows);
    bench::Anchor& anchor = *base.anchor;

    qint64 counted = 0;
    std::vector<double> c;
    for (int r = 0; r < runs; ++r) c.push_back(bench::seconds([&] { counted = anchor.integer("SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%'"); }));
    const QString wanted = QStringLiteral("%1 enregistrements sur %2").arg(counted).arg(rows);
    const QString full = QStringLiteral("%1 enregistrements sur %1").arg(rows);

    orv::frmDonneesAfficher* w = orv::Create<orv::frmDonneesAfficher>();
    w->sql = kColumns;
    w->RecordSetInit();
    w->Show();
    QCoreApplication::processEvents();
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(w->TDBGrid1->view(), &ctrlF);
    QLineEdit* editor = w->TDBGrid1->filterEditor(1);
    editor->setFocus();
    auto shows = [&](const QString& line) { return editor->text() == QLatin1String("Nom12") && w->Data1->Caption() == line; };
    auto clear = [&] {
        w->cmdClearFilter->click();
        waitUntil([&] { return w->Data1->Caption() == full; });
        editor->setFocus();
    };

    std::vector<double> once, typed;
    bool exact = true;
    for (int r = 0; r < runs; ++r) {
        // a. One change.
        clear();
        editor->setText(QStringLiteral("Nom12"));
        QElapsedTimer t;
        t.start();
        emit editor->textEdited(editor->text());
        exact = waitUntil([&] { return shows(wanted); }) && exact;
        once.push_back(t.nsecsElapsed() / 1e9);

        // b. Key after key.
        clear();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            const char* text;
        } keys[] = {{Qt::Key_N, Qt::ShiftModifier, "N"}, {Qt::Key_O, {}, "o"}, {Qt::Key_M, {}, "m"}, {Qt::Key_1, {}, "1"}, {Qt::Key_2, {}, "2"}};
        std::atomic<qint64> lastKey{0};
        std::atomic<bool> allSent{false};
        QElapsedTimer clock;
        clock.start();
        std::thread typist([&] {
            for (const auto& k : keys) {
                lastKey = clock.nsecsElapsed();
                QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.text)));
                QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, k.key, k.mods, QString::fromLatin1(k.text)));
                if (&k != &keys[4]) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            }
            allSent = true;
        });
        exact = waitUntil([&] { return allSent && shows(wanted); }) && exact;
        typed.push_back((clock.nsecsElapsed() - lastKey) / 1e9);
        typist.join();
    }
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    const double a = bench::median(once), b = bench::median(typed);
    std::printf("filter bar, \"Nom12\" under Nom, %lld records (median of %d)\n", static_cast<long long>(rows), runs);
    bench::printAnchor();
    std::printf("  C API count(*) WHERE Nom LIKE 'Nom12%%'              %9.2f ms  (%lld records)\n", bench::median(c) * 1000,
                static_cast<long long>(counted));
    std::printf("  a. one change, to the count line                    %9.2f ms\n", a * 1000);
    std::printf("  b. typed, one key every %3d ms, last key to the line %8.2f ms\n", interval, b * 1000);
    std::printf("  ratio b / a                                          %8.2f%s%s\n", b / a, b / a <= 1.2 ? "" : "  ** over 1.2 **",
                exact ? "" : "  ** count line never showed the exact count **");
    std::printf("  ratio a / C API count                                %8.2f\n", a / bench::median(c));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int runs = args.size() > 0 ? args[0].toInt() : 5;
    const int interval = args.size() > 1 ? args[1].toInt() : 100;
    const std::vector<qint64> sizes = bench::recordCounts(args, 2, {2000000, 5000000});

    bench::Zone zone;
    for (const qint64 rows : sizes) run(rows, runs, interval);
    return 0;
}
