// The record grid's popup menu on a window with data: sort, find, filter, reset, preview and
// print, and the layouts dialog, each reached as a right click and a menu item reach them.
#include "GrilleFixture.h"

#include "data/basTDBGrid.h"
#include "data/dlgFiltre.h"
#include "data/dlgLayout.h"
#include "platform/GridPrint.h"
#include "support/PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

using namespace grilletest;
using orv::dlgFiltre;
using orv::dlgLayout;
using orv::frmDonneesAfficher;
using orv::GrilleMenuExecuter;

namespace {

enum Item { TriAsc = 0, TriDesc = 1, Recherche = 3, Filtre = 4, Reinit = 5, ApercuPortrait = 7, ImprimerPortrait = 8,
            ApercuPaysage = 9, ImprimerPaysage = 10, MiseEnPage = 12 };
enum Op { Egal = 0, Sup = 1, Inf = 2, SupEgal = 4, Comme = 6 };
enum Col { cID = 0, cNom = 1, cVille = 2, cRemise = 3, cMontant = 4 };

class PopupMenu : public GrilleTest {
protected:
    void SetUp() override {
        localeAvant = QLocale();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GrilleTest::SetUp();
        ViderMisesEnPage();
    }
    void TearDown() override {
        orv::Default<dlgFiltre>().Unload();
        orv::Default<dlgLayout>().Unload();
        orv::gFiltreGrille.clear();
        orv::gRsGrille = engine::Recordset();
        ViderMisesEnPage();
        GrilleTest::TearDown();
        QLocale::setDefault(localeAvant);
    }
    static void ViderMisesEnPage() {
        while (orv::LayoutStore::Count() > 0) orv::LayoutStore::Remove(orv::LayoutStore::Name(0));
    }

    // A right click in the window's grid: it stores the grid context (no main window here, so no
    // menu shows).
    void ClicDroit(frmDonneesAfficher& w) {
        QTest::mouseClick(w.TDBGrid1->view()->viewport(), Qt::RightButton, {}, Cellule(w.TDBGrid1, 0, 0));
        ASSERT_EQ(orv::gGrille.data(), w.TDBGrid1);
    }
    void Colonnes(frmDonneesAfficher& w, int premiere, int derniere) {
        w.TDBGrid1->setSelCols(premiere, derniere);
        ClicDroit(w);
    }

    // "Recherche ..." or "Filtre ..." with one condition typed in the dialog and validated.
    void Condition(int item, int operateur, const QString& valeur, bool et = false, std::function<void(dlgFiltre&)> voir = {}) {
        prompts->dialogHandlers.push_back([=](QDialog& d) {
            dlgFiltre& f = orv::Default<dlgFiltre>();
            EXPECT_EQ(d.objectName(), QStringLiteral("dlgFiltre"));
            if (voir) voir(f);
            f.cboOperateur->setCurrentIndex(operateur);
            f.txtFiltre[0]->setText(valeur);
            if (et) f.chkAnd->setChecked(true);
            QTest::keyClick(f.widget(), Qt::Key_F12);
        });
        GrilleMenuExecuter(item);
    }

    QLocale localeAvant;
};

TEST_F(PopupMenu, SortOnTheSelectedColumns) {
    frmDonneesAfficher& w = Ouvrir();
    // One column, by a click on its header.
    QHeaderView* titres = w.TDBGrid1->view()->horizontalHeader();
    QTest::mouseClick(titres->viewport(), Qt::LeftButton, {}, QPoint(titres->sectionViewportPosition(cMontant) + 5, titres->height() / 2));
    ClicDroit(w);
    GrilleMenuExecuter(TriAsc);
    EXPECT_EQ(w.rsAffichage().Sort(), QStringLiteral("[Montant] ASC"));
    EXPECT_EQ(Ids(w), (QList<int>{3, 7, 5, 1, 6, 8, 2, 4}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));
    EXPECT_EQ(w.TDBGrid1->Columns(0).Text(), QStringLiteral("3"));

    // Three columns, a name with a blank among them.
    Colonnes(w, cNom, cRemise);
    GrilleMenuExecuter(TriDesc);
    EXPECT_EQ(w.rsAffichage().Sort(), QStringLiteral("[Nom client] DESC ,[Ville] DESC ,[Remise] DESC"));
    EXPECT_EQ(Ids(w), (QList<int>{4, 3, 6, 2, 5, 1, 7, 8}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("8 enregistrements sur 8"));
    EXPECT_TRUE(prompts->messages().empty());

    // No column selected: the message, nothing changed.
    w.TDBGrid1->ClearSelCols();
    GrilleMenuExecuter(TriAsc);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Vous devez sélectionner au moins une colonne"));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(w.rsAffichage().Sort(), QStringLiteral("[Nom client] DESC ,[Ville] DESC ,[Remise] DESC"));
    EXPECT_EQ(Ids(w), (QList<int>{4, 3, 6, 2, 5, 1, 7, 8}));
}

TEST_F(PopupMenu, ASortTheEngineRefusesIsReportedAndTheWindowGoesOn) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    GrilleMenuExecuter(TriAsc);
    // The table goes under the window: the next sort cannot be read.
    orv::gDB.TableDefs().Delete(QStringLiteral("Clients"));
    Colonnes(w, cMontant, cMontant);
    GrilleMenuExecuter(TriDesc);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur "))) << prompts->messages()[0].text.toStdString();
    EXPECT_TRUE(prompts->messages()[0].text.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    // The refused sort does not stay on the base set.
    EXPECT_EQ(w.rsAffichage().Sort(), QStringLiteral("[Ville] ASC"));
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(PopupMenu, FilterThenFilterAgainWithAndWithoutAnd) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Paris"), false, [](dlgFiltre& f) {
        EXPECT_EQ(f.lblFiltreAvant->text(), QString());
        EXPECT_TRUE(f.chkAnd->isHidden());
        EXPECT_EQ(f.NomColonne, QStringLiteral("Ville"));
    });
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris')"));
    EXPECT_EQ(w.rsAffichage().Filter(), orv::gFiltreGrille);
    EXPECT_EQ(Ids(w), (QList<int>{1, 3, 6, 8}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Sélection : 4 enregistrement(s)"));
    EXPECT_FALSE(orv::Default<dlgFiltre>().IsLoaded());

    // Joined with AND: the previous filter is offered and kept.
    Colonnes(w, cMontant, cMontant);
    Condition(Filtre, Sup, QStringLiteral("40"), true, [](dlgFiltre& f) {
        EXPECT_EQ(f.lblFiltreAvant->text(), QStringLiteral("([Ville] = 'Paris')"));
        EXPECT_TRUE(f.chkAnd->isVisible());
    });
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris') AND ([Montant] > 40)"));
    EXPECT_EQ(Ids(w), (QList<int>{6, 8}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Sélection : 2 enregistrement(s)"));

    // Without AND the new condition alone; a decimal comma as the French user types it.
    Condition(Filtre, SupEgal, QStringLiteral("12,5"));
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Montant] >= 12.5)"));
    EXPECT_EQ(Ids(w), (QList<int>{1, 2, 4, 6, 8}));

    // Texts with apostrophes and names with blanks.
    Colonnes(w, cNom, cNom);
    Condition(Filtre, Egal, QStringLiteral("O'Brien"));
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Nom client] = 'O''Brien')"));
    EXPECT_EQ(Ids(w), (QList<int>{4}));
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(PopupMenu, FilterOnADateTypedDayFirst) {
    Table(orv::gDB, QStringLiteral("Rdv"), {{QStringLiteral("Num"), engine::dbLong, 0}, {QStringLiteral("Jour"), engine::dbDate, 0}});
    orv::gDB.Execute(QStringLiteral("INSERT INTO [Rdv] VALUES (1, #02/03/2008#)"));
    orv::gDB.Execute(QStringLiteral("INSERT INTO [Rdv] VALUES (2, #03/02/2008#)"));
    orv::gDB.Execute(QStringLiteral("INSERT INTO [Rdv] VALUES (3, #02/03/2008 10:30:00#)"));
    frmDonneesAfficher& w = Ouvrir(QStringLiteral("SELECT [Num], [Jour] FROM [Rdv] ORDER BY [Num]"));
    Colonnes(w, 1, 1);
    Condition(Filtre, Egal, QStringLiteral("3/2/2008"));
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Jour] = #02/03/2008 00:00:00#)"));
    EXPECT_EQ(Ids(w), (QList<int>{1}));
    Condition(Filtre, SupEgal, QStringLiteral("3/2/2008 10:30"));
    EXPECT_EQ(Ids(w), (QList<int>{2, 3}));
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(PopupMenu, FindMovesToTheFirstMatchOfTheDisplayedSet) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Paris"));
    Colonnes(w, cMontant, cMontant);
    GrilleMenuExecuter(TriDesc);
    ASSERT_EQ(Ids(w), (QList<int>{8, 6, 1, 3}));
    Condition(Recherche, Inf, QStringLiteral("50"));
    EXPECT_EQ(w.Data1->Position(), 1);
    EXPECT_EQ(w.TDBGrid1->Columns(0).Text(), QStringLiteral("6"));
    // The filter is not touched by a find.
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris')"));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("4 enregistrements sur 8"));
    // Nothing matches: the display stays where it was, without a message.
    Condition(Recherche, Sup, QStringLiteral("5000"));
    EXPECT_EQ(w.Data1->Position(), 1);
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(PopupMenu, AFilterMatchingNothingThenReset) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cMontant, cMontant);
    GrilleMenuExecuter(TriAsc);
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Rome"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Aucun enregistrement ne correspond à ce(s) critère(s)."));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    // The filter stays: an empty grid, the count line of the re-binding.
    EXPECT_EQ(w.TDBGrid1->RowCount(), 0);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("0 enregistrements sur 8"));
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Rome')"));

    GrilleMenuExecuter(Reinit);
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Sélection : 8 enregistrement(s)"));
    EXPECT_EQ(orv::gFiltreGrille, QString());
    EXPECT_EQ(w.rsAffichage().Filter(), QString());
    // The sort stays.
    EXPECT_EQ(Ids(w), (QList<int>{3, 7, 5, 1, 6, 8, 2, 4}));
    // The next filter has no previous one and offers no AND.
    Condition(Filtre, Egal, QStringLiteral("Lyon"), false, [](dlgFiltre& f) {
        EXPECT_EQ(f.lblFiltreAvant->text(), QString());
        EXPECT_TRUE(f.chkAnd->isHidden());
    });
    EXPECT_EQ(Ids(w), (QList<int>{5, 2}));
}

// Paris; Rome joined with AND matches nothing (the dialog stays loaded, its box ticked);
// "Réinitialiser"; then Lyon: the box is hidden, so it does not join.
TEST_F(PopupMenu, AHiddenAndBoxNeverJoins) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Paris"));
    Condition(Filtre, Egal, QStringLiteral("Rome"), true);
    ASSERT_EQ(prompts->lastMessage(), QStringLiteral("Aucun enregistrement ne correspond à ce(s) critère(s)."));
    ASSERT_TRUE(orv::Default<dlgFiltre>().IsLoaded());
    ASSERT_TRUE(orv::Default<dlgFiltre>().chkAnd->isChecked());
    GrilleMenuExecuter(Reinit);
    prompts->clear();
    Condition(Filtre, Egal, QStringLiteral("Lyon"), false, [](dlgFiltre& f) {
        EXPECT_TRUE(f.chkAnd->isHidden());
        EXPECT_TRUE(f.chkAnd->isChecked());
    });
    EXPECT_TRUE(prompts->messages().empty()) << prompts->lastMessage().toStdString();
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Lyon')"));
    EXPECT_EQ(w.rsAffichage().Filter(), orv::gFiltreGrille);
    EXPECT_EQ(Ids(w), (QList<int>{2, 5}));
    EXPECT_EQ(w.Data1->Caption(), QStringLiteral("Sélection : 2 enregistrement(s)"));
}

// A filter the engine refuses stays neither on the base set nor as the previous filter: the
// window goes on with the filter it had, and sorts still work.
TEST_F(PopupMenu, ARefusedFilterIsNotKept) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Paris"));
    for (const bool et : {false, true}) {
        SCOPED_TRACE(et);
        prompts->clear();
        Colonnes(w, cNom, cNom);
        Condition(Filtre, Comme, QStringLiteral("a["), et);
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur "))) << prompts->lastMessage().toStdString();
        EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris')"));
        EXPECT_EQ(w.rsAffichage().Filter(), QStringLiteral("([Ville] = 'Paris')"));
        EXPECT_EQ(Ids(w), (et ? QList<int>{3, 1, 6, 8} : QList<int>{1, 3, 6, 8}));
        // The next sort and the next filter work on the filter in force.
        Colonnes(w, cMontant, cMontant);
        GrilleMenuExecuter(TriDesc);
        EXPECT_EQ(prompts->messages().size(), 1u) << prompts->lastMessage().toStdString();
        EXPECT_EQ(Ids(w), (QList<int>{8, 6, 1, 3}));
        GrilleMenuExecuter(TriAsc);
    }
    Condition(Filtre, Sup, QStringLiteral("40"), true);
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris') AND ([Montant] > 40)"));
    EXPECT_EQ(Ids(w), (QList<int>{6, 8}));
}

TEST_F(PopupMenu, ThePreviousFilterOfOneWindowIsOfferedInTheNext) {
    frmDonneesAfficher& un = Ouvrir();
    Colonnes(un, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Nice"));
    frmDonneesAfficher& deux = Ouvrir();
    Colonnes(deux, cMontant, cMontant);
    Condition(Filtre, Inf, QStringLiteral("100"), false, [](dlgFiltre& f) {
        EXPECT_EQ(f.lblFiltreAvant->text(), QStringLiteral("([Ville] = 'Nice')"));
        EXPECT_TRUE(f.chkAnd->isVisible());
    });
    EXPECT_EQ(Ids(deux), (QList<int>{1, 3, 5, 6, 7, 8}));
    // The first window keeps its own filter.
    EXPECT_EQ(Ids(un), (QList<int>{4, 7}));
}

TEST_F(PopupMenu, CancelNoColumnAndFieldErrors) {
    frmDonneesAfficher& w = Ouvrir();
    Colonnes(w, cVille, cVille);
    Condition(Filtre, Egal, QStringLiteral("Paris"));
    // "Echap" after an earlier filter: nothing changes, the dialog is unloaded.
    prompts->dialogHandlers.push_back([](QDialog&) {
        dlgFiltre& f = orv::Default<dlgFiltre>();
        f.cboOperateur->setCurrentIndex(Egal);
        f.txtFiltre[0]->setText(QStringLiteral("Lyon"));
        QTest::mouseClick(f.cmdValider[0], Qt::LeftButton);
    });
    GrilleMenuExecuter(Filtre);
    EXPECT_EQ(orv::gFiltreGrille, QStringLiteral("([Ville] = 'Paris')"));
    EXPECT_EQ(Ids(w), (QList<int>{1, 3, 6, 8}));
    EXPECT_FALSE(orv::Default<dlgFiltre>().IsLoaded());
    EXPECT_TRUE(prompts->messages().empty());

    // Only rows selected, no column: find and filter both ask for one, and no dialog opens.
    w.TDBGrid1->ClearSelCols();
    CliquerSelecteur(w.TDBGrid1, 1);
    ClicDroit(w);
    for (int item : {Recherche, Filtre}) {
        SCOPED_TRACE(item);
        prompts->clear();
        GrilleMenuExecuter(item);
        ASSERT_EQ(prompts->shown.size(), 1u);
        EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Sélectionnez une colonne"));
        EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    }
    // A value the engine cannot compare: "Erreur " & number & line break & description; the
    // window goes on.
    prompts->clear();
    Colonnes(w, cNom, cNom);
    Condition(Filtre, Comme, QStringLiteral("a["));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur "))) << prompts->lastMessage().toStdString();
    GrilleMenuExecuter(Reinit);
    EXPECT_EQ(w.TDBGrid1->RowCount(), 8);
}

TEST_F(PopupMenu, PreviewAndPrintInBothOrientations) {
    frmDonneesAfficher& w = Ouvrir();
    // The window's own preview sets the footer, which the menu's leaves as it is.
    w.Valider(1);
    const QString pied = w.TDBGrid1->PrintInfo().PageFooter();
    ASSERT_TRUE(pied.endsWith(QStringLiteral("\\t\\tPage \\p")));
    ClicDroit(w);
    for (const auto& [item, paysage] : std::vector<std::pair<int, bool>>{{ApercuPortrait, false}, {ApercuPaysage, true}}) {
        SCOPED_TRACE(item);
        bool enPaysage = !paysage;
        prompts->dialogHandlers.push_back([&](QDialog& d) {
            auto* apercu = qobject_cast<QPrintPreviewDialog*>(&d);
            ASSERT_NE(apercu, nullptr);
            enPaysage = apercu->printer()->pageLayout().orientation() == QPageLayout::Landscape;
        });
        GrilleMenuExecuter(item);
        EXPECT_EQ(prompts->shown.back().dialogName, QStringLiteral("dlgApercu"));
        EXPECT_EQ(enPaysage, paysage);
        EXPECT_EQ(w.TDBGrid1->PrintInfo().Orientation(), paysage ? 2 : 1);
        EXPECT_EQ(w.TDBGrid1->PrintInfo().PageFooter(), pied);
    }

    // Printing writes the pages, here through a PDF printer.
    const QString pdf = dir.filePath(QStringLiteral("grille.pdf"));
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        auto& dialogue = dynamic_cast<QPrintDialog&>(d);
        dialogue.accept();
        dialogue.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialogue.printer()->setOutputFileName(pdf);
    });
    GrilleMenuExecuter(ImprimerPaysage);
    EXPECT_EQ(prompts->shown.back().dialogName, QStringLiteral("dlgImprimer"));
    EXPECT_TRUE(prompts->messages().empty());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (const auto pages = orvtest::pdfPages(pdf)) {
        ASSERT_EQ(pages->size(), 1);
        EXPECT_TRUE(pages->at(0).contains(QStringLiteral("O'Brien")));
        EXPECT_TRUE(pages->at(0).contains(QStringLiteral("Page 1")));
    }

    // A printer that cannot be printed on: the error box, and the window goes on.
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        auto& dialogue = dynamic_cast<QPrintDialog&>(d);
        dialogue.accept();
        dialogue.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialogue.printer()->setOutputFileName(dir.filePath(QStringLiteral("absent/grille.pdf")));
    });
    GrilleMenuExecuter(ImprimerPortrait);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur 482\r\n"))) << prompts->lastMessage().toStdString();
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    Colonnes(w, cMontant, cMontant);
    GrilleMenuExecuter(TriAsc);
    EXPECT_EQ(Ids(w).first(), 3);
}

// ---- layouts -------------------------------------------------------------------------------------

QStringList Liste(const dlgLayout& d) {
    QStringList noms;
    for (int i = 0; i < d.cboLayout->ListCount(); ++i) noms << d.cboLayout->List(i);
    return noms;
}

TEST_F(PopupMenu, LayoutsAddedDeletedAndApplied) {
    frmDonneesAfficher& w = Ouvrir();
    ClicDroit(w);
    // Added twice under one name: listed twice, stored once. A blank name is refused.
    prompts->dialogHandlers.push_back([](QDialog& d) {
        dlgLayout& l = orv::Default<dlgLayout>();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Présentations de grilles"));
        EXPECT_EQ(l.cboLayout->toolTip(), QStringLiteral("Utilisez 'std' pour la mise en page par défaut "));
        EXPECT_EQ(Liste(l), QStringList());
        QTest::keyClicks(l.cboLayout->edition(), QStringLiteral("   "));
        QTest::mouseClick(l.cmd[0], Qt::LeftButton);
        l.cboLayout->setText(QStringLiteral("Large"));
        QTest::mouseClick(l.cmd[0], Qt::LeftButton);
        QTest::mouseClick(l.cmd[0], Qt::LeftButton);
        EXPECT_EQ(Liste(l), (QStringList{"Large", "Large"}));
        QTest::mouseClick(l.CmdQuitter, Qt::LeftButton);
    });
    GrilleMenuExecuter(MiseEnPage);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Vous devez renseigner le nom de la mise en forme"));
    EXPECT_EQ(orv::LayoutStore::Count(), 1);
    EXPECT_EQ(orv::LayoutStore::Name(0), QStringLiteral("Large"));
    EXPECT_FALSE(orv::Default<dlgLayout>().IsLoaded());

    // Deleted by its typed name, not chosen in the list: the store loses it, the list keeps it.
    w.TDBGrid1->Columns(cRemise).setVisible(false);
    w.TDBGrid1->Layouts().Add(QStringLiteral("Etroit"));
    w.TDBGrid1->Columns(cRemise).setVisible(true);
    prompts->dialogHandlers.push_back([](QDialog&) {
        dlgLayout& l = orv::Default<dlgLayout>();
        EXPECT_EQ(Liste(l), (QStringList{"Large", "Etroit"}));
        QTest::keyClicks(l.cboLayout->edition(), QStringLiteral("Large"));
        QTest::mouseClick(l.cmd[1], Qt::LeftButton);
        EXPECT_EQ(Liste(l), (QStringList{"Large", "Etroit"}));
        // Chosen in the list, then applied: the dialog closes.
        QListWidget* liste = l.cboLayout->liste();
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1)).center());
        EXPECT_EQ(l.cboLayout->Text(), QStringLiteral("Etroit"));
        QTest::mouseClick(l.cmd[2], Qt::LeftButton);
    });
    GrilleMenuExecuter(MiseEnPage);
    EXPECT_FALSE(orv::LayoutStore::Contains(QStringLiteral("Large")));
    EXPECT_FALSE(orv::Default<dlgLayout>().IsLoaded());
    EXPECT_EQ(w.TDBGrid1->LayoutName(), QStringLiteral("Etroit"));
    EXPECT_FALSE(w.TDBGrid1->Columns(cRemise).Visible());
    // The window takes it at its next mouse button and applies it again at each re-binding.
    w.TDBGrid1->Columns(cRemise).setVisible(true);
    Colonnes(w, cMontant, cMontant);
    EXPECT_EQ(w.loEnCours, QStringLiteral("Etroit"));
    GrilleMenuExecuter(TriAsc);
    EXPECT_FALSE(w.TDBGrid1->Columns(cRemise).Visible());

    // "&Valider" with a name that has no layout: the dialog closes, the grid keeps its look.
    prompts->dialogHandlers.push_back([](QDialog&) {
        dlgLayout& l = orv::Default<dlgLayout>();
        l.cboLayout->setText(QStringLiteral("Inconnue"));
        QTest::mouseClick(l.cmd[2], Qt::LeftButton);
    });
    GrilleMenuExecuter(MiseEnPage);
    EXPECT_FALSE(orv::Default<dlgLayout>().IsLoaded());
    EXPECT_FALSE(w.TDBGrid1->Columns(cRemise).Visible());
    EXPECT_EQ(prompts->messages().size(), 1u);
}

TEST_F(PopupMenu, StdIsTheDefaultLayoutAppliedAfterEachRebinding) {
    frmDonneesAfficher& w = Ouvrir();
    w.TDBGrid1->Columns(cVille).setVisible(false);
    ClicDroit(w);
    prompts->dialogHandlers.push_back([](QDialog&) {
        dlgLayout& l = orv::Default<dlgLayout>();
        l.cboLayout->setText(QStringLiteral("std"));
        QTest::mouseClick(l.cmd[0], Qt::LeftButton);
        QTest::keyClick(l.widget(), Qt::Key_Escape);  // no key of its own: it stays
        QTest::mouseClick(l.CmdQuitter, Qt::LeftButton);
    });
    GrilleMenuExecuter(MiseEnPage);
    w.TDBGrid1->Columns(cVille).setVisible(true);
    Colonnes(w, cMontant, cMontant);
    GrilleMenuExecuter(TriDesc);
    EXPECT_FALSE(w.TDBGrid1->Columns(cVille).Visible());
    // And in the next window, from its opening.
    frmDonneesAfficher& deux = Ouvrir();
    EXPECT_FALSE(deux.TDBGrid1->Columns(cVille).Visible());
}

TEST_F(PopupMenu, LayoutNamesFollowTheGridsTag) {
    orv::LayoutStore::Store(QStringLiteral("Xa"), {});
    orv::LayoutStore::Store(QStringLiteral("b"), {});
    frmDonneesAfficher& w = Ouvrir();
    ClicDroit(w);
    struct Cas {
        QString tag;
        QStringList listes;
        QString stocke;  // the name "c" is stored under
    };
    for (const Cas& c : std::vector<Cas>{{"", {"Xa", "b"}, "c"}, {"X", {"a"}, "Xc"}}) {
        SCOPED_TRACE(c.tag.toStdString());
        w.TDBGrid1->setTag(c.tag);
        QStringList vus;
        prompts->dialogHandlers.push_back([&](QDialog&) {
            dlgLayout& l = orv::Default<dlgLayout>();
            vus = Liste(l);
            l.cboLayout->setText(QStringLiteral("c"));
            QTest::mouseClick(l.cmd[0], Qt::LeftButton);
        });
        GrilleMenuExecuter(MiseEnPage);
        EXPECT_EQ(vus, c.listes);
        EXPECT_TRUE(orv::LayoutStore::Contains(c.stocke));
        orv::LayoutStore::Remove(c.stocke);
    }
    EXPECT_TRUE(prompts->messages().empty());

    // Without a grid: the message and an empty list; the buttons then act on the context's grid.
    dlgLayout& l = orv::Default<dlgLayout>();
    l.tdbGrid = nullptr;
    prompts->dialogHandlers.push_back([](QDialog&) {
        dlgLayout& l = orv::Default<dlgLayout>();
        EXPECT_EQ(Liste(l), QStringList());
        l.cboLayout->setText(QStringLiteral("d"));
        QTest::mouseClick(l.cmd[0], Qt::LeftButton);
    });
    l.ShowModal();
    l.Unload();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Référence de tableau non trouvée"));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_TRUE(orv::LayoutStore::Contains(QStringLiteral("d")));
}

}  // namespace
