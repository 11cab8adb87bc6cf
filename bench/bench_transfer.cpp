// The record grid's export into the transfer database: TransfertExporter of the SELECT of a
// table of 1,000,000 records, as the user runs it (the transfer database replaced, answer Yes;
// the table named TableTemp; the count message), against SQLite's C API in this same process
// doing ATTACH of a new database file of ours and CREATE TABLE ... AS SELECT of the same columns.
// Our side's time includes making the new transfer database; the anchor's file is made before
// its clock starts. Runs alternate, the median of each side is kept (target: 1.5 at most).
//
//   bench_transfer [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basDBTransfert.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace engine;

// The user's answers: Yes to every question, "TableTemp" for the name; the count is kept.
class Reponses : public orv::PromptService {
public:
    orv::MsgResult message(const orv::MessageRequest& r) override {
        dernier = r.text;
        return r.buttons == orv::MsgButtons::YesNo ? orv::MsgResult::Yes : orv::MsgResult::OK;
    }
    QString input(const orv::InputRequest&) override { return QStringLiteral("TableTemp"); }
    QString file(const orv::FileRequest&) override { return {}; }
    QString folder(const orv::FolderRequest&) override { return {}; }
    int exec(QDialog&) override { return 0; }
    QString dernier;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    QTemporaryDir dir;
    // The program folder, where the transfer database goes, is a folder of this run.
    QDir(dir.path()).mkpath(QStringLiteral("programme"));
    qputenv("ORVANEDB_HOME", dir.filePath(QStringLiteral("programme")).toLocal8Bit());
    const QString source = dir.filePath(QStringLiteral("Clients.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    std::fflush(stdout);
    bench::generateClients(source, rows);

    auto owned = std::make_unique<Reponses>();
    Reponses* reponses = owned.get();
    orv::setPrompts(std::move(owned));
    orv::BaseInitialiser();
    orv::gDB = DBEngine::Workspaces(0).OpenDatabase(source, false);

    const QString select = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM Clients");
    const char* columns = "ID, Nom, Ville, CP, Montant, DateCreation, Actif";
    constexpr int kRuns = 5;
    std::vector<double> ours, anchor;
    QString oursReport;
    qint64 anchorRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        reponses->dernier.clear();
        ours.push_back(bench::seconds([&] { orv::TransfertExporter(select); }));
        oursReport = reponses->dernier;

        const QString b = dir.filePath(QStringLiteral("Ancre %1.mdb").arg(run));
        DBEngine::Workspaces(0).CreateDatabase(b, dbLangGeneral, dbVersion40).Close();
        anchor.push_back(bench::attachAndCopy(source, b, columns, &anchorRows));
        QFile::remove(b);
    }
    orv::BaseTransfert(QStringLiteral("F"));
    orv::gDB.Close();
    orv::gDB = Database();

    const double o = bench::median(ours), s = bench::median(anchor);
    std::printf("export into the transfer database, %lld records, 7 columns (median of %d runs each, in turns)\n", static_cast<long long>(rows), kRuns);
    std::printf("  anchor: SQLite's C API in this process, ATTACH + CREATE TABLE ... AS SELECT\n");
    std::printf("  anchor                              %8.1f ms  (%lld rows)\n", s * 1000, static_cast<long long>(anchorRows));
    std::printf("  TransfertExporter                   %8.1f ms  (\"%s\")\n", o * 1000, oursReport.toUtf8().constData());
    std::printf("ratio %-28s %5.2f (target 1.5 at most)%s\n", "TransfertExporter / ATTACH + CTAS:", o / s, o / s <= 1.5 ? "" : "  ** over **");
    return 0;
}
