// The query builder window: its load, the SQL part, the field moves and their gestures, the
// insertions into the SQL text, the options, the keys and Afficher.
#include "DonneesFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScreen>

using namespace donneestest;

namespace {

using Builder = DonneesTest;

TEST_F(Builder, LoadsTheTablesQueriesListsAndPictures) {
    Ouvrir();
    EXPECT_EQ(f().Caption(), "Sélection des champs à afficher");
    EXPECT_EQ(f().widget()->objectName(), "frmDonnées");
    // msysACEs is a system table's name whatever its case; the engine's own tables are left out.
    EXPECT_EQ(Textes(f().lstTables), (QStringList{"Clients", "Ligne de commande", "Zones"}));
    EXPECT_EQ(Textes(f().lstOrdreSQL), (QStringList{"SELECT", "*", "FROM", "WHERE", "AND", "OR"}));
    EXPECT_EQ(Textes(f().lstCompare), (QStringList{"=", "<>", ">=", "<=", ">", "<", "LIKE", "IN", "Between"}));
    EXPECT_EQ(f().cboRequetes->count(), 0);
    EXPECT_EQ(f().cboRequetes->currentIndex(), -1);
    EXPECT_EQ(f().cboDelimiteurDeDate->count(), 3);
    EXPECT_EQ(f().cboDelimiteurDeDate->itemText(2), "\"");
    EXPECT_TRUE(f().lblTable->text().isEmpty());
    EXPECT_FALSE(f().ModeSQL);

    // Every picture button has its picture, "DeSelUn" found although the list stores "DeselUn".
    for (QToolButton* b : {f().cmdTransfert[0], f().cmdTransfert[1], f().cmdTransfert[2], f().cmdTransfert[3], f().CmdQuitter,
                           f().cmdEffacer, f().cmdValiderRequete, f().cmdSupprimerRequete})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_FALSE(f().cmdAfficher->icon().isNull());
    for (const char* nom : {"lstTables", "lstChamps_0", "lstChamps_1", "cmdTransfert_3", "lstOrdreSQL", "lstCompare", "txtSQL",
                            "cboRequetes", "cmdValiderRequete", "cmdSupprimerRequete", "cmdSQL", "optSelection", "optDoublons",
                            "optModification", "optSuppression", "cmdEffacer", "cmdAfficher", "cmdExecuter", "CmdQuitter", "lblTable"})
        EXPECT_NE(f().widget()->findChild<QWidget*>(QString::fromUtf8(nom)), nullptr) << nom;

    // Closed SQL part: Afficher seen, Exécuter beneath it, Effacer and the options hidden, none chosen.
    EXPECT_TRUE(f().cmdAfficher->isVisible());
    EXPECT_FALSE(f().cmdExecuter->isVisible());
    EXPECT_FALSE(f().cmdEffacer->isVisible());
    for (QRadioButton* o : {f().optSelection, f().optDoublons, f().optModification, f().optSuppression}) {
        EXPECT_FALSE(o->isVisible());
        EXPECT_FALSE(o->isChecked());
        EXPECT_EQ(o->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }
    EXPECT_EQ(f().pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));

    // A child of the main window's client area, in its top left corner, 11,865 by 7,455 twips.
    ASSERT_NE(f().subWindow(), nullptr);
    EXPECT_EQ(f().subWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(f().widget()->size(), QSize(791, 497));
}

TEST_F(Builder, EachWindowHasItsOwnState) {
    orv::frmDonnees& premiere = Ouvrir();
    Table("Clients", {"Nom"});
    QPointer<orv::frmDonnees> p(&premiere);
    orv::frmDonnees& seconde = Ouvrir();
    EXPECT_NE(&premiere, &seconde);
    EXPECT_EQ(seconde.lstChamps[1]->count(), 0);
    EXPECT_EQ(p->lstChamps[1]->count(), 1);
}

TEST_F(Builder, TheSqlPartOpensAndClosesKeepingItsText) {
    Ouvrir();
    const int hauteur = f().widget()->height();
    for (int tour = 0; tour < 2; ++tour) {
        QTest::mouseClick(f().cmdSQL, Qt::LeftButton);
        EXPECT_TRUE(f().ModeSQL);
        EXPECT_EQ(f().cmdSQL->text(), "Fermer SQL");
        EXPECT_EQ(f().widget()->height(), hauteur + 147);  // 2,205 twips
        EXPECT_FALSE(f().cmdAfficher->isVisible());
        EXPECT_TRUE(f().cmdExecuter->isVisible());
        EXPECT_TRUE(f().cmdEffacer->isVisible());
        EXPECT_TRUE(f().txtSQL->isVisible());
        EXPECT_TRUE(f().optDoublons->isVisible());
        Texte("SELECT * FROM Zones");
        f().optModification->click();

        QTest::mouseClick(f().cmdSQL, Qt::LeftButton);
        EXPECT_FALSE(f().ModeSQL);
        EXPECT_EQ(f().cmdSQL->text(), "Requête SQL");
        EXPECT_EQ(f().widget()->height(), hauteur);
        EXPECT_TRUE(f().cmdAfficher->isVisible());
        EXPECT_FALSE(f().cmdExecuter->isVisible());
        EXPECT_FALSE(f().optDoublons->isVisible());
        EXPECT_EQ(Texte(), "SELECT * FROM Zones");
        EXPECT_TRUE(f().optModification->isChecked());
        EXPECT_EQ(Textes(f().lstOrdreSQL).first(), "UPDATE");
    }
}

// The SQL part adds its 2,205 twips in full wherever the window stands: lower in the client area
// it moves up; in a client area lower than the window, the main window grows to hold it, on the
// screen's work area; only a main window that cannot grow that far takes the window lower, with
// every control still in sight.
TEST_F(Builder, TheSqlPartGrowsInFullWhereTheWorkAreaIsLow) {
    struct Cas {
        const char* nom;
        int zone;     // height of the main window's client area
        int haut;     // where the user put the window
        int plafond;  // the most the main window can grow to (0: the screen's work area)
        bool entier;  // grown by its whole 2,205 twips
        int ecran = 0;  // where the main window stands on the screen
    };
    const QRect travail = zone.screen()->availableGeometry();
    for (const Cas& c : std::vector<Cas>{{"client area of the opening size", 610, 0, 0, true},
                                         {"moved down in a high client area", 760, 200, 0, true},
                                         {"moved down in a low client area", 610, 60, 0, true},
                                         {"a main window low on the screen", 610, 0, 0, true, 150},
                                         {"a main window that cannot grow enough", 610, 0, 640, false}}) {
        SCOPED_TRACE(c.nom);
        zone.setMaximumHeight(c.plafond > 0 ? c.plafond : QWIDGETSIZE_MAX);
        zone.resize(1100, c.zone);
        zone.move(0, c.ecran);
        QCoreApplication::processEvents();
        Ouvrir();
        QMdiSubWindow* cadre = f().subWindow();
        cadre->move(0, c.haut);
        const int avant = f().widget()->height();
        ASSERT_EQ(avant, 497);  // 7,455 twips
        const QSize fenetre = zone.size();
        QTest::mouseClick(f().cmdSQL, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (c.entier) EXPECT_EQ(f().widget()->height(), avant + 147);  // 2,205 twips
        else EXPECT_LT(f().widget()->height(), avant + 147);
        EXPECT_GE(f().widget()->height(), f().widget()->minimumSizeHint().height());
        // In sight, in the client area and on the screen.
        EXPECT_TRUE(zone.viewport()->rect().contains(cadre->geometry()))
            << cadre->y() << "+" << cadre->height() << " in " << zone.viewport()->height();
        EXPECT_GE(zone.frameGeometry().top(), travail.top());
        EXPECT_LE(zone.frameGeometry().bottom(), travail.bottom());
        EXPECT_EQ(zone.frameGeometry().top(), std::min(c.ecran, travail.bottom() + 1 - zone.frameGeometry().height()));
        // Moved up only as far as it had to; the main window grew only when it had to.
        EXPECT_EQ(cadre->y(), std::max(0, std::min(c.haut, zone.viewport()->height() - cadre->height())));
        if (c.haut + cadre->height() <= fenetre.height()) EXPECT_EQ(zone.size(), fenetre);
        // Closed again: 2,205 twips less, where it stands.
        const int y = cadre->y();
        QTest::mouseClick(f().cmdSQL, Qt::LeftButton);
        EXPECT_EQ(f().widget()->height(), avant);
        EXPECT_EQ(cadre->y(), y);
        f().Unload();
    }
}

TEST_F(Builder, ATableClickListsItsFieldsSorted) {
    Ouvrir();
    Table("Clients", {"Nom"});
    // The chosen table again: a click like any other, its fields are listed afresh.
    Cliquer(f().lstTables, "Clients");
    EXPECT_EQ(f().lstChamps[1]->count(), 0);
    EXPECT_EQ(Textes(f().lstChamps[0]), (QStringList{"Adresse", "Code", "Id", "Nom", "Ville"}));
    Cliquer(f().lstTables, "Ligne de commande");
    EXPECT_EQ(f().lblTable->text(), "Ligne de commande");
    EXPECT_EQ(Textes(f().lstChamps[0]), (QStringList{"N° commande", "Prix unitaire", "Quantité"}));
    EXPECT_EQ(f().lstChamps[1]->count(), 0);
    // The keyboard changes the table too.
    f().lstTables->setFocus();
    QTest::keyClick(f().lstTables, Qt::Key_Up);
    EXPECT_EQ(f().lblTable->text(), "Clients");
    EXPECT_EQ(Textes(f().lstChamps[0]), (QStringList{"Adresse", "Code", "Id", "Nom", "Ville"}));
}

// A click on no table, or a Ctrl+click on the chosen one, leaves the table chosen: Afficher reads
// the fields of the table the window shows.
TEST_F(Builder, TheChosenTableStaysChosenForAfficher) {
    Ouvrir();
    Cliquer(f().lstTables, "Zones");
    Cliquer(f().lstTables, "Clients", Qt::ControlModifier);
    Choisir(f().lstChamps[0], {"Nom"});
    f().Transferer(0);
    QListWidget* tables = f().lstTables;
    const QRect dernier = tables->visualItemRect(tables->item(tables->count() - 1));
    ASSERT_LT(dernier.bottom() + 20, tables->viewport()->height());
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, QPoint(dernier.center().x(), dernier.bottom() + 20));
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(tables, "Clients"));
    ASSERT_EQ(tables->selectedItems().size(), 1);
    EXPECT_EQ(tables->selectedItems()[0]->text(), "Clients");
    EXPECT_EQ(f().lblTable->text(), "Clients");
    // The Ctrl+click listed the fields afresh: choose one again.
    Choisir(f().lstChamps[0], {"Nom"});
    f().Transferer(0);
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, QPoint(dernier.center().x(), dernier.bottom() + 20));
    QTest::mouseClick(f().cmdAfficher, Qt::LeftButton);
    ASSERT_EQ(Grilles().size(), 1u);
    EXPECT_EQ(Grilles()[0]->sql, "SELECT [Nom] FROM [Clients]");
    EXPECT_EQ(Grilles()[0]->Caption(), "TABLE : Clients");
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Builder, ATableThatCannotBeReadLeavesTheWindowUsable) {
    // A link to a table of a file that is gone.
    const QString source = dir.filePath("Source.mdb");
    {
        engine::Database s = ws().CreateDatabase(source);
        AjouterTable(s, "Stock", {{"Ref", engine::dbText, 10}});
        s.Close();
        orv::gDB.Close();
        engine::Database db = ws().OpenDatabase(base, true);
        engine::TableDef t = db.CreateTableDef("Lien");
        t.setConnect(QStringLiteral(";DATABASE=") + source);
        t.setSourceTableName("Stock");
        db.TableDefs().Append(t);
        db.Close();
        orv::gDB = ws().OpenDatabase(base, false);
    }
    ASSERT_TRUE(QFile::remove(source));
    Ouvrir();
    ASSERT_TRUE(Textes(f().lstTables).contains("Lien"));
    Table("Clients", {"Nom"});
    Cliquer(f().lstTables, "Lien");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_TRUE(prompts->lastMessage().startsWith("Erreur 3024\r\n"));
    EXPECT_EQ(f().lstChamps[0]->count(), 0);
    EXPECT_EQ(f().lstChamps[1]->count(), 0);
    Cliquer(f().lstTables, "Zones");
    EXPECT_EQ(Textes(f().lstChamps[0]), (QStringList{"Code"}));
}

// --- Moves -------------------------------------------------------------------------------------

enum class Geste { Bouton0, Bouton1, Bouton2, Bouton3, DoubleDispo, DoubleSel, SupprDispo, SupprSel, Glisser, Hors };

struct CasMove {
    const char* nom;
    QStringList avant;      // moved to the selected list first, in this order
    QStringList choixDispo;  // then chosen in the available list
    QStringList choixSel;    // and in the selected list
    Geste geste;
    QString cible;          // the item double-clicked
    QStringList dispo;      // expected
    QStringList sel;
};
void PrintTo(const CasMove& c, std::ostream* os) { *os << c.nom; }

class Moves : public DonneesTest, public ::testing::WithParamInterface<CasMove> {};

TEST_P(Moves, MoveFields) {
    const CasMove& c = GetParam();
    Ouvrir();
    Table("Clients", c.avant);
    Choisir(f().lstChamps[0], c.choixDispo);
    Choisir(f().lstChamps[1], c.choixSel);
    switch (c.geste) {
        case Geste::Bouton0: QTest::mouseClick(f().cmdTransfert[0], Qt::LeftButton); break;
        case Geste::Bouton1: QTest::mouseClick(f().cmdTransfert[1], Qt::LeftButton); break;
        case Geste::Bouton2: QTest::mouseClick(f().cmdTransfert[2], Qt::LeftButton); break;
        case Geste::Bouton3: QTest::mouseClick(f().cmdTransfert[3], Qt::LeftButton); break;
        case Geste::DoubleDispo: DoubleCliquer(f().lstChamps[0], c.cible); break;
        case Geste::DoubleSel: DoubleCliquer(f().lstChamps[1], c.cible); break;
        case Geste::SupprDispo:
            f().lstChamps[0]->setFocus();
            QTest::keyClick(f().lstChamps[0], Qt::Key_Delete);
            break;
        case Geste::SupprSel:
            f().lstChamps[1]->setFocus();
            QTest::keyClick(f().lstChamps[1], Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
            break;
        case Geste::Glisser: {
            // What a drag of the available list's chosen items carries, dropped on the selected list.
            std::unique_ptr<QMimeData> donnees(f().lstChamps[0]->DonneesGlisser());
            QWidget* vue = f().lstChamps[1]->viewport();
            const QPoint p = vue->rect().center();
            QDragEnterEvent entree(p, Qt::CopyAction | Qt::MoveAction, donnees.get(), Qt::LeftButton, {});
            QApplication::sendEvent(vue, &entree);
            EXPECT_TRUE(entree.isAccepted());
            QDropEvent depot(QPointF(p), Qt::CopyAction | Qt::MoveAction, donnees.get(), Qt::LeftButton, {});
            QApplication::sendEvent(vue, &depot);
            EXPECT_EQ(depot.dropAction(), Qt::CopyAction);
            break;
        }
        case Geste::Hors:
            for (int i : {-1, 4}) f().Transferer(i);
            break;
    }
    EXPECT_EQ(Textes(f().lstChamps[0]), c.dispo);
    EXPECT_EQ(Textes(f().lstChamps[1]), c.sel);
}

const QStringList kTous{"Adresse", "Code", "Id", "Nom", "Ville"};

INSTANTIATE_TEST_SUITE_P(
    Builder, Moves,
    ::testing::Values(
        // The chosen fields arrive from the last to the first.
        CasMove{"ChosenOnesReversed", {}, {"Adresse", "Ville"}, {}, Geste::Bouton0, {}, {"Code", "Id", "Nom"}, {"Ville", "Adresse"}},
        CasMove{"AllInTheListOrder", {"Nom"}, {}, {}, Geste::Bouton1, {}, {}, {"Nom", "Adresse", "Code", "Id", "Ville"}},
        CasMove{"AllBackSorted", {"Ville", "Code", "Adresse"}, {}, {}, Geste::Bouton2, {}, kTous, {}},
        CasMove{"ChosenBackToTheirPlace", {"Ville", "Code", "Adresse"}, {}, {"Ville", "Adresse"}, Geste::Bouton3, {},
                {"Adresse", "Id", "Nom", "Ville"}, {"Code"}},
        CasMove{"DoubleClickAvailable", {}, {}, {}, Geste::DoubleDispo, "Nom", {"Adresse", "Code", "Id", "Ville"}, {"Nom"}},
        CasMove{"DoubleClickSelected", {"Nom", "Id"}, {}, {}, Geste::DoubleSel, "Nom", {"Adresse", "Code", "Nom", "Ville"}, {"Id"}},
        // The Delete key sends the chosen selected fields back, in either list.
        CasMove{"DeleteInAvailable", {"Nom", "Id"}, {"Code"}, {"Id"}, Geste::SupprDispo, {}, {"Adresse", "Code", "Id", "Ville"}, {"Nom"}},
        CasMove{"DeleteInSelectedWithShifts", {"Nom", "Id"}, {}, {"Nom", "Id"}, Geste::SupprSel, {}, kTous, {}},
        CasMove{"DragAndDrop", {"Id"}, {"Code", "Nom"}, {}, Geste::Glisser, {}, {"Adresse", "Ville"}, {"Id", "Nom", "Code"}},
        CasMove{"OutsideZeroToThree", {"Id"}, {"Code"}, {"Id"}, Geste::Hors, {}, {"Adresse", "Code", "Nom", "Ville"}, {"Id"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Builder, ADropFromAnotherWindowIsRefused) {
    orv::frmDonnees& autre = Ouvrir();
    Cliquer(autre.lstTables, "Clients");
    Choisir(autre.lstChamps[0], {"Nom"});
    std::unique_ptr<QMimeData> donnees(autre.lstChamps[0]->DonneesGlisser());
    Ouvrir();
    Table("Clients");
    QWidget* vue = f().lstChamps[1]->viewport();
    QDropEvent depot(QPointF(vue->rect().center()), Qt::CopyAction, donnees.get(), Qt::LeftButton, {});
    QApplication::sendEvent(vue, &depot);
    EXPECT_EQ(f().lstChamps[1]->count(), 0);
    EXPECT_EQ(autre.lstChamps[1]->count(), 0);
    // The available list takes no drop at all.
    EXPECT_FALSE(f().lstChamps[0]->acceptDrops());
}

// --- Insertions into the SQL text ----------------------------------------------------------------

enum class Clic { MotClef, Operateur, Table, ChampDispo, ChampSel, BoutonDroit };

struct CasInsertion {
    const char* nom;
    QString texte;
    int p;  // caret (-1 the end)
    int l;  // selection length
    Clic clic;
    QString quoi;
    QString attendu;
    int curseur;
};
void PrintTo(const CasInsertion& c, std::ostream* os) { *os << c.nom; }

class Insertions : public DonneesTest, public ::testing::WithParamInterface<CasInsertion> {};

TEST_P(Insertions, Insert) {
    const CasInsertion& c = GetParam();
    Ouvrir();
    Table("Clients", {"Nom", "Ville"});
    SQLOuvrir();
    Choisir(f().lstChamps[0], {"Code"});
    Texte(c.texte, c.p, c.l);
    switch (c.clic) {
        case Clic::MotClef: Cliquer(f().lstOrdreSQL, c.quoi); break;
        case Clic::Operateur: Cliquer(f().lstCompare, c.quoi); break;
        case Clic::Table: Cliquer(f().lstTables, c.quoi); break;
        case Clic::ChampDispo: Cliquer(f().lstChamps[0], c.quoi); break;
        case Clic::ChampSel: Cliquer(f().lstChamps[1], c.quoi); break;
        case Clic::BoutonDroit: QTest::mouseClick(f().lstChamps[1]->viewport(), Qt::RightButton, {}, Centre(f().lstChamps[1], c.quoi)); break;
    }
    EXPECT_EQ(Texte(), c.attendu);
    EXPECT_EQ(Curseur(), c.curseur);
}

const QString kLongue = QString(300, QLatin1Char('x')) + QStringLiteral(" FIN");

INSTANTIATE_TEST_SUITE_P(
    Builder, Insertions,
    ::testing::Values(
        CasInsertion{"KeywordOnEmptyText", "", -1, 0, Clic::MotClef, "SELECT", "SELECT ", 7},
        CasInsertion{"StarAfterSelect", "SELECT ", -1, 0, Clic::MotClef, "*", "SELECT * ", 9},
        // A keyword goes to the end, wherever the caret is.
        CasInsertion{"KeywordAtTheEnd", "  SELECT Nom  ", 3, 2, Clic::MotClef, "FROM", "SELECT Nom FROM ", 16},
        CasInsertion{"OperatorWithoutBlanks", "WHERE Nom ", -1, 0, Clic::Operateur, "=", "WHERE Nom=", 10},
        CasInsertion{"OperatorOnBlanks", "   ", -1, 0, Clic::Operateur, "LIKE", "LIKE", 4},
        CasInsertion{"TableAfterSelectAlone", "SELECT", -1, 0, Clic::Table, "Zones", "SELECT", 6},
        CasInsertion{"TableAfterLowerSelect", "select", -1, 0, Clic::Table, "Zones", "select Zones ", 13},
        CasInsertion{"TableOnEmptyText", "", -1, 0, Clic::Table, "Zones", "", 0},
        // A click on the table already chosen inserts its name as any table click does.
        CasInsertion{"TheTableAlreadyChosen", "SELECT * FROM", -1, 0, Clic::Table, "Clients", "SELECT * FROM Clients ", 22},
        // The selection is replaced; the text before the caret is trimmed.
        CasInsertion{"TableInMidTextOverASelection", "SELECT * FROM  xxx WHERE Id = 1", 15, 3, Clic::Table, "Zones",
                     "SELECT * FROM Zones  WHERE Id = 1", 33},
        CasInsertion{"FieldAfterTheCaret", "SELECT ", -1, 0, Clic::ChampDispo, "Adresse", "SELECT Adresse ", 15},
        // The whole text after the caret stays, also beyond 256 characters.
        CasInsertion{"LongTextAfterTheCaret", "SELECT " + kLongue, 7, 0, Clic::ChampDispo, "Code", "SELECT Code " + kLongue,
                     int(12 + kLongue.size())},
        // A click in the selected list inserts the field clicked there.
        CasInsertion{"FieldOfTheSelectedList", "SELECT ", -1, 0, Clic::ChampSel, "Ville", "SELECT Ville ", 13},
        CasInsertion{"FieldOnBlankText", "  ", -1, 0, Clic::ChampSel, "Ville", "  ", 2},
        CasInsertion{"Comma", " SELECT Nom  ", 2, 0, Clic::BoutonDroit, "Nom", "SELECT Nom,", 11},
        CasInsertion{"NoCommaOnBlankText", "  ", 1, 0, Clic::BoutonDroit, "Nom", "  ", 1}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Builder, ClicksWithTheSqlPartClosedOnlyChooseButTheCommaStillComes) {
    Ouvrir();
    Table("Clients", {"Nom"});
    Texte("SELECT ");
    Cliquer(f().lstChamps[0], "Code");
    Cliquer(f().lstChamps[1], "Nom");
    Cliquer(f().lstTables, "Zones");
    EXPECT_EQ(Texte(), "SELECT ");
    EXPECT_EQ(f().lstChamps[0]->count(), 1);
    Cliquer(f().lstTables, "Clients");
    Choisir(f().lstChamps[0], {"Code", "Id"});
    QTest::mouseClick(f().lstChamps[0]->viewport(), Qt::RightButton, {}, Centre(f().lstChamps[0], "Nom"));
    EXPECT_EQ(Texte(), "SELECT,");
    // The right button changes no selection.
    EXPECT_EQ(f().lstChamps[0]->selectedItems().size(), 2);
}

TEST_F(Builder, ADoubleClickInSqlModeInsertsTheNameOnceAndMovesTheField) {
    Ouvrir();
    Table("Clients");
    SQLOuvrir();
    Texte("SELECT ");
    DoubleCliquer(f().lstChamps[0], "Code");
    EXPECT_EQ(Texte(), "SELECT Code ");
    EXPECT_EQ(Textes(f().lstChamps[1]), (QStringList{"Code"}));
}

// --- Options, Effacer, keys -----------------------------------------------------------------------

TEST_F(Builder, TheOptionsChangeTheKeywords) {
    Ouvrir();
    SQLOuvrir();
    Texte("UPDATE Clients");
    f().optSuppression->click();
    EXPECT_EQ(Textes(f().lstOrdreSQL), (QStringList{"DELETE FROM", "WHERE", "AND", "OR"}));
    f().optModification->click();
    EXPECT_EQ(Textes(f().lstOrdreSQL), (QStringList{"UPDATE", "SET", "WHERE", "AND", "OR"}));
    f().optSelection->click();
    EXPECT_EQ(Textes(f().lstOrdreSQL), (QStringList{"SELECT", "*", "FROM", "WHERE", "AND", "OR"}));
    EXPECT_EQ(Texte(), "UPDATE Clients");
    EXPECT_TRUE(prompts->shown.empty());

    f().optDoublons->click();
    EXPECT_EQ(f().lstOrdreSQL->count(), 0);
    EXPECT_EQ(Texte(), "");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), "La requête se fera sur les champs sélectionnés dans la liste en haut à droite !");
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
    EXPECT_EQ(prompts->messages()[0].title, "OrvaneDB");

    Texte("abc");
    QTest::mouseClick(f().cmdEffacer, Qt::LeftButton);
    EXPECT_EQ(Texte(), "");
}

TEST_F(Builder, EscapeAndQuitterCloseTheWindow) {
    Ouvrir();
    Table("Clients");
    QTest::keyClick(f().lstChamps[0], Qt::Key_Escape);
    EXPECT_FALSE(fenetre && fenetre->IsLoaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre.isNull());

    Ouvrir();
    QTest::mouseClick(f().CmdQuitter, Qt::LeftButton);
    EXPECT_FALSE(fenetre && fenetre->IsLoaded());
}

// --- Afficher ----------------------------------------------------------------------------------

struct CasAfficher {
    const char* nom;
    QString table;
    QStringList champs;
    QString sql;
};
void PrintTo(const CasAfficher& c, std::ostream* os) { *os << c.nom; }

class Afficher : public DonneesTest, public ::testing::WithParamInterface<CasAfficher> {};

TEST_P(Afficher, ShowsTheSelectionInANewGridWindow) {
    const CasAfficher& c = GetParam();
    Ouvrir();
    Table(c.table, c.champs);
    QTest::mouseClick(f().cmdAfficher, Qt::LeftButton);
    const auto grilles = Grilles();
    ASSERT_EQ(grilles.size(), 1u);
    orv::frmDonneesAfficher* g = grilles[0];
    EXPECT_NE(g, &Defaut());
    EXPECT_EQ(g->sql, c.sql);
    EXPECT_TRUE(g->okSuppression);
    EXPECT_EQ(g->Caption(), "TABLE : " + c.table);
    EXPECT_TRUE(g->subWindow()->isVisible());
    EXPECT_TRUE(prompts->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Builder, Afficher,
    ::testing::Values(CasAfficher{"OneField", "Clients", {"Nom"}, "SELECT [Nom] FROM [Clients]"},
                      CasAfficher{"FieldsInListOrder", "Clients", {"Ville", "Id", "Nom"}, "SELECT [Ville], [Id], [Nom] FROM [Clients]"},
                      CasAfficher{"NamesWithBlanks", "Ligne de commande", {"Prix unitaire", "N° commande"},
                                  "SELECT [Prix unitaire], [N° commande] FROM [Ligne de commande]"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Builder, AfficherWithoutFieldsOpensNothing) {
    Ouvrir();
    Table("Clients");
    QTest::mouseClick(f().cmdAfficher, Qt::LeftButton);
    EXPECT_EQ(orv::MessageDernier(), "Vous devez sélectionner au moins un champ");
    EXPECT_TRUE(Grilles().empty());
}

TEST_F(Builder, EachAfficherMakesAWindowThatOutlivesTheBuilder) {
    Ouvrir();
    Table("Clients", {"Nom"});
    QTest::mouseClick(f().cmdAfficher, Qt::LeftButton);
    // F12 runs Afficher also while the SQL part is open and the button hidden.
    SQLOuvrir();
    QTest::keyClick(f().txtSQL, Qt::Key_F12);
    EXPECT_EQ(Texte(), "");
    ASSERT_EQ(Grilles().size(), 2u);
    EXPECT_NE(Grilles()[0], Grilles()[1]);
    f().Unload();
    EXPECT_EQ(Grilles().size(), 2u);
}

// The error box of Afficher: Retry runs the failing step again, Ignore goes on, Abort stops and
// leaves no window that was not shown.
struct CasPanne {
    const char* nom;
    orv::EtapeDonnees etape;
    orv::MsgResult reponse;
    bool montree;      // a grid window shown at the end
    QString titre;     // its caption
};
void PrintTo(const CasPanne& c, std::ostream* os) { *os << c.nom; }

class AfficherPanne : public DonneesTest, public ::testing::WithParamInterface<CasPanne> {};

TEST_P(AfficherPanne, AbortRetryIgnore) {
    const CasPanne& c = GetParam();
    Ouvrir();
    Table("Clients", {"Nom"});
    int echecs = 0;
    QPointer<orv::frmDonneesAfficher> grille;
    orv::setPanneDonnees([&](orv::EtapeDonnees e, orv::frmDonneesAfficher* g) {
        if (g) grille = g;
        if (e == c.etape && echecs++ == 0) throw engine::EngineError(3078, "Table introuvable.");
    });
    prompts->messageAnswers = {c.reponse};
    QTest::mouseClick(f().cmdAfficher, Qt::LeftButton);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), "Erreur 3078\r\nTable introuvable.");
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(prompts->messages()[0].title, "OrvaneDB");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!c.montree) {
        EXPECT_TRUE(Grilles().empty());
        EXPECT_TRUE(grille.isNull());
        return;
    }
    ASSERT_EQ(Grilles().size(), 1u);
    EXPECT_TRUE(Grilles()[0]->subWindow()->isVisible());
    EXPECT_EQ(Grilles()[0]->sql, "SELECT [Nom] FROM [Clients]");
    EXPECT_EQ(Grilles()[0]->Caption(), c.titre);
}

INSTANTIATE_TEST_SUITE_P(
    Builder, AfficherPanne,
    ::testing::Values(CasPanne{"RetryTheInit", orv::EtapeDonnees::RecordSetInit, orv::MsgResult::Retry, true, "TABLE : Clients"},
                      CasPanne{"IgnoreTheInit", orv::EtapeDonnees::RecordSetInit, orv::MsgResult::Ignore, true, "TABLE : Clients"},
                      CasPanne{"AbortTheInit", orv::EtapeDonnees::RecordSetInit, orv::MsgResult::Abort, false, {}},
                      CasPanne{"AbortTheShow", orv::EtapeDonnees::Affichage, orv::MsgResult::Abort, false, {}},
                      // Shown already: the window stays, with the grid window's own caption.
                      CasPanne{"AbortTheCaption", orv::EtapeDonnees::Titre, orv::MsgResult::Abort, true, "Affichage SQL"}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- The listers -------------------------------------------------------------------------------

TEST_F(Builder, ListersReportAFailureInTheInformationBox) {
    QListWidget liste;
    liste.addItem("ancien");
    orv::gDB.Close();
    orv::TablesLister(&liste);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
    EXPECT_TRUE(prompts->lastMessage().startsWith("Erreur "));
    EXPECT_EQ(liste.count(), 0);
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("titre");
    orv::RequetesLister(&combo);
    EXPECT_EQ(prompts->messages().size(), 2u);
    EXPECT_EQ(combo.currentText(), "");
}

}  // namespace
