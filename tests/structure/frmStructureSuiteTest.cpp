// The table editor driven by clicks and keys, offscreen: assignments of NomTable, the panels, the
// creation of fields, indexes and new tables, and the refusals.
#include "StructureFixture.h"

#include <QMdiSubWindow>
#include <QProcess>
#include <QTableView>

using namespace structuretest;
using orv::gChamps;
using orv::gIndex;

namespace {

const QString kLongueur = QStringLiteral("  La longueur du champ n'est pas valide (1-255) !");

class Editor : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        source = Source();
        base = BaseClients(source);
        Ouvrir(base, true);
    }
    orv::frmStructureSuite& e() { return editeur(); }
    // Fills the new-field panel and validates it.
    void NouveauChamp(const QString& nom, int type, const QString& longueur = QString(), const QString& defaut = QString()) {
        if (e().pcbNewField->isHidden()) Cliquer(e().cmdAction[0]);
        e().txtChampNom->setText(nom);
        e().cboChampType->setCurrentIndex(type);
        e().txtChampLongueur->setText(longueur);
        e().txtChampDefaultValue->setText(defaut);
        Cliquer(e().cmdAction[6]);
    }
    void DoubleClic(int ligne) {
        QTableView* v = e().TDBGrid1->view();
        const QPoint p = v->visualRect(v->model()->index(ligne - 1, 1)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
    }
    // Which panel shows: 0 index grid, 1 new field, 2 new index.
    int Panneau() {
        const int shown = int(!e().pcbIndex->isHidden()) + int(!e().pcbNewField->isHidden()) + int(!e().pcbNewIndex->isHidden());
        EXPECT_EQ(shown, 1);
        return !e().pcbNewField->isHidden() ? 1 : !e().pcbNewIndex->isHidden() ? 2 : 0;
    }
    // Visible editing buttons among 0 to 3, as a text such as "0123".
    QString Boutons() {
        QString out;
        for (int i = 0; i < 4; ++i)
            if (!e().cmdAction[i]->isHidden()) out += QString::number(i);
        return out;
    }
    engine::TableDef Table(const QString& nom) { return orv::gDB.TableDefs().Item(nom); }

    QString source, base;
};

TEST_F(Editor, NomTableAssignments) {
    struct Cas {
        const char* valeur;
        const char* message;  // "" when none
        const char* nom;
        bool charge, nouvelle;
        int etat, panneau;
        const char* boutons;
        const char* bandeau;  // "" when hidden
    };
    const Cas cas[] = {
        {"Clients", "", "Clients", true, false, 0, 0, "0123", ""},
        {"¤clients", "La table clients existe déjà", "clients", true, false, 4, 0, "0123", ""},
        {"Zones", "", "Zones", true, false, 0, 0, "012", ""},
        {"Lien", "", "Lien", true, false, 0, 0, "012", "Structure non modifiable : Lien est une table liée."},
        {"¤Essai", "", "Essai", true, true, 3, 1, "2", "La table ne sera effectivement créée qu'en quittant le formulaire."},
        {"¤ Essai 2 ", "", " Essai 2 ", true, true, 3, 1, "2", "La table ne sera effectivement créée qu'en quittant le formulaire."},
        {"Absente", "", "Absente", false, false, 0, 0, "", ""},
        {"", "", "", false, false, 0, 0, "", ""},
    };
    const int avant = orv::gDB.TableDefs().Count();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur);
        prompts->clear();
        e().setNomTable(QString::fromUtf8(c.valeur));
        if (*c.message) {
            ASSERT_EQ(prompts->messages().size(), 1u);
            EXPECT_EQ(prompts->messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
            EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::None);
        } else {
            EXPECT_TRUE(prompts->shown.empty());
        }
        EXPECT_EQ(e().NomTable(), QString::fromUtf8(c.nom));
        EXPECT_EQ(e().TableNouvelle(), c.nouvelle);
        EXPECT_EQ(e().EtatCreation(), c.etat);
        EXPECT_EQ(e().Table().isNull(), !c.charge);
        ASSERT_EQ(e().IsLoaded(), c.charge);
        if (c.charge) {
            EXPECT_EQ(e().widget()->windowTitle(), QStringLiteral("Table : ") + QString::fromUtf8(c.nom));
            EXPECT_EQ(Panneau(), c.panneau);
            EXPECT_EQ(Boutons(), QString::fromUtf8(c.boutons));
            EXPECT_EQ(e().lblNonModifiable->isHidden(), !*c.bandeau);
            if (*c.bandeau) {
                EXPECT_EQ(e().lblNonModifiable->text(), QString::fromUtf8(c.bandeau));
            }
        }
        // Nothing is written before the window unloads; a new table without fields is not created.
        prompts->clear();
        e().Unload();
        EXPECT_EQ(orv::gDB.TableDefs().Count(), avant);
        EXPECT_TRUE(prompts->shown.empty() || c.nouvelle);
    }
}

TEST_F(Editor, ControlsOfTheWindow) {
    e().setNomTable(QStringLiteral("Clients"));
    QWidget* w = e().widget();
    EXPECT_EQ(w->objectName(), QStringLiteral("frmStructureSuite"));
    const char* noms[] = {"lblNonModifiable", "fraChamps", "TDBGrid1", "pcbIndex", "Label3", "TDBGrid2", "pcbNewField", "Label4",
                          "txtChampNom", "cboChampType", "txtChampLongueur", "txtChampDefaultValue", "lblChampErreur", "pcbNewIndex",
                          "Label5", "txtIndexName", "Label1", "chkPK", "chkUnique", "txtIndexChamps", "Label2", "lblIndexErreur",
                          "shpIndex", "shpNewField", "shpNewIndex", "pcbPanel", "CmdQuitter"};
    for (const char* n : noms) EXPECT_NE(w->findChild<QWidget*>(QString::fromUtf8(n)), nullptr) << n;
    const char* captions[] = {"&Ajouter", "&Supprimer", "A&jouter", "S&upprimer", "&Valider", "Annuler", "&Valider", "&Annuler"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("cmdAction_%1").arg(i)), e().cmdAction[i]);
        EXPECT_EQ(e().cmdAction[i]->text(), QString::fromUtf8(captions[i]));
    }
    QStringList types;
    QList<int> numeros;
    for (int i = 0; i < e().cboChampType->count(); ++i) {
        types << e().cboChampType->itemText(i);
        numeros << e().cboChampType->itemData(i).toInt();
    }
    EXPECT_EQ(types, (QStringList{"Texte", "Entier", "Entier double", "Réel", "Réel double", "Vrai/Faux", "Mémo", "Date"}));
    EXPECT_EQ(numeros, (QList<int>{10, 3, 4, 6, 7, 1, 12, 8}));
    EXPECT_EQ(e().fraChamps->title(), QStringLiteral("Champs"));
    EXPECT_TRUE(e().txtIndexChamps->isReadOnly());
    EXPECT_EQ(e().pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
    EXPECT_EQ(Noms(gChamps), (QStringList{"Id", "Nom", "Ville"}));
    EXPECT_EQ(Noms(gIndex), (QStringList{"PrimaryKey", "Noms"}));
    EXPECT_EQ(e().TDBGrid2->Columns(2).Caption(), QStringLiteral("Champs"));
    // The length box shows for "Texte" only.
    Cliquer(e().cmdAction[0]);
    EXPECT_FALSE(e().txtChampLongueur->isHidden());
    EXPECT_EQ(e().txtChampNom->palette().color(QPalette::Base), QColor(0, 255, 0));
    e().cboChampType->setCurrentIndex(7);
    EXPECT_TRUE(e().txtChampLongueur->isHidden());
    e().cboChampType->setCurrentIndex(0);
    EXPECT_FALSE(e().txtChampLongueur->isHidden());
    // The name box turns white again when it loses the focus.
    zone.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&zone));
    e().txtChampNom->setFocus();
    e().txtChampDefaultValue->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(e().txtChampNom->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(Editor, LengthOfATextField) {
    struct Cas {
        const char* longueur;
        bool accepte;
        int taille;
    };
    const Cas cas[] = {{"0", false, 0},   {"256", false, 0}, {"", false, 0},     {"abc", false, 0}, {"-5", false, 0}, {"0,4", false, 0},
                       {"1", true, 1},    {"255", true, 255}, {" 12 ", true, 12}, {"20,5", true, 20}, {"21.5", true, 22}};
    e().setNomTable(QStringLiteral("Clients"));
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.longueur);
        const QString nom = QStringLiteral("T%1").arg(++n);
        Cliquer(e().cmdAction[0]);
        e().txtChampNom->setText(nom);
        e().txtChampLongueur->setText(QString::fromUtf8(c.longueur));
        Cliquer(e().cmdAction[6]);
        EXPECT_EQ(Table(QStringLiteral("Clients")).Fields().Contains(nom), c.accepte);
        if (c.accepte) {
            EXPECT_EQ(Table(QStringLiteral("Clients")).Fields().Item(nom).Size(), c.taille);
            EXPECT_EQ(Panneau(), 0);
            EXPECT_EQ(Boutons(), QStringLiteral("0123"));
        } else {
            EXPECT_EQ(Panneau(), 1);
            EXPECT_FALSE(e().lblChampErreur->isHidden());
            EXPECT_EQ(e().lblChampErreur->text(), kLongueur);
            // A refused length leaves the field buttons as they were: hidden.
            EXPECT_EQ(Boutons(), QStringLiteral("23"));
            Cliquer(e().cmdAction[7]);
        }
    }
    // For any other type the length box is not read.
    NouveauChamp(QStringLiteral("Quantité"), 2, QStringLiteral("abc"));
    EXPECT_TRUE(Table(QStringLiteral("Clients")).Fields().Contains(QStringLiteral("Quantité")));
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Editor, DefaultValuesByTypeOrAsTyped) {
    struct Cas {
        const char* nom;
        int type;  // list index
        const char* longueur;
        const char* defaut;
        const char* lu;
    };
    const Cas cas[] = {
        {"Texte", 0, "10", "", "\" \""},        {"Entier", 1, "", "", "0"},    {"Long", 2, "", "5", "5"},
        {"Réel", 3, "", "", "0"},               {"Double", 4, "", "1.5", "1.5"}, {"Oui", 5, "", "", "0"},
        {"Mémo", 6, "", "", ""},                {"Date", 7, "", "", "0"},       {"Quand", 7, "", "Now()", "Now()"},
        {"Ville2", 0, "30", "\"Paris\"", "\"Paris\""},
    };
    e().setNomTable(QStringLiteral("Clients"));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        NouveauChamp(QString::fromUtf8(c.nom), c.type, QString::fromUtf8(c.longueur), QString::fromUtf8(c.defaut));
        ASSERT_EQ(Panneau(), 0) << e().lblChampErreur->text().toStdString();
        const engine::Field f = Table(QStringLiteral("Clients")).Fields().Item(QString::fromUtf8(c.nom));
        EXPECT_EQ(f.DefaultValue(), QString::fromUtf8(c.lu));
        EXPECT_EQ(f.Type(), e().cboChampType->itemData(c.type).toInt());
    }
    EXPECT_TRUE(Table(QStringLiteral("Clients")).Fields().Item(QStringLiteral("Mémo")).AllowZeroLength());
    EXPECT_EQ(gChamps.Get(gChamps.UpperBound(1), 4), QVariant(QStringLiteral("\"Paris\"")));
}

TEST_F(Editor, EngineRefusalsGoToTheErrorLines) {
    e().setNomTable(QStringLiteral("Clients"));
    NouveauChamp(QStringLiteral("ville"), 0, QStringLiteral("10"));
    EXPECT_EQ(Panneau(), 1);
    EXPECT_FALSE(e().lblChampErreur->isHidden());
    EXPECT_EQ(e().lblChampErreur->text(), orv::gErreurStructure);
    EXPECT_TRUE(orv::gErreurStructure.endsWith(QStringLiteral(" (3191)")));
    EXPECT_EQ(e().txtChampNom->text(), QStringLiteral("ville"));  // kept for a correction
    EXPECT_EQ(Boutons(), QStringLiteral("0123"));                // shown again

    Cliquer(e().cmdAction[7]);
    Cliquer(e().cmdAction[2]);
    e().txtIndexName->setText(QStringLiteral("Absent"));
    DoubleClic(2);
    e().txtIndexChamps->setText(e().txtIndexChamps->text() + QStringLiteral(";+Pays"));
    Cliquer(e().cmdAction[4]);
    EXPECT_EQ(Panneau(), 2);
    EXPECT_EQ(e().lblIndexErreur->text(), orv::gErreurStructure);
    EXPECT_TRUE(orv::gErreurStructure.endsWith(QStringLiteral(" (3265)")));
    EXPECT_TRUE(prompts->shown.empty());

    // A linked table's structure belongs to its source.
    Cliquer(e().cmdAction[5]);
    e().setNomTable(QStringLiteral("Lien"));
    NouveauChamp(QStringLiteral("X"), 1);
    EXPECT_EQ(Panneau(), 1);
    EXPECT_TRUE(e().lblChampErreur->text().endsWith(QStringLiteral(" (3057)")));
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Editor, IndexFieldListByDoubleClicks) {
    e().setNomTable(QStringLiteral("Clients"));
    // With the index grid shown, double-clicks change nothing.
    DoubleClic(1);
    EXPECT_EQ(e().txtIndexChamps->text(), QString());
    Cliquer(e().cmdAction[2]);
    EXPECT_EQ(Panneau(), 2);
    EXPECT_EQ(e().txtIndexName->palette().color(QPalette::Base), QColor(0, 255, 0));
    e().txtIndexName->setText(QStringLiteral("Double"));
    for (int ligne : {1, 2, 1}) DoubleClic(ligne);
    EXPECT_EQ(e().txtIndexChamps->text(), QStringLiteral("+Id;+Nom;+Id"));
    Cliquer(e().cmdAction[4]);
    EXPECT_EQ(Panneau(), 2);
    EXPECT_TRUE(e().lblIndexErreur->text().endsWith(QStringLiteral(" (3191)")));

    // Opened again, the panel starts empty; "Clé primaire" alone reaches the engine as primary, not unique.
    Cliquer(e().cmdAction[5]);
    Table(QStringLiteral("Clients")).Indexes().Delete(QStringLiteral("PrimaryKey"));
    Cliquer(e().cmdAction[2]);
    EXPECT_EQ(e().txtIndexChamps->text(), QString());
    EXPECT_TRUE(e().lblIndexErreur->isHidden());
    e().txtIndexName->setText(QStringLiteral("PK"));
    DoubleClic(1);
    DoubleClic(3);
    e().chkPK->setChecked(true);
    Cliquer(e().cmdAction[4]);
    ASSERT_EQ(Panneau(), 0) << e().lblIndexErreur->text().toStdString();
    const engine::Index pk = Table(QStringLiteral("Clients")).Indexes().Item(QStringLiteral("PK"));
    EXPECT_EQ(pk.Fields(), QStringLiteral("+Id;+Ville"));
    EXPECT_TRUE(pk.Primary());
    EXPECT_FALSE(pk.Unique());
    EXPECT_EQ(Noms(gIndex), (QStringList{"Noms", "PK"}));
}

TEST_F(Editor, F12ValidatesTheOpenPanelOnly) {
    e().setNomTable(QStringLiteral("Clients"));
    QTest::keyClick(e().TDBGrid1->view(), Qt::Key_F12);
    EXPECT_EQ(Panneau(), 0);
    EXPECT_TRUE(prompts->shown.empty());

    // Typed into the boxes, then F12.
    Cliquer(e().cmdAction[0]);
    QTest::keyClicks(e().txtChampNom, QStringLiteral("Pays"));
    QTest::keyClicks(e().txtChampLongueur, QStringLiteral("20"));
    QTest::keyClick(e().txtChampLongueur, Qt::Key_F12);
    EXPECT_EQ(Panneau(), 0);
    EXPECT_EQ(Table(QStringLiteral("Clients")).Fields().Item(QStringLiteral("Pays")).Size(), 20);

    Cliquer(e().cmdAction[2]);
    QTest::keyClicks(e().txtIndexName, QStringLiteral("Pays"));
    DoubleClic(4);
    QTest::keyClick(e().txtIndexName, Qt::Key_F12);
    EXPECT_EQ(Panneau(), 0);
    EXPECT_EQ(Table(QStringLiteral("Clients")).Indexes().Item(QStringLiteral("Pays")).Fields(), QStringLiteral("+Pays"));
}

TEST_F(Editor, DeletingFieldsAndIndexes) {
    e().setNomTable(QStringLiteral("Clients"));
    // A field that an index uses stays: the error box, nothing reloaded or moved.
    Ligne(e().TDBGrid1, 2);
    Cliquer(e().cmdAction[1]);
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest m = prompts->messages()[0];
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Erreur 3280\r\n"))) << m.text.toStdString();
    EXPECT_EQ(m.buttons, orv::MsgButtons::OK);
    EXPECT_EQ(m.icon, orv::MsgIcon::None);
    EXPECT_EQ(m.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(Noms(gChamps), (QStringList{"Id", "Nom", "Ville"}));
    EXPECT_EQ(e().TDBGrid1->Bookmark(), QVariant(2));
    EXPECT_TRUE(Table(QStringLiteral("Clients")).Fields().Contains(QStringLiteral("Nom")));

    // Indexes go without a question; the last one hides "S&upprimer".
    prompts->clear();
    Ligne(e().TDBGrid2, 2);
    Cliquer(e().cmdAction[3]);
    EXPECT_EQ(Noms(gIndex), QStringList{QStringLiteral("PrimaryKey")});
    EXPECT_EQ(Boutons(), QStringLiteral("0123"));
    Cliquer(e().cmdAction[3]);
    EXPECT_EQ(gIndex.UpperBound(1), 0);
    EXPECT_EQ(Boutons(), QStringLiteral("012"));
    // Now Nom can go; the current row moves to the first one.
    Ligne(e().TDBGrid1, 2);
    Cliquer(e().cmdAction[1]);
    EXPECT_EQ(Noms(gChamps), (QStringList{"Id", "Ville"}));
    EXPECT_EQ(e().TDBGrid1->Bookmark(), QVariant(1));
    EXPECT_TRUE(prompts->shown.empty());

    // A new table may lose its last field: "&Supprimer" is hidden then.
    e().setNomTable(QStringLiteral("¤Essai"));
    NouveauChamp(QStringLiteral("F1"), 1);
    EXPECT_EQ(Boutons(), QStringLiteral("012"));
    Cliquer(e().cmdAction[1]);
    EXPECT_EQ(gChamps.UpperBound(1), 0);
    EXPECT_EQ(Boutons(), QStringLiteral("02"));
}

TEST_F(Editor, NewTableIsCreatedWhenTheWindowCloses) {
    // Closed without a field: the engine refuses it and nothing is created.
    e().setNomTable(QStringLiteral("¤Essai"));
    e().subWindow()->close();
    EXPECT_FALSE(e().IsLoaded());
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest m = prompts->messages()[0];
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("La table Essai n'a pas été créée.\r\n"))) << m.text.toStdString();
    EXPECT_GT(m.text.size(), QStringLiteral("La table Essai n'a pas été créée.\r\n").size());
    EXPECT_EQ(m.icon, orv::MsgIcon::None);
    EXPECT_EQ(m.title, QStringLiteral("OrvaneDB"));
    EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Essai")));

    // With fields and an index: created with them.
    prompts->clear();
    e().setNomTable(QStringLiteral("¤Essai"));
    NouveauChamp(QStringLiteral("Code"), 0, QStringLiteral("8"));
    NouveauChamp(QStringLiteral("Quand"), 7);
    EXPECT_EQ(Boutons(), QStringLiteral("012"));
    Cliquer(e().cmdAction[2]);
    e().txtIndexName->setText(QStringLiteral("PrimaryKey"));
    DoubleClic(1);
    e().chkPK->setChecked(true);
    e().chkUnique->setChecked(true);
    Cliquer(e().cmdAction[4]);
    EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Essai")));
    Cliquer(e().CmdQuitter);
    EXPECT_TRUE(prompts->shown.empty());
    Fermer();
    Ouvrir(base, true);
    const engine::TableDef t = Table(QStringLiteral("Essai"));
    ASSERT_EQ(t.Fields().Count(), 2);
    EXPECT_EQ(t.Fields().Item(0).Size(), 8);
    EXPECT_EQ(t.Indexes().Item(QStringLiteral("PrimaryKey")).Fields(), QStringLiteral("+Code"));

    // "Modifier" on another table afterwards: no "existe déjà", no banner, nothing appended.
    const int avant = orv::gDB.TableDefs().Count();
    e().setNomTable(QStringLiteral("Clients"));
    EXPECT_TRUE(e().lblNonModifiable->isHidden());
    e().Unload();
    EXPECT_EQ(orv::gDB.TableDefs().Count(), avant);
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Editor, AnotherTableAssignedWhileANewOneIsPendingAppendsItFirst) {
    liste().Show();
    e().setNomTable(QStringLiteral("¤Essai"));
    NouveauChamp(QStringLiteral("F1"), 1);
    Cliquer(e().cmdAction[0]);  // the new-field panel of Essai is open
    e().setNomTable(QStringLiteral("Zones"));
    EXPECT_TRUE(orv::gDB.TableDefs().Contains(QStringLiteral("Essai")));
    EXPECT_EQ(Table(QStringLiteral("Essai")).Fields().Item(0).Name(), QStringLiteral("F1"));
    EXPECT_TRUE(Noms(orv::gTables).contains(QStringLiteral("Essai")));  // listed at once
    // Everything follows the new table.
    EXPECT_EQ(e().widget()->windowTitle(), QStringLiteral("Table : Zones"));
    EXPECT_EQ(Noms(gChamps), QStringList{QStringLiteral("Code")});
    EXPECT_EQ(gIndex.UpperBound(1), 0);
    EXPECT_EQ(Panneau(), 0);
    EXPECT_EQ(Boutons(), QStringLiteral("012"));
    EXPECT_TRUE(e().lblNonModifiable->isHidden());
    EXPECT_FALSE(e().TableNouvelle());

    // A pending table the engine refuses (no field) is reported, not silently dropped.
    e().setNomTable(QStringLiteral("¤Vide"));
    prompts->clear();
    e().setNomTable(QStringLiteral("Clients"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("La table Vide n'a pas été créée.")));
    EXPECT_EQ(e().NomTable(), QStringLiteral("Clients"));
}

TEST_F(Editor, AppendRefusedForAnotherReasonShowsTheCriticalBox) {
    e().setNomTable(QStringLiteral("¤Essai"));
    NouveauChamp(QStringLiteral("F1"), 1);
    // Meanwhile the name was taken.
    AjouterTable(orv::gDB, QStringLiteral("Essai"), {{QStringLiteral("X"), engine::dbLong}});
    e().Unload();
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest m = prompts->messages()[0];
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Erreur 3010\r\n"))) << m.text.toStdString();
    EXPECT_EQ(m.icon, orv::MsgIcon::Critical);
    EXPECT_EQ(m.title, QStringLiteral("Création de la table Essai"));
    EXPECT_FALSE(e().IsLoaded());
    EXPECT_EQ(Table(QStringLiteral("Essai")).Fields().Item(0).Name(), QStringLiteral("X"));
}

TEST_F(Editor, WithoutATableActionsDoNothing) {
    e().setNomTable(QStringLiteral("Clients"));
    e().setNomTable(QStringLiteral("Absente"));
    ASSERT_TRUE(e().IsLoaded());
    EXPECT_TRUE(e().Table().isNull());
    EXPECT_EQ(e().widget()->windowTitle(), QStringLiteral("Table : Absente"));
    EXPECT_EQ(gChamps.UpperBound(1), 0);
    EXPECT_EQ(Boutons(), QString());
    for (int i = 0; i < 8; ++i) e().Action(i);
    QTest::keyClick(e().TDBGrid1->view(), Qt::Key_F12);
    EXPECT_EQ(Panneau(), 0);
    EXPECT_TRUE(prompts->shown.empty());
    e().Unload();

    // The table list's "&Modifier" on an empty list opens it the same way.
    Fermer();
    Ouvrir(Base(QStringLiteral("Vide.mdb"), [](engine::Database&) {}), true);
    liste().Show();
    Cliquer(liste().cmdAction[2]);
    ASSERT_TRUE(e().IsLoaded());
    EXPECT_EQ(e().NomTable(), QString());
    EXPECT_EQ(Boutons(), QString());
    EXPECT_TRUE(prompts->shown.empty());
}

// Opened shared while another program reads Clients: a field added there is refused by the engine
// (table in use), shown in the panel's error line, and the file stays as it was.
TEST_F(Editor, FieldOnATableInUseElsewhereIsRefusedInTheErrorLine) {
    Fermer();
    Ouvrir(base, false);
    QProcess other;
    other.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("hold"), base, QStringLiteral("shared"), QStringLiteral("stdin"),
                                                  QStringLiteral("SELECT * FROM Clients")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(other.readLine()).trimmed(), QStringLiteral("ready"));
    QFile file(base);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    e().setNomTable(QStringLiteral("Clients"));
    NouveauChamp(QStringLiteral("Pays"), 0, QStringLiteral("20"));
    EXPECT_EQ(Panneau(), 1);
    EXPECT_FALSE(e().lblChampErreur->isHidden());
    EXPECT_EQ(e().lblChampErreur->text(), orv::gErreurStructure);
    EXPECT_TRUE(orv::gErreurStructure.endsWith(QStringLiteral(" (3211)"))) << orv::gErreurStructure.toStdString();
    EXPECT_TRUE(orv::gErreurStructure.contains(QStringLiteral("« Clients »")));
    EXPECT_FALSE(Table(QStringLiteral("Clients")).Fields().Contains(QStringLiteral("Pays")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    other.write("close\n");
    other.closeWriteChannel();
    other.waitForFinished(10000);
    Cliquer(e().cmdAction[6]);
    EXPECT_EQ(Panneau(), 0) << e().lblChampErreur->text().toStdString();
    EXPECT_TRUE(Table(QStringLiteral("Clients")).Fields().Contains(QStringLiteral("Pays")));
}

}  // namespace
