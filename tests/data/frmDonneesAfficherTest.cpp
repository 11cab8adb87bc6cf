// The record grid window driven offscreen by its callers' protocol, clicks and keys, on a
// database built by the test.
#include "GrilleFixture.h"

#include "data/basTDBGrid.h"
#include "platform/GridPrint.h"
#include "platform/XArray.h"
#include "shell/MDIMain.h"

#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

using namespace grilletest;
using orv::frmDonneesAfficher;
using orv::MsgResult;

namespace {

using RecordGrid = GrilleTest;

QStringList Legendes(const frmDonneesAfficher& w) {
    QStringList out;
    for (int i = 0; i < w.TDBGrid1->Columns().Count(); ++i) out << w.TDBGrid1->Columns(i).Caption();
    return out;
}

TEST_F(RecordGrid, NewWindowShowsTheSelectUnderItsCallersCaption) {
    frmDonneesAfficher& w = Ouvrir(kSelectClients, false);
    ASSERT_TRUE(w.IsLoaded());
    QWidget* fenetre = w.widget();
    EXPECT_EQ(fenetre->objectName(), QStringLiteral("frmDonnéesAfficher"));
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("TABLE : Clients"));
    EXPECT_EQ(zone.activeSubWindow(), w.subWindow());
    EXPECT_EQ(Legendes(w), (QStringList{"ID", "Nom client", "Ville", "Remise", "Montant", "Actif"}));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
    EXPECT_EQ(w.TDBGrid1->Columns(1).Text(), QStringLiteral("Dupont"));
    EXPECT_TRUE(w.TDBGrid1->Columns(5).CheckBox());
    EXPECT_EQ(w.loEnCours, QStringLiteral("std"));
    EXPECT_EQ(w.NbTotal(), 8);
    EXPECT_TRUE(prompts->messages().empty());
    // The bar: the delete button only when offered; the pictures; the theme colour.
    const QStringList captions{"Quitter", "Aperçu", "Supprimer", "Refresh (F5)", "&Exporter", "&CSV"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fenetre->findChild<QPushButton*>(QStringLiteral("cmdValider_%1").arg(i))->text(), captions[i]);
    EXPECT_TRUE(w.cmdValider[2]->isHidden());
    EXPECT_FALSE(w.cmdValider[0]->icon().isNull());
    EXPECT_EQ(w.pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
    EXPECT_TRUE(w.optOrientation[0]->isChecked());
    EXPECT_TRUE(w.TDBGrid2->isHidden());
    EXPECT_TRUE(w.cmdClearFilter->isHidden());
    EXPECT_FALSE(w.TDBGrid1->FilterBar());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass of the load is gone

    // A second Afficher makes a second window, with the delete button offered.
    frmDonneesAfficher& deux = Ouvrir(QStringLiteral("SELECT [Ville] FROM [Clients] WHERE [Ville] = 'Lyon'"), true);
    EXPECT_NE(&deux, &w);
    EXPECT_FALSE(deux.cmdValider[2]->isHidden());
    EXPECT_EQ(deux.TDBGrid1->RowCount(), 2);
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);

    // Closing: the window goes; okSuppression is reset.
    deux.Valider(0);
    EXPECT_FALSE(deux.IsLoaded());
}

TEST_F(RecordGrid, DefaultWindowIsReusedAndShowsEachNewResultInPlace) {
    frmDonneesAfficher& w = orv::Default<frmDonneesAfficher>();
    w.okSuppression = true;
    w.sql = kSelectClients;
    w.RecordSetInit();
    w.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
    EXPECT_EQ(w.Caption(), QStringLiteral("Affichage SQL"));
    EXPECT_FALSE(w.cmdValider[2]->isHidden());

    // A typed SELECT while it is shown: the same window, the new result, the delete button kept.
    QMdiSubWindow* cadre = w.subWindow();
    w.sql = QStringLiteral("SELECT [Nom client], [Ville] FROM [Clients] WHERE [Ville] = 'Nice'");
    w.RecordSetInit();
    w.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.subWindow(), cadre);
    EXPECT_EQ(Legendes(w), (QStringList{"Nom client", "Ville"}));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 2);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("2 enregistrements sur 2"));
    EXPECT_FALSE(w.cmdValider[2]->isHidden());

    // An empty result: the message, then the empty set is displayed; nothing of the earlier
    // result stays under the new text.
    w.sql = QStringLiteral("SELECT [ID], [Nom client] FROM [Clients] WHERE [ID] > 100");
    w.RecordSetInit();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Le jeu d'enregistrements est vide !"));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Fichier complet : 0 enregistrements"));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 0);
    EXPECT_EQ(Legendes(w), (QStringList{"ID", "Nom client"}));
    EXPECT_EQ(w.rsAffichage().RecordCount(), 0);
    EXPECT_EQ(w.xaColonnes().UpperBound(1), 2);

    // A text the engine refuses: the titled error box; the window stays usable.
    prompts->clear();
    w.sql = QStringLiteral("SELECT [Inconnu] FROM [Clients]");
    w.RecordSetInit();
    w.Show();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur ")));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Génération du Jeu d'enregistrements"));
    EXPECT_TRUE(w.IsLoaded());

    // Closed, then reused by a plain SELECT: the delete button is no longer offered.
    w.Valider(0);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(w.okSuppression);
    w.sql = kSelectClients;
    w.RecordSetInit();
    w.Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_TRUE(w.cmdValider[2]->isHidden());
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
}

TEST_F(RecordGrid, RefusedSelectInANewWindowShowsItEmpty) {
    frmDonneesAfficher& w = Ouvrir(QStringLiteral("SELECT * FROM [Absente]"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Génération du Jeu d'enregistrements"));
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.widget()->windowTitle(), QStringLiteral("TABLE : Clients"));
    EXPECT_EQ(w.TDBGrid1->Columns().Count(), 0);
    EXPECT_EQ(w.Data1->Caption(), QString());
    // Nothing to delete, filter or move: no box.
    prompts->clear();
    w.Valider(2);
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(RecordGrid, CountLineThroughOpeningRebindingActivationAndFilter) {
    frmDonneesAfficher& w = Ouvrir();
    // Shown, hence activated: the base set's count over the total.
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));
    // Refresh on the active window: the full count until the next re-binding or activation.
    QTest::mouseClick(w.cmdValider[3], Qt::LeftButton);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Fichier complet : 8 enregistrements"));
    Activer(w);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));

    // A filter typed in the bar: the re-binding writes the displayed set's count.
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.TDBGrid1->FilterBar());
    QLineEdit* ville = w.TDBGrid1->filterEditor(2);
    ASSERT_NE(ville, nullptr);
    ville->setFocus();
    QTest::keyClicks(ville, QStringLiteral("Pa"));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("4 enregistrements sur 8"));
    EXPECT_EQ(Ids(w), (QList<int>{1, 3, 6, 8}));
    EXPECT_EQ(ville->text(), QStringLiteral("Pa"));
    EXPECT_EQ(w.TDBGrid1->Col(), 2);
    // Activation shows the base set's count again, although the grid still shows the filter.
    Activer(w);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 4);
}

}  // namespace
