// The table list driven by clicks and keys, offscreen, on databases of the test.
#include "StructureFixture.h"

#include "platform/Paths.h"
#include "session/basDBTransfert.h"

#include <QApplication>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>

using namespace structuretest;
using orv::gTables;

namespace {

class TableList : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        source = Source();
        base = BaseClients(source);
        QFile::remove(orv::programPath(QStringLiteral("Base Temporaire.mdb")));
    }
    void TearDown() override {
        orv::BaseTransfert(QStringLiteral("F"));
        QFile::remove(orv::programPath(QStringLiteral("Base Temporaire.mdb")));
        StructureTest::TearDown();
    }
    // Opens the database and shows the list as the Structure button does.
    void Afficher(bool exclusif) {
        Ouvrir(base, exclusif);
        liste().Show();
        ASSERT_TRUE(liste().IsLoaded());
        QCoreApplication::processEvents();
    }
    orv::TDBGrid* grille() { return liste().TDBGrid1; }
    QPushButton* bouton(int i) { return liste().cmdAction[i]; }
    void ClicEntete(int col) {
        QHeaderView* h = grille()->view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 4, h->height() / 2));
    }
    QList<bool> Coches() {
        QList<bool> out;
        for (int r = 1; r <= gTables.UpperBound(1); ++r) out << gTables.Get(r, 5).toBool();
        return out;
    }
    QString Question(const QString& nom) { return QStringLiteral("Êtes-vous certain de vouloir supprimer la table ") + nom + QStringLiteral(" ?\r\n"); }

    QString source, base;
};

TEST_F(TableList, ModesShowTheirBannerAndTheDeleteRule) {
    struct Cas {
        bool exclusif;
        const char* bandeau;
        QColor couleur;
        bool supprimerLocale, supprimerLiee;
    };
    const Cas cas[] = {
        {true, "Base ouverte en Mode Exclusif (Structure modifiable)", QColor(255, 128, 128), true, true},
        {false, "Base ouverte en Mode Partagé (Structure non modifiable)", QColor(128, 255, 128), false, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.bandeau);
        Afficher(c.exclusif);
        QWidget* w = liste().widget();
        EXPECT_EQ(w->objectName(), QStringLiteral("frmStructure"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Gestion des tables"));
        EXPECT_EQ(liste().lblEntete->text(), QString::fromUtf8(c.bandeau));
        EXPECT_EQ(liste().lblEntete->palette().color(QPalette::Window), c.couleur);
        EXPECT_EQ(liste().pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
        const QStringList captions{"&Ajouter", "&Supprimer", "&Modifier", "&Editer", "&Lier", "&Contrôler"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("cmdAction_%1").arg(i)), bouton(i));
            EXPECT_EQ(bouton(i)->text(), captions[i]);
        }
        EXPECT_FALSE(liste().CmdQuitter->icon().isNull());
        EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Lien", "Zones"}));
        EXPECT_EQ(grille()->RowCount(), 3);
        EXPECT_EQ(grille()->Columns(1).Caption(), QStringLiteral("Nom des tables"));
        EXPECT_EQ(grille()->Columns(2).Caption(), QStringLiteral("Champs"));
        EXPECT_EQ(grille()->Columns(3).Caption(), QStringLiteral("Index"));
        EXPECT_TRUE(grille()->Columns(5).CheckBox());

        Ligne(grille(), 1);
        EXPECT_EQ(bouton(1)->isEnabled(), c.supprimerLocale);
        Ligne(grille(), 2);
        EXPECT_TRUE(bouton(1)->isEnabled() == c.supprimerLiee);
        Ligne(grille(), 3);
        EXPECT_EQ(bouton(1)->isEnabled(), c.supprimerLocale);

        // Linked tables light yellow, the others light green.
        grille()->setBookmark(3);
        const QImage image = grille()->view()->viewport()->grab().toImage();
        auto fond = [&](int row) {
            const QRect r = grille()->view()->visualRect(grille()->view()->model()->index(row, 1));
            return QColor(image.pixel(r.right() - 3, r.center().y()));
        };
        EXPECT_EQ(fond(0), QColor(192, 255, 192));
        EXPECT_EQ(fond(1), QColor(255, 255, 192));
        EXPECT_TRUE(prompts->shown.empty());
        liste().Unload();
        Fermer();
    }
}

TEST_F(TableList, DeletingALinkedTableRemovesOnlyTheLink) {
    Afficher(true);
    Ligne(grille(), 2);
    prompts->messageAnswers = {orv::MsgResult::Yes};
    Cliquer(bouton(1));
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest q = prompts->messages()[0];
    EXPECT_EQ(q.text, Question(QStringLiteral("Lien")) + QStringLiteral("Les données existeront toujours dans la base : \r\n") + source);
    EXPECT_EQ(q.title, QStringLiteral("Suppression de table"));
    EXPECT_EQ(q.buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(q.defaultButton, 0);
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Zones"}));
    EXPECT_EQ(grille()->Bookmark(), QVariant(1));
    Fermer();
    EXPECT_EQ(TablesDe(source), QStringList{QStringLiteral("Stock")});
}

TEST_F(TableList, DeletingALocalTableAsksWithNoAsDefault) {
    Afficher(true);
    Ligne(grille(), 3);
    Cliquer(bouton(1));  // the default answer, No
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest q = prompts->messages()[0];
    EXPECT_EQ(q.text, Question(QStringLiteral("Zones")) + QStringLiteral("\r\nLes données seront définitivement perdues."));
    EXPECT_EQ(q.title, QStringLiteral("Suppression de table"));
    EXPECT_EQ(q.buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(q.defaultButton, 1);
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Lien", "Zones"}));
    EXPECT_EQ(grille()->Bookmark(), QVariant(1));  // moved to row 1 whatever the answer

    Ligne(grille(), 3);
    prompts->messageAnswers = {orv::MsgResult::Yes};
    Cliquer(bouton(1));
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Lien"}));
    EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Zones")));
}

TEST_F(TableList, AnEngineRefusalShowsTheErrorBoxAndTheListGoesOn) {
    Afficher(true);
    Ligne(grille(), 3);
    // The table went behind the list's back: the deletion is refused.
    orv::gDB.TableDefs().Delete(QStringLiteral("Zones"));
    prompts->messageAnswers = {orv::MsgResult::Yes};
    Cliquer(bouton(1));
    ASSERT_EQ(prompts->messages().size(), 2u);
    const orv::MessageRequest e = prompts->messages()[1];
    EXPECT_TRUE(e.text.startsWith(QStringLiteral("Erreur 3265\r\n"))) << e.text.toStdString();
    EXPECT_EQ(e.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(e.buttons, orv::MsgButtons::OK);
    EXPECT_TRUE(liste().IsLoaded());
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Lien"}));
}

TEST_F(TableList, HeaderOfTheTickColumnTicksOrUnticksEveryRow) {
    Afficher(true);
    QTest::mouseClick(grille()->view()->viewport(), Qt::LeftButton, {},
                      grille()->view()->visualRect(grille()->view()->model()->index(0, 5)).center());
    ASSERT_EQ(Coches(), (QList<bool>{true, false, false}));
    ClicEntete(5);
    EXPECT_EQ(Coches(), (QList<bool>{false, false, false}));
    ClicEntete(5);
    EXPECT_EQ(Coches(), (QList<bool>{true, true, true}));
    // Other headers change nothing, and select no column.
    ClicEntete(1);
    ClicEntete(4);
    EXPECT_EQ(Coches(), (QList<bool>{true, true, true}));
    EXPECT_EQ(grille()->SelStartCol(), -1);
    // The row set is not the database: ticks never change it, and a reload clears them.
    liste().ChargerTables();
    EXPECT_EQ(Coches(), (QList<bool>{false, false, false}));
}

TEST_F(TableList, EmptyListKeepsTheGridEventsHarmless) {
    base = Base(QStringLiteral("Vide.mdb"), [](engine::Database&) {});
    Afficher(true);
    EXPECT_EQ(grille()->RowCount(), 0);
    EXPECT_FALSE(bouton(1)->isEnabled());
    ClicEntete(5);
    EXPECT_EQ(gTables.UpperBound(1), 0);
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(TableList, KeysCtrlCAndCtrlSOnly) {
    Afficher(true);
    grille()->view()->setFocus();
    using Kind = orvtest::Shown::Kind;
    struct Cas {
        Qt::Key touche;
        Qt::KeyboardModifiers etat;
        std::vector<Kind> montres;  // what shows: the save dialog of Ctrl+C, the choice dialog of Ctrl+S
    };
    const Cas cas[] = {
        {Qt::Key_C, Qt::ControlModifier, {Kind::File}},
        {Qt::Key_S, Qt::ControlModifier, {Kind::Dialog}},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, {}},
        {Qt::Key_C, Qt::NoModifier, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.touche));
        prompts->clear();
        QTest::keyClick(grille()->view(), c.touche, c.etat);
        std::vector<Kind> montres;
        for (const auto& s : prompts->shown) montres.push_back(s.kind);
        EXPECT_EQ(montres, c.montres);
        if (!montres.empty() && montres[0] == Kind::Dialog) EXPECT_EQ(prompts->shown[0].dialogName, QStringLiteral("dlgStructure"));
    }
    EXPECT_TRUE(orv::gFichierStructure.isEmpty());
}

TEST_F(TableList, ControlerWithoutAFileOpensNothingAndKeepsTheList) {
    Afficher(true);
    gTables.Set(1, 5, true);
    // The choice dialog closed with nothing chosen.
    Cliquer(bouton(5));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].dialogName, QStringLiteral("dlgStructure"));
    EXPECT_FALSE(orv::Default<orv::frmStructureCorriger>().IsLoaded());
    EXPECT_TRUE(gTables.Get(1, 5).toBool());  // not reloaded

    // With a file chosen, the correction window comes without a choice, and the list is reloaded.
    orv::gFichierStructure = QStringLiteral("DAOBase.str");
    prompts->clear();
    Cliquer(bouton(5));
    EXPECT_TRUE(orv::Default<orv::frmStructureCorriger>().IsLoaded());
    ASSERT_EQ(prompts->shown.size(), 1u);  // the file does not exist
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Contrôle de structure"));
    EXPECT_FALSE(gTables.Get(1, 5).toBool());
}

TEST_F(TableList, EditerEndsWithItsMessageAndLierFollowsTheTransferFile) {
    Afficher(true);
    gTables.Set(1, 5, true);
    Cliquer(bouton(3));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Impression terminée"));
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));

    EXPECT_FALSE(bouton(4)->isEnabled());
    // The transfer database appears while the editor is in front; the next activation sees it.
    Ligne(grille(), 1);
    Cliquer(bouton(2));
    ASSERT_TRUE(editeur().IsLoaded());
    ws().CreateDatabase(orv::programPath(QStringLiteral("Base Temporaire.mdb"))).Close();
    EXPECT_FALSE(bouton(4)->isEnabled());
    zone.setActiveSubWindow(liste().subWindow());
    EXPECT_TRUE(bouton(4)->isEnabled());
}

TEST_F(TableList, LierAttachesTheTransferTablesAndTheListShowsThem) {
    // The transfer database of earlier exports: Export, and Zones, a name the open database uses.
    {
        engine::Database t = ws().CreateDatabase(orv::programPath(QStringLiteral("Base Temporaire.mdb")), engine::dbLangGeneral, engine::dbVersion40);
        AjouterTable(t, QStringLiteral("Export"), {{QStringLiteral("Ref"), engine::dbText, 10}});
        t.Execute(QStringLiteral("INSERT INTO Export VALUES ('R1')"));
        AjouterTable(t, QStringLiteral("Zones"), {{QStringLiteral("Autre"), engine::dbText, 5}});
        t.Close();
    }
    Afficher(true);
    prompts->messageAnswers = {orv::MsgResult::No};
    Cliquer(bouton(4));
    QStringList textes;
    for (const auto& m : prompts->messages()) textes << m.text;
    EXPECT_EQ(textes, (QStringList{"La table Zones existe déjà. Voulez-vous la supprimer ?", "Une table temporaire a été attachée dans la base."}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The list is reloaded: the new link is drawn as one, the open database's Zones stays its own.
    ASSERT_EQ(Noms(gTables), (QStringList{"Clients", "Export", "Lien", "Zones"}));
    EXPECT_TRUE(gTables.Get(2, 4).toBool());
    EXPECT_FALSE(gTables.Get(4, 4).toBool());
    engine::Recordset rs = orv::gDB.OpenRecordset(QStringLiteral("SELECT Ref FROM Export"));
    EXPECT_EQ(rs.Fields().Item(0).Value().toString(), QStringLiteral("R1"));
    rs.Close();
    // Deleting the link shows the transfer database's path.
    Ligne(grille(), 2);
    prompts->clear();
    prompts->messageAnswers = {orv::MsgResult::No};
    Cliquer(bouton(1));
    EXPECT_TRUE(prompts->lastMessage().endsWith(QStringLiteral(" : \r\n") + orv::programPath(QStringLiteral("Base Temporaire.mdb"))))
        << prompts->lastMessage().toStdString();
}

// The transfer file gone since the window was activated: "&Lier" says that it is missing.
TEST_F(TableList, LierSaysWhenTheTransferFileHasGone) {
    const QString transfert = orv::programPath(QStringLiteral("Base Temporaire.mdb"));
    {
        engine::Database t = ws().CreateDatabase(transfert, engine::dbLangGeneral, engine::dbVersion40);
        AjouterTable(t, QStringLiteral("Export"), {{QStringLiteral("Ref"), engine::dbText, 10}});
        t.Close();
    }
    Afficher(true);
    ASSERT_TRUE(bouton(4)->isEnabled());
    QFile::remove(transfert);
    Cliquer(bouton(4));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("La base de transfert est introuvable :\r\n") + transfert +
                                               QStringLiteral("\r\n\r\nAucune table n'a été attachée."));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_FALSE(bouton(4)->isEnabled());
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Lien", "Zones"}));
}

TEST_F(TableList, AjouterOpensTheEditorForANewTableUnlessTheAnswerIsBlank) {
    Afficher(true);
    for (const char* reponse : {"", "   "}) {
        prompts->inputAnswers = {QString::fromUtf8(reponse)};
        gTables.Set(1, 5, true);
        Cliquer(bouton(0));
        EXPECT_FALSE(editeur().IsLoaded());
        EXPECT_FALSE(gTables.Get(1, 5).toBool());  // the list was reloaded
    }
    ASSERT_EQ(prompts->shown.size(), 2u);
    EXPECT_EQ(prompts->shown[0].input.prompt, QStringLiteral("Nom de la table"));
    EXPECT_EQ(prompts->shown[0].input.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(prompts->shown[0].input.defaultText, QString());

    prompts->inputAnswers = {QStringLiteral("Essai")};
    Cliquer(bouton(0));
    ASSERT_TRUE(editeur().IsLoaded());
    EXPECT_EQ(editeur().NomTable(), QStringLiteral("Essai"));
    EXPECT_TRUE(editeur().TableNouvelle());
    EXPECT_TRUE(liste().bRecharger);
    // One field, then the editor closes: the table is created and listed at once.
    editeur().txtChampNom->setText(QStringLiteral("Libellé"));
    editeur().txtChampLongueur->setText(QStringLiteral("40"));
    Cliquer(editeur().cmdAction[6]);
    EXPECT_FALSE(Noms(gTables).contains(QStringLiteral("Essai")));
    Cliquer(editeur().CmdQuitter);
    EXPECT_FALSE(editeur().IsLoaded());
    EXPECT_EQ(Noms(gTables), (QStringList{"Clients", "Essai", "Lien", "Zones"}));
    EXPECT_EQ(gTables.Get(2, 2), QVariant(1));
}

TEST_F(TableList, ModifierShowsTheSelectedTableInTheEditor) {
    Afficher(false);
    Ligne(grille(), 2);
    Cliquer(bouton(2));
    ASSERT_TRUE(editeur().IsLoaded());
    EXPECT_EQ(editeur().NomTable(), QStringLiteral("Lien"));
    EXPECT_FALSE(liste().bRecharger);
    EXPECT_EQ(Noms(orv::gChamps), QStringList{QStringLiteral("Ref")});
    EXPECT_EQ(editeur().lblNonModifiable->text(), QStringLiteral("Structure non modifiable : Lien est une table liée."));
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(TableList, QuitterUnloadsTheWindow) {
    Afficher(true);
    Cliquer(liste().CmdQuitter);
    EXPECT_FALSE(liste().IsLoaded());
    EXPECT_FALSE(orv::gDB.isNull());
}

}  // namespace
