// What a new user meets first: Qt's own dialogs in French, and every window opening at a size
// that shows all its controls inside the main window's work area.
#include "EngineFixture.h"

#include "archive/frmZip.h"
#include "data/frmDonnees.h"
#include "data/dlgCSV.h"
#include "data/dlgFiltre.h"
#include "data/dlgFiltreChamp.h"
#include "data/dlgLayout.h"
#include "data/frmDonneesAfficher.h"
#include "platform/TDBGrid.h"
#include "session/dlgFolder.h"
#include "shell/dlgAbout.h"
#include "shell/dlgWait.h"
#include "structure/dlgStructure.h"
#include "structure/frmStructure.h"
#include "structure/frmStructureCorriger.h"
#include "structure/frmStructureSuite.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

using namespace shelltest;

namespace {

// The texts a dialog shows: labels, buttons and actions.
QStringList Textes(const QWidget* d) {
    QStringList out;
    for (const QLabel* l : d->findChildren<QLabel*>()) out << l->text();
    for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) out << b->text();
    for (const QAction* a : d->findChildren<QAction*>()) out << a->text();
    return out;
}

// Runs `ouvrir`, which shows a modal dialog through the program's own prompt service, reads the
// texts of that dialog once it is up, and closes it.
QStringList TextesDuDialogue(const std::function<void()>& ouvrir) {
    auto scripte = orv::setPrompts(std::make_unique<orv::QtPromptService>());
    QStringList textes;
    QTimer veille;
    veille.setInterval(20);
    QObject::connect(&veille, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        veille.stop();
        textes = Textes(d);
        d->reject();
    });
    veille.start();
    ouvrir();
    veille.stop();
    orv::setPrompts(std::move(scripte));
    return textes;
}

}  // namespace

class Fenetres : public ShellTest {
protected:
    // The window shows every control it has: its frame holds it whole, it is no smaller than its
    // layout needs, each visible control lies inside it, and a child window lies inside the main
    // window's work area.
    // `horsVue` names the controls that lie out of sight by design.
    void ExpectToutVisible(orv::Form& f, const QStringList& horsVue = {}) {
        QCoreApplication::processEvents();
        QWidget* w = f.widget();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        if (QMdiSubWindow* cadre = f.subWindow()) {
            const QRect dedans(w->mapTo(cadre, QPoint(0, 0)), w->size());
            EXPECT_TRUE(cadre->rect().contains(dedans)) << "frame " << cadre->width() << "x" << cadre->height();
            ASSERT_NE(cadre->mdiArea(), nullptr);
            const QRect zone = cadre->mdiArea()->viewport()->rect();
            EXPECT_TRUE(zone.contains(cadre->geometry()))
                << "frame at " << cadre->y() << ", " << cadre->height() << " high, in a work area " << zone.height() << " high";
        }
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const QString nom = c->objectName();
            if (c->isWindow() || nom.isEmpty() || nom.startsWith(QLatin1String("qt_")) || !c->isVisibleTo(w) || horsVue.contains(nom))
                continue;
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(w->rect().contains(r)) << nom.toStdString() << " at " << r.x() << "," << r.y() << " " << r.width()
                                               << "x" << r.height() << " in " << w->width() << "x" << w->height();
            EXPECT_FALSE(r.isEmpty()) << nom.toStdString();
        }
    }
    // Shows a dialog modally, as `montrer` does, and checks it while it is shown.
    void ExpectDialogueVisible(orv::Form& d, const std::function<void()>& montrer, const QStringList& horsVue = {}) {
        bool vu = false;
        prompts->dialogHandlers.push_back([&](QDialog&) {
            vu = true;
            ExpectToutVisible(d, horsVue);
        });
        montrer();
        EXPECT_TRUE(vu);
        d.Unload();
    }
};

// Qt's own dialogs speak French, whatever the locale: the open dialog of "...", the input box
// of the table list's Ajouter, the print preview.
TEST_F(Fenetres, QtsOwnDialogsSpeakFrench) {
    Start();
    const QStringList ouvrir = TextesDuDialogue([this] { Click("cmdSélectionBase"); });
    for (const char* texte : {"Voir dans :", "&Nom de fichier :", "&Ouvrir", "Annuler"})
        EXPECT_TRUE(ouvrir.contains(QString::fromUtf8(texte))) << texte << " in " << ouvrir.join(" | ").toStdString();
    for (const char* texte : {"Look in:", "File &name:", "&Open", "Cancel"}) EXPECT_FALSE(ouvrir.contains(texte)) << texte;
    EXPECT_EQ(orv::gBase, "");

    const QStringList saisie = TextesDuDialogue([] { orv::InputBox("Nom de la table"); });
    EXPECT_TRUE(saisie.contains("Nom de la table"));
    EXPECT_TRUE(saisie.contains("Annuler")) << saisie.join(" | ").toStdString();
    EXPECT_FALSE(saisie.contains("Cancel"));

    QPrinter imprimante;
    QPrintPreviewDialog apercu(&imprimante, main().widget());
    const QStringList actions = Textes(&apercu);
    for (const char* texte : {"Ajuster la largeur", "Imprimer", "Mise en page", "Paysage"})
        EXPECT_TRUE(actions.contains(QString::fromUtf8(texte))) << texte << " in " << actions.join(" | ").toStdString();
    for (const char* texte : {"Fit width", "Print", "Page setup", "Landscape"}) EXPECT_FALSE(actions.contains(texte)) << texte;
}

// At the main window's opening size, every window opens showing all its controls in the work
// area: the support archive, the table list and the table editor, the query builder with its SQL
// part closed and open, the record grid and its dialogs, the about box, and the repair's wait box.
TEST_F(Fenetres, EveryWindowOpensShowingItsControls) {
    const QString base = dir.filePath("base.mdb");
    MakeDatabase(base, {{"Clients", {}}});
    {
        engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(base, true);
        db.Execute("INSERT INTO Clients (Id, Nom) VALUES (1, 'Dupont')");
        db.Close();
    }
    StoreMru({base});
    Start();
    QSize ouverture = main().fenetre->size();
    prompts->clear();

    {
        SCOPED_TRACE("frmZip");
        Click("cmdZip");
        ExpectToutVisible(orv::Default<orv::frmZip>());
    }
    {
        SCOPED_TRACE("frmStructure");
        Click("cmdStructure");
        auto& liste = orv::Default<orv::frmStructure>();
        ASSERT_TRUE(liste.IsLoaded());
        ExpectToutVisible(liste);
        SCOPED_TRACE("frmStructureSuite");
        QTest::mouseClick(liste.cmdAction[2], Qt::LeftButton);  // Modifier, on the table Clients
        auto& editeur = orv::Default<orv::frmStructureSuite>();
        ASSERT_TRUE(editeur.IsLoaded());
        ExpectToutVisible(editeur);
        editeur.Unload();
        SCOPED_TRACE("dlgStructure");
        auto& choix = orv::Default<orv::dlgStructure>();
        ExpectDialogueVisible(choix, [&] { QTest::keyClick(liste.widget(), Qt::Key_S, Qt::ControlModifier); });
        SCOPED_TRACE("frmStructureCorriger");
        auto& corriger = orv::Default<orv::frmStructureCorriger>();
        corriger.Show();
        ExpectToutVisible(corriger);
        corriger.Unload();
    }
    {
        SCOPED_TRACE("frmDonnées");
        Click("cmdDonnées");
        const auto builders = LoadedFormsOf<orv::frmDonnees>();
        ASSERT_FALSE(builders.empty());
        orv::frmDonnees* donnees = builders.back();
        ExpectToutVisible(*donnees);
        SCOPED_TRACE("frmDonnées, SQL part open");
        QTest::mouseClick(donnees->cmdSQL, Qt::LeftButton);
        ASSERT_TRUE(donnees->ModeSQL);
        ExpectToutVisible(*donnees);
        // The SQL part takes its full height: the main window grows by what its client area
        // lacks for it, no more.
        QCoreApplication::processEvents();
        EXPECT_EQ(donnees->widget()->height(), orv::twips(9660));
        EXPECT_EQ(donnees->subWindow()->geometry().bottom(), main().MdiArea->viewport()->rect().bottom());
        ouverture = main().fenetre->size();
        QTest::mouseClick(donnees->cmdSQL, Qt::LeftButton);
        ExpectToutVisible(*donnees);

        SCOPED_TRACE("frmDonnéesAfficher");
        donnees->lstTables->setCurrentRow(0);
        donnees->lstChamps[0]->selectAll();
        donnees->Transferer(0);
        QTest::mouseClick(donnees->cmdAfficher, Qt::LeftButton);
        const auto grilles = LoadedFormsOf<orv::frmDonneesAfficher>();
        ASSERT_FALSE(grilles.empty());
        orv::frmDonneesAfficher* grille = grilles.back();
        ExpectToutVisible(*grille);

        // The dialogs of the record grid's popup menu.
        SCOPED_TRACE("dlgFiltre");
        auto& filtre = orv::Default<orv::dlgFiltre>();
        filtre.nomChamp = "Nom";
        filtre.NomColonne = "Nom";
        filtre.TypeColonne = 10;
        // With a filter already applied, the dialog shows its previous-filter section too.
        filtre.Load();
        filtre.lblFiltreAvant->setText("[Ville] = 'Paris'");
        ExpectDialogueVisible(filtre, [&] { filtre.ShowModal(); });
        SCOPED_TRACE("dlgFiltreChamp");
        auto& filtreChamp = orv::Default<orv::dlgFiltreChamp>();
        ExpectDialogueVisible(filtreChamp, [&] { filtreChamp.ShowModal(); }, {"txtSQLWhere"});  // never seen, by design
        SCOPED_TRACE("dlgLayout");
        auto& presentations = orv::Default<orv::dlgLayout>();
        presentations.tdbGrid = grille->TDBGrid1;
        ExpectDialogueVisible(presentations, [&] { presentations.ShowModal(); });
        SCOPED_TRACE("dlgCSV");
        ExpectDialogueVisible(orv::Default<orv::dlgCSV>(), [&] { QTest::mouseClick(grille->cmdValider[5], Qt::LeftButton); });
    }
    {
        SCOPED_TRACE("dlgFolder");
        auto& dossier = orv::Default<orv::dlgFolder>();
        ExpectDialogueVisible(dossier, [&] { dossier.ShowModal(); });
    }
    {
        SCOPED_TRACE("dlgAbout");
        auto& apropos = orv::Default<orv::dlgAbout>();
        ExpectDialogueVisible(apropos, [this] { main().mnuAProposAPropos->trigger(); });
    }
    EXPECT_TRUE(prompts->messages().empty()) << prompts->lastMessage().toStdString();
    {
        SCOPED_TRACE("dlgWait");
        auto& attente = orv::Default<orv::dlgWait>();
        attente.Load();
        attente.lblNombase->setText(base);
        attente.Show();
        ExpectToutVisible(attente);
        attente.Unload();
    }
    // Nothing else made the main window grow.
    EXPECT_EQ(main().fenetre->size(), ouverture);
}
