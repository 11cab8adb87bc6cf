// Speed of the record grid's popup menu on a table of a million records:
//   - "Filtre ..." with ([Nom] LIKE 'Nom12*'), from the click on the dialog's validate button to
//     the count line "Sélection : n enregistrement(s)" written, against the sqlite3 shell's
//     count(*) with the same condition (target: 1.5 at most);
//   - "Tri ascendant" on Nom, a column without an index, from the menu's click to the first screen
//     painted, against the shell's SELECT ... ORDER BY Nom LIMIT 50 (target: 3 at most).
// The shell's start-up (loading the collation and opening the file, doing nothing) is measured in
// the same run and subtracted from its figures. Medians of five runs, each side in turns.
//
//   bench_menu_grille [rows]        (default 1,000,000; the table is generated in a temporary folder)
#include "BenchData.h"

#include "data/basTDBGrid.h"
#include "data/dlgFiltre.h"
#include "data/frmDonneesAfficher.h"
#include "platform/DataControl.h"
#include "platform/Prompts.h"
#include "platform/TDBGrid.h"
#include "session/basDB.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The prompt service of the run: the filter dialog is driven by a callback while it is shown, and
// any message box is printed (none is expected).
class Invites : public orv::QtPromptService {
public:
    std::function<void(QDialog&)> pendant;
    orv::MsgResult message(const orv::MessageRequest& r) override {
        std::printf("  message: %s\n", r.text.toUtf8().constData());
        return orv::MsgResult::OK;
    }
    int exec(QDialog& dialog) override {
        dialog.show();
        if (pendant) pendant(dialog);
        dialog.hide();
        return dialog.result();
    }
};

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grille.mdb"));
    std::printf("generating %lld records ...\n", static_cast<long long>(rows));
    bench::generateClients(path, rows);

    auto owned = std::make_unique<Invites>();
    Invites* invites = owned.get();
    orv::setPrompts(std::move(owned));
    QMdiArea zone;
    zone.resize(1200, 800);
    zone.show();
    orv::Form::setMdiArea(&zone);
    orv::gBase = path;
    orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    const QString sql = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation], [Actif] FROM [Clients]");
    const QString compte = QStringLiteral("SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%'");
    const QString tri = QStringLiteral("SELECT ID, Nom, Ville, CP, Montant, DateCreation, Actif FROM Clients ORDER BY Nom LIMIT 50");

    std::vector<double> filtre, triGrille, shellCompte, shellTri, demarrage;
    QString ligne, premier, compteShell, triShell;
    for (int run = 0; run < 5; ++run) {
        demarrage.push_back(bench::shellStartup(path));
        shellCompte.push_back(bench::runShell(path, compte, &compteShell));
        shellTri.push_back(bench::runShell(path, tri, &triShell));

        orv::frmDonneesAfficher* w = orv::Create<orv::frmDonneesAfficher>();
        w->sql = sql;
        w->RecordSetInit();
        w->Show();
        w->TDBGrid1->view()->viewport()->grab();
        // The grid context as a right click on the column Nom stores it.
        w->TDBGrid1->setSelCols(1, 1);
        orv::gRsGrille = w->rsAffichage();
        orv::gGrille = w->TDBGrid1;
        orv::gDataGrille = w->Data1;

        // "Filtre ...": the condition typed, then the time from the click on validate.
        QElapsedTimer chrono;
        invites->pendant = [&](QDialog&) {
            orv::dlgFiltre& f = orv::Default<orv::dlgFiltre>();
            f.cboOperateur->setCurrentIndex(6);  // LIKE
            f.txtFiltre[0]->setText(QStringLiteral("Nom12*"));
            chrono.start();
            f.cmdValider[1]->click();
        };
        orv::GrilleMenuExecuter(4);
        filtre.push_back(chrono.nsecsElapsed() / 1e9);
        ligne = w->Data1->Caption();
        invites->pendant = nullptr;
        orv::GrilleMenuExecuter(5);  // "Réinitialiser"

        // "Tri ascendant" on Nom, to the first screen painted.
        triGrille.push_back(bench::seconds([&] {
            orv::GrilleMenuExecuter(0);
            w->TDBGrid1->view()->viewport()->grab();
        }));
        premier = w->TDBGrid1->Columns(1).Text();

        w->Unload();
        orv::gRsGrille = engine::Recordset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double start = median(demarrage);
    const double filtreMs = median(filtre), triMs = median(triGrille);
    const double compteMs = std::max(1e-6, median(shellCompte) - start), triShellMs = std::max(1e-6, median(shellTri) - start);

    std::printf("record grid popup menu on %lld records (medians of 5; the shell's start-up, %.1f ms, subtracted)\n",
                static_cast<long long>(rows), start * 1000);
    std::printf("  sqlite3 count(*) WHERE Nom LIKE 'Nom12%%'          %8.1f ms  (%s records)\n", compteMs * 1000,
                compteShell.trimmed().toUtf8().constData());
    std::printf("  \"Filtre ...\" validate to count line              %8.1f ms  (%s)\n", filtreMs * 1000, ligne.toUtf8().constData());
    std::printf("  sqlite3 SELECT ... ORDER BY Nom LIMIT 50           %8.1f ms\n", triShellMs * 1000);
    std::printf("  \"Tri ascendant\" on Nom to the first screen        %8.1f ms  (first: %s)\n", triMs * 1000, premier.toUtf8().constData());
    std::printf("ratio filter / count: %.2f (target 1.5 at most)\n", filtreMs / compteMs);
    std::printf("ratio sort / ORDER BY LIMIT 50: %.2f (target 3 at most)\n", triMs / triShellMs);

    orv::gDB.Close();
    orv::Form::setMdiArea(nullptr);
    orv::setPrompts(nullptr);
    return 0;
}
