// The record grid window driven offscreen by its callers' protocol, clicks and keys, on a
// database built by the test.
#include "GrilleFixture.h"

#include "data/basDBDonnees.h"
#include "data/basTDBGrid.h"
#include "platform/GridPrint.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/XArray.h"
#include "session/basDBTransfert.h"
#include "session/clsMRU.h"
#include "shell/MDIMain.h"
#include "shell/Main.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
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
    AttendreFiltre(w);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("4 enregistrements sur 8"));
    EXPECT_EQ(Ids(w), (QList<int>{1, 3, 6, 8}));
    EXPECT_EQ(ville->text(), QStringLiteral("Pa"));
    EXPECT_EQ(w.TDBGrid1->Col(), 2);
    // Activation shows the base set's count again, although the grid still shows the filter.
    Activer(w);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 4);
}

TEST_F(RecordGrid, FilterBarBuildsItsConditionAndFilters) {
    frmDonneesAfficher& w = Ouvrir();
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(w.cmdClearFilter->isHidden());
    // Texts by column (ID, Nom client, Ville, Remise, Montant); the last character of the last
    // text is typed, the rest set beforehand.
    struct Cas {
        const char* nom;
        std::vector<std::pair<int, const char*>> textes;
        const char* condition;
        QList<int> ids;
    };
    const std::vector<Cas> cas = {
        {"a name with a blank", {{1, "Du"}}, "[Nom client] LIKE 'Du*'", {1, 2, 5, 7}},
        {"blanks only take no part", {{1, "Du"}, {2, "   "}}, "[Nom client] LIKE 'Du*'", {1, 2, 5, 7}},
        {"leading blanks are kept", {{1, " Du"}}, "[Nom client] LIKE ' Du*'", {8}},
        {"an apostrophe is doubled", {{1, "O'B"}}, "[Nom client] LIKE 'O''B*'", {4}},
        {"two columns", {{1, "du"}, {2, "Ly"}}, "[Nom client] LIKE 'du*' AND [Ville] LIKE 'Ly*'", {2, 5}},
        {"a percent sign is a literal", {{3, "50%"}}, "[Remise] LIKE '50%*'", {1}},
        {"a number column", {{4, "12"}}, "[Montant] LIKE '12*'", {1, 2, 4, 5}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTest::mouseClick(w.cmdClearFilter, Qt::LeftButton);
        ASSERT_EQ(w.TDBGrid1->RowCount(), 8);
        const auto& dernier = c.textes.back();
        for (const auto& [col, texte] : c.textes) {
            QString t = QString::fromUtf8(texte);
            if (col == dernier.first && texte == dernier.second) t.chop(1);
            w.TDBGrid1->Columns(col).setFilterText(t);
        }
        QLineEdit* editeur = w.TDBGrid1->filterEditor(dernier.first);
        editeur->setFocus();
        QTest::keyClick(editeur, QString::fromUtf8(dernier.second).back().toLatin1());
        AttendreFiltre(w);
        EXPECT_EQ(w.FiltreGrilleConstruire(), QString::fromUtf8(c.condition));
        EXPECT_EQ(w.rsAffichage().Filter(), QString::fromUtf8(c.condition));
        EXPECT_EQ(Ids(w), c.ids);
        EXPECT_EQ(w.Data1->Caption(), QStringLiteral("%1 enregistrements sur 8").arg(c.ids.size()));
    }
    EXPECT_TRUE(prompts->messages().empty());

    // The clear button empties every text and shows every record; the bar stays.
    QTest::mouseClick(w.cmdClearFilter, Qt::LeftButton);
    EXPECT_EQ(w.FiltreGrilleConstruire(), QString());
    EXPECT_EQ(w.TDBGrid1->Columns(4).FilterText(), QString());
    EXPECT_EQ(w.rsAffichage().Filter(), QString());
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
    EXPECT_TRUE(w.TDBGrid1->FilterBar());
    EXPECT_FALSE(w.cmdClearFilter->isHidden());
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(w.TDBGrid1->FilterBar());
    EXPECT_TRUE(w.cmdClearFilter->isHidden());
}

TEST_F(RecordGrid, FilterTheEngineRefusesIsReportedAndEveryFilterCleared) {
    frmDonneesAfficher& w = Ouvrir();
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    w.TDBGrid1->Columns(2).setFilterText(QStringLiteral("Pa"));
    QLineEdit* nom = w.TDBGrid1->filterEditor(1);
    nom->setFocus();
    QTest::keyClicks(nom, QStringLiteral("a["));  // an unclosed bracket: no pattern
    AttendreFiltre(w);
    ASSERT_EQ(prompts->messages().size(), 1u);
    const QString texte = prompts->messages()[0].text;
    EXPECT_TRUE(texte.contains(QStringLiteral(":\r\n"))) << texte.toStdString();
    EXPECT_FALSE(texte.startsWith(QStringLiteral("Erreur"))) << texte.toStdString();
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(w.TDBGrid1->Columns(1).FilterText(), QString());
    EXPECT_EQ(w.TDBGrid1->Columns(2).FilterText(), QString());
    EXPECT_EQ(w.rsAffichage().Filter(), QString());
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
}

// Typing in the filter bar: each key's change supersedes the one still being counted, which is
// never displayed; the count line shows the count of the text as typed, and the typing goes on in
// the filter cell. The clear button supersedes a change not displayed yet as well.
TEST_F(RecordGrid, AChangeOfTheFilterBarSupersedesTheOneStillBeingCounted) {
    frmDonneesAfficher& w = Ouvrir();
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* nom = w.TDBGrid1->filterEditor(1);
    nom->setFocus();
    QSignalSpy reliaisons(w.TDBGrid1, &orv::TDBGrid::OnReliaison);
    QTest::keyClicks(nom, QStringLiteral("Dup"));  // three changes before the window shows any
    EXPECT_TRUE(w.FiltreEnCours());
    AttendreFiltre(w);
    EXPECT_EQ(reliaisons.count(), 1) << "only the last change is displayed";
    EXPECT_EQ(Ids(w), (QList<int>{1, 5}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("2 enregistrements sur 8"));
    EXPECT_EQ(nom->text(), QStringLiteral("Dup"));
    EXPECT_EQ(w.TDBGrid1->Col(), 1);

    QTest::keyClick(nom, Qt::Key_U);
    QTest::mouseClick(w.cmdClearFilter, Qt::LeftButton);
    EXPECT_FALSE(w.FiltreEnCours());
    QTest::qWait(50);
    EXPECT_EQ(reliaisons.count(), 2) << "the clear button's set, and no other";
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
    EXPECT_EQ(w.rsAffichage().Filter(), QString());
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(RecordGrid, ChooserHidesAndShowsColumnsWhenItCloses) {
    frmDonneesAfficher& w = Ouvrir();
    orv::XArray& xa = w.xaColonnes();
    ASSERT_EQ(xa.UpperBound(1), 6);
    EXPECT_EQ(xa.Get(3, 0), QVariant(QStringLiteral("Ville")));
    EXPECT_EQ(xa.Get(3, 1), QVariant(true));

    QTest::mouseClick(w.cmdColonnes, Qt::LeftButton);
    ASSERT_FALSE(w.TDBGrid2->isHidden());
    // The chooser opens over the grid's left part, under the button that closes it.
    EXPECT_EQ(w.TDBGrid1->childAt(w.cmdColonnes->geometry().center()), w.cmdColonnes);
    EXPECT_TRUE(w.TDBGrid2->geometry().contains(w.cmdColonnes->geometry().center()));
    EXPECT_EQ(w.TDBGrid2->RowCount(), 6);
    EXPECT_EQ(w.TDBGrid2->Columns(0).CellText(3), QStringLiteral("Ville"));
    // Unticking Ville and Remise changes nothing while the chooser is open.
    for (int ligne : {2, 3}) QTest::mouseClick(w.TDBGrid2->view()->viewport(), Qt::LeftButton, {}, Cellule(w.TDBGrid2, ligne, 1));
    EXPECT_EQ(xa.Get(3, 1), QVariant(false));
    EXPECT_TRUE(w.TDBGrid1->Columns(2).Visible());
    QTest::mouseClick(w.cmdColonnes, Qt::LeftButton);
    EXPECT_TRUE(w.TDBGrid2->isHidden());
    EXPECT_FALSE(w.TDBGrid1->Columns(2).Visible());
    EXPECT_FALSE(w.TDBGrid1->Columns(3).Visible());
    EXPECT_TRUE(w.TDBGrid1->view()->isColumnHidden(2));
    EXPECT_TRUE(w.TDBGrid1->Columns(1).Visible());

    // Ticked again: shown again when the chooser closes.
    QTest::mouseClick(w.cmdColonnes, Qt::LeftButton);
    QTest::mouseClick(w.TDBGrid2->view()->viewport(), Qt::LeftButton, {}, Cellule(w.TDBGrid2, 3, 1));
    QTest::mouseClick(w.cmdColonnes, Qt::LeftButton);
    EXPECT_FALSE(w.TDBGrid1->Columns(2).Visible());
    EXPECT_TRUE(w.TDBGrid1->Columns(3).Visible());

    // Running the text again rebuilds the chooser from the grid's columns.
    w.Valider(3);
    EXPECT_EQ(xa.UpperBound(1), 6);
    EXPECT_EQ(xa.Get(3, 1), QVariant(false));
    EXPECT_EQ(xa.Get(4, 1), QVariant(true));
}

TEST_F(RecordGrid, DeletesTheSelectedRecordsByTheirKeysUnderAFilter) {
    frmDonneesAfficher& w = Ouvrir();
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* nom = w.TDBGrid1->filterEditor(1);
    nom->setFocus();
    QTest::keyClicks(nom, QStringLiteral("Du"));
    AttendreFiltre(w);
    ASSERT_EQ(Ids(w), (QList<int>{1, 2, 5, 7}));
    // Rows 3, 0 and 2 of the filtered set: Dumas, Dupont, Dupuis.
    for (int ligne : {3, 0, 2}) CliquerSelecteur(w.TDBGrid1, ligne);
    ASSERT_EQ(w.TDBGrid1->SelBookmarks().Count(), 3);

    // No: nothing goes, the display moves to the first record.
    w.Data1->MoveLast();
    prompts->messageAnswers = {MsgResult::No};
    w.Valider(2);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Attention, vous allez supprimer 3 enregistrements.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(prompts->messages()[0].defaultButton, 1);
    EXPECT_EQ(IdsDeLaTable().size(), 8);
    EXPECT_EQ(w.Data1->Position(), 0);
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 3);

    // Yes: exactly those three. The count line tells the records left, displayed and in all; so
    // does the activation, although the base set still holds the keys of those deleted.
    prompts->messageAnswers = {MsgResult::Yes};
    w.Valider(2);
    EXPECT_EQ(prompts->messages().size(), 2u);
    EXPECT_EQ(IdsDeLaTable(), (QList<int>{2, 3, 4, 6, 8}));
    EXPECT_EQ(Ids(w), (QList<int>{2}));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 1);
    EXPECT_EQ(w.TDBGrid1->SelBookmarks().Count(), 0);
    EXPECT_EQ(w.Data1->Position(), 0);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("1 enregistrements sur 5"));
    Activer(w);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("5 enregistrements sur 5"));

    // The current record alone: its question; Yes deletes it and ends quietly on the empty set.
    prompts->clear();
    prompts->messageAnswers = {MsgResult::Yes};
    w.Valider(2);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Attention, vous allez supprimer l'enregistrement courant.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(prompts->messages()[0].defaultButton, 1);
    EXPECT_EQ(IdsDeLaTable(), (QList<int>{3, 4, 6, 8}));
    EXPECT_EQ(w.TDBGrid1->RowCount(), 0);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("0 enregistrements sur 4"));
    // No current record now: nothing is asked, nothing fails.
    w.Valider(2);
    EXPECT_EQ(prompts->messages().size(), 1u);
}

TEST_F(RecordGrid, DeletingEveryRecordOrARefusedOneEndsWithoutAFalseError) {
    frmDonneesAfficher& w = Ouvrir(QStringLiteral("SELECT [ID], [Nom client] FROM [Clients] WHERE [Ville] = 'Nice' ORDER BY [ID]"));
    ASSERT_EQ(Ids(w), (QList<int>{4, 7}));
    CliquerSelecteur(w.TDBGrid1, 0);
    CliquerSelecteur(w.TDBGrid1, 1);
    prompts->messageAnswers = {MsgResult::Yes};
    w.Valider(2);
    EXPECT_EQ(prompts->messages().size(), 1u);  // the question, no 3021 box
    EXPECT_EQ(w.TDBGrid1->RowCount(), 0);
    EXPECT_EQ(IdsDeLaTable(), (QList<int>{1, 2, 3, 5, 6, 8}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("0 enregistrements sur 0"));
    // Ctrl+Shift+numpad plus on the empty set: the new-record line, quietly.
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(w.TDBGrid1->AllowAddNew());
    EXPECT_EQ(w.TDBGrid1->Row(), 0);
    EXPECT_EQ(w.TDBGrid1->view()->model()->rowCount(), 1);

    // Three selected in another window, the second deleted meanwhile by another statement: the
    // refusal is reported and none of the three goes (all or nothing); the selection stays.
    prompts->clear();
    frmDonneesAfficher& p = Ouvrir(QStringLiteral("SELECT [ID], [Nom client] FROM [Clients] WHERE [Ville] = 'Paris' ORDER BY [ID]"));
    ASSERT_EQ(Ids(p), (QList<int>{1, 3, 6, 8}));
    for (int ligne : {0, 1, 2}) CliquerSelecteur(p.TDBGrid1, ligne);
    orv::gDB.Execute(QStringLiteral("DELETE FROM [Clients] WHERE [ID] = 3"));
    prompts->messageAnswers = {MsgResult::Yes};
    p.Valider(2);
    ASSERT_EQ(prompts->messages().size(), 2u);
    const QString refus = prompts->messages()[1].text;
    EXPECT_TRUE(refus.startsWith(QStringLiteral("Erreur 3167\r\n"))) << refus.toStdString();
    EXPECT_TRUE(refus.endsWith(QStringLiteral("\r\nAucun des 3 enregistrements sélectionnés n'a été supprimé."))) << refus.toStdString();
    EXPECT_EQ(IdsDeLaTable(), (QList<int>{1, 2, 5, 6, 8}));
    EXPECT_EQ(p.TDBGrid1->RowCount(), 4);
    EXPECT_EQ(p.TDBGrid1->SelBookmarks().Count(), 3);
    EXPECT_TRUE(p.IsLoaded());
}

TEST_F(RecordGrid, KeysOfTheWindow) {
    struct Cas {
        const char* nom;
        Qt::Key touche;
        Qt::KeyboardModifiers etat;
        std::function<void(frmDonneesAfficher&)> verifier;
    };
    const auto ligne = [](int attendue) {
        return [attendue](frmDonneesAfficher& w) {
            EXPECT_EQ(w.Data1->Position(), attendue);
            EXPECT_EQ(w.TDBGrid1->Row(), attendue);
            EXPECT_EQ(w.JeuAffiche().AbsolutePosition(), attendue);
        };
    };
    const auto ferme = [](frmDonneesAfficher& w) { EXPECT_FALSE(w.IsLoaded()); };
    const auto apercu = [this](frmDonneesAfficher& w) {
        ASSERT_FALSE(prompts->shown.empty());
        EXPECT_EQ(prompts->shown.back().kind, orvtest::Shown::Kind::Dialog);
        EXPECT_EQ(prompts->shown.back().dialogName, QStringLiteral("dlgApercu"));
        EXPECT_TRUE(w.IsLoaded());
    };
    const auto rien = [this](frmDonneesAfficher& w) {
        // The window does nothing (the grid may still move on its own keys).
        EXPECT_TRUE(prompts->shown.empty());
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(w.TDBGrid1->FilterBar());
        EXPECT_FALSE(w.TDBGrid1->AllowAddNew());
    };
    const std::vector<Cas> cas = {
        {"Esc", Qt::Key_Escape, {}, ferme},
        {"F4", Qt::Key_F4, {}, ferme},
        {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier, ferme},
        {"F12", Qt::Key_F12, {}, apercu},
        {"F5", Qt::Key_F5, {}, apercu},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, ligne(0)},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, ligne(7)},
        {"Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, rien},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier,
         [](frmDonneesAfficher& w) {
             EXPECT_TRUE(w.TDBGrid1->FilterBar());
             EXPECT_FALSE(w.cmdClearFilter->isHidden());
         }},
        {"Ctrl+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, rien},
        {"Ctrl+Shift+numpad plus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier,
         [](frmDonneesAfficher& w) {
             EXPECT_TRUE(w.TDBGrid1->AllowAddNew());
             EXPECT_EQ(w.TDBGrid1->Row(), 8);  // the new-record line below the last record
             EXPECT_EQ(w.Data1->Position(), 7);
             EXPECT_EQ(w.TDBGrid1->Columns(1).Text(), QString());
         }},
        {"Ctrl+numpad plus", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, rien},
        {"Ctrl+Shift+plus of the keyboard", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, rien},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        prompts->clear();
        frmDonneesAfficher& w = Ouvrir();
        w.Data1->setPosition(3);
        w.TDBGrid1->view()->setFocus();
        QTest::keyClick(w.TDBGrid1->view(), c.touche, c.etat);
        c.verifier(w);
        if (w.IsLoaded()) w.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RecordGrid, LayoutSavedInOneWindowAppliesInTheNext) {
    frmDonneesAfficher& un = Ouvrir();
    un.TDBGrid1->Columns(2).setVisible(false);
    un.TDBGrid1->Columns(1).setWidth(230);
    un.TDBGrid1->Layouts().Add(QStringLiteral("std"));
    un.Unload();

    frmDonneesAfficher& deux = Ouvrir();
    EXPECT_EQ(deux.TDBGrid1->LayoutName(), QStringLiteral("std"));
    EXPECT_FALSE(deux.TDBGrid1->Columns(2).Visible());
    EXPECT_TRUE(deux.TDBGrid1->view()->isColumnHidden(2));
    EXPECT_EQ(deux.TDBGrid1->Columns(1).Width(), 230);
    EXPECT_EQ(deux.xaColonnes().Get(3, 1), QVariant(false));  // the chooser follows the layout
    EXPECT_TRUE(prompts->messages().empty());
    // A mouse button copies the grid's layout name (one chosen meanwhile) for the next re-binding.
    deux.TDBGrid1->setLayoutName(QStringLiteral("autre"));
    QTest::mouseClick(deux.TDBGrid1->view()->viewport(), Qt::LeftButton, {}, Cellule(deux.TDBGrid1, 1, 1));
    EXPECT_EQ(deux.loEnCours, QStringLiteral("autre"));
}

TEST_F(RecordGrid, PreviewPrintsEveryRowWithTheFooterAndHeadersOnEachPage) {
    {
        // Enough records for several pages.
        engine::Database db = orv::gDB;
        for (int i = 9; i <= 160; ++i)
            db.Execute(QStringLiteral("INSERT INTO [Clients] ([ID], [Nom client], [Ville]) VALUES (%1, 'Client%1', 'Ville%1')").arg(i));
    }
    frmDonneesAfficher& w = Ouvrir();
    w.TDBGrid1->Columns(3).setVisible(false);
    QTest::mouseClick(w.optOrientation[1], Qt::LeftButton);
    ASSERT_TRUE(w.optOrientation[1]->isChecked());

    const QString pdf = dir.filePath(QStringLiteral("apercu.pdf"));
    orv::GridPrintInfo* reglages = nullptr;
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&d), nullptr);
        reglages = &w.TDBGrid1->PrintInfo();
        EXPECT_TRUE(reglages->PrintToPdf(pdf));
    });
    QTest::mouseClick(w.cmdValider[1], Qt::LeftButton);
    ASSERT_NE(reglages, nullptr);
    EXPECT_EQ(reglages->Orientation(), 2);
    EXPECT_TRUE(reglages->RepeatColumnHeaders());
    EXPECT_TRUE(reglages->PageFooter().endsWith(QStringLiteral("\\t\\tPage \\p")));
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(reglages->PageFooter().startsWith(date)) << reglages->PageFooter().toStdString();

    const auto pages = orvtest::pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_GE(pages->size(), 2);
    int lignes = 0;
    for (int i = 0; i < pages->size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const QString& page = (*pages)[i];
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\bID\\s+Nom client\\s+Ville\\s+Montant\\s+Actif\\b"))));
        EXPECT_FALSE(page.contains(QStringLiteral("Remise")));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1").arg(i + 1)));
        EXPECT_TRUE(page.contains(date));
        lignes += int(page.count(QRegularExpression(QStringLiteral("\\bVille\\d+\\b"))));
    }
    EXPECT_EQ(lignes, 152);
}

TEST_F(RecordGrid, RightClickStoresTheGridContextAndPopsUpTheMainWindowsMenu) {
    // The main window loads with no selected database and an empty recent list, so that it
    // leaves ours open.
    QSettings(orv::kAppName, orv::kAppName).remove(QStringLiteral("MRU"));
    orv::gMRU.reset();
    orv::MDIMain& principale = orv::Default<orv::MDIMain>();
    orv::gBase.clear();
    principale.Load();
    orv::gBase = chemin;
    ASSERT_NE(principale.mnuTDBG, nullptr);
    frmDonneesAfficher& w = Ouvrir();
    QTest::mouseClick(w.TDBGrid1->view()->viewport(), Qt::RightButton, {}, Cellule(w.TDBGrid1, 2, 1));
    EXPECT_EQ(orv::gGrille.data(), w.TDBGrid1);
    EXPECT_EQ(orv::gDataGrille.data(), w.Data1);
    EXPECT_EQ(orv::gRsGrille.impl(), w.rsAffichage().impl());
    EXPECT_TRUE(principale.mnuTDBG->isVisible());
    principale.mnuTDBG->hide();

    // The menu's items act on that window: "Filtre ..." without a selected column asks for one.
    principale.mnuTDBGItem[4]->trigger();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Sélectionnez une colonne"));
    principale.mnuTDBGItem[2]->trigger();  // a separator
    EXPECT_EQ(prompts->messages().size(), 1u);

    // The window closed, the context names no grid any more, the set stays readable.
    w.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(orv::gGrille.isNull());
    EXPECT_TRUE(orv::gDataGrille.isNull());
    EXPECT_EQ(orv::gRsGrille.RecordCount(), 8);
    orv::gRsGrille = engine::Recordset();
    principale.Unload();
    orv::Form::setMdiArea(&zone);
}

TEST_F(RecordGrid, ExporterCopiesTheDuplicatesQueryAndTheCopyIsReadBackThroughALink) {
    struct Fin {
        ~Fin() {
            orv::BaseTransfert(QStringLiteral("F"));
            QFile::remove(orv::programPath(QStringLiteral("Base Temporaire.mdb")));
        }
    } fin;
    // The duplicates query holds a sub-query: only the outer FROM takes the INTO clause.
    frmDonneesAfficher& w = Ouvrir(orv::RequeteDoublons(QStringLiteral("Clients"), {QStringLiteral("Ville"), QStringLiteral("Actif")}));
    ASSERT_EQ(w.NbTotal(), 6);
    prompts->inputAnswers = {QStringLiteral("Doublons")};
    QTest::mouseClick(w.cmdValider[4], Qt::LeftButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(prompts->shown.size(), 2u);
    EXPECT_EQ(prompts->shown[0].input.prompt, QStringLiteral("Nom de la nouvelle table ?"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("6 enregistrements ont été exportés."));

    // Attached to the open database, the copy shows in a grid window like any table.
    prompts->clear();
    orv::TablesAttacher();
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Une table temporaire a été attachée dans la base."));
    frmDonneesAfficher& lien = Ouvrir(QStringLiteral("SELECT * FROM [Doublons] ORDER BY [ID]"), false);
    EXPECT_EQ(Legendes(lien), (QStringList{"ID", "Nom client", "Ville", "Remise", "Montant", "Actif"}));
    EXPECT_EQ(Ids(lien), (QList<int>{1, 3, 4, 6, 7, 8}));
}

}  // namespace

// The print preview closes on Esc, as the program's other windows do, when F12 opened it: the
// preview runs modally inside the key's handling, and the key that opened it must not open it
// again once it closes. The window that opened it stays.
TEST_F(RecordGrid, EscClosesThePrintPreviewThatF12Opened) {
    frmDonneesAfficher& w = Ouvrir();
    auto scripte = orv::setPrompts(std::make_unique<orv::QtPromptService>());
    int apercus = 0;
    QPointer<QWidget> premier;
    bool fermeParEchap = false;
    QTimer veille;
    veille.setInterval(20);
    QObject::connect(&veille, &QTimer::timeout, [&] {
        auto* apercu = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!apercu || apercu == premier) return;
        // The key goes where the user's would: into the preview once it is the active window
        // (on a loaded machine the timer may see it before it is).
        if (QApplication::activeWindow() != apercu) return;
        ++apercus;
        if (apercus > 1) {
            apercu->reject();  // opened again: close it so that the test ends
            return;
        }
        premier = apercu;
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : apercu;
        QTest::keyClick(focus, Qt::Key_Escape);
        fermeParEchap = premier.isNull() || !premier->isVisible();
    });
    veille.start();
    w.TDBGrid1->view()->setFocus();
    QTest::keyClick(w.TDBGrid1->view(), Qt::Key_F12);
    veille.stop();
    orv::setPrompts(std::move(scripte));
    EXPECT_TRUE(fermeParEchap);
    EXPECT_EQ(apercus, 1);
    EXPECT_TRUE(w.IsLoaded());
}
