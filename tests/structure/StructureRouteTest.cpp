// The road back after a repair, through the main window: the structure file written from the
// table list (Ctrl+C), the repair, the check ("&Contrôler") and the correction bring back the
// structure the database had. Also the main window's hidden "Con&trôler" and "&Créer".
#include "FichiersOutils.h"
#include "shell/EngineFixture.h"
#include "platform/TDBGrid.h"
#include "structure/frmStructure.h"
#include "structure/frmStructureCorriger.h"
#include "structure/basStructureFichier.h"

#include <QPlainTextEdit>
#include <QTableView>

using namespace shelltest;
using namespace fichierstest;

namespace {

class Route : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        NettoyerProgramme();
        orv::gFichierStructure.clear();
    }
    void TearDown() override {
        ShellTest::TearDown();
        NettoyerProgramme();
        orv::gFichierStructure.clear();
    }
    orv::frmStructure& liste() { return orv::Default<orv::frmStructure>(); }
    orv::frmStructureCorriger& corriger() { return orv::Default<orv::frmStructureCorriger>(); }
    // Base.mdb: Clients with a primary key and an index, Zones with a unique index, some records.
    QString StartWithBase() {
        const QString base = dir.filePath("Base.mdb");
        MakeDatabase(base, {{"Clients", {{"PrimaryKey", "+Id", true, true}, {"Noms", "+Nom", false, false}}},
                            {"Zones", {{"Codes", "+Nom;-Id", false, true}}}});
        Sql(base, "INSERT INTO Clients (Id, Nom) VALUES (1, 'Alice'), (2, 'Bruno')");
        Sql(base, "INSERT INTO Zones (Id, Nom) VALUES (1, 'Nord')");
        StoreMru({base});
        Start();
        prompts->clear();
        return base;
    }
    QString Texte() { return corriger().txtCorrections->toPlainText(); }
};

TEST_F(Route, WriteRepairCheckCorrectGivesTheStructureBack) {
    const QString base = StartWithBase();
    const QStringList structure = Description(base);

    // Ctrl+C in the table list writes the file.
    Click("cmdStructure");
    ASSERT_TRUE(liste().IsLoaded());
    prompts->fileAnswers.push_back(Programme("DAOBase.str"));
    QTest::keyClick(liste().TDBGrid1->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(prompts->lastMessage(), "Fichier généré");

    // The repair removes the primary key and the unique index.
    Click("cmdRéparer");
    EXPECT_TRUE(prompts->lastMessage().startsWith("Réparation de la base "));
    EXPECT_EQ(IndexesOf(base)["Clients"], QStringList{"Noms"});
    EXPECT_EQ(IndexesOf(base)["Zones"], QStringList{});

    // The check reports them under their tables' lines; the correction brings them back.
    Click("cmdStructure");
    prompts->clear();
    QTest::mouseClick(liste().cmdAction[5], Qt::LeftButton);
    ASSERT_TRUE(corriger().IsLoaded());
    EXPECT_EQ(Texte(), "<TABLE>Clients\n<INDEX>PrimaryKey;+Id;Vrai;Vrai\n<TABLE>Zones\n<INDEX>Codes;+Nom\u00A4-Id;Faux;Vrai\n");
    QTest::mouseClick(corriger().cmdCorriger, Qt::LeftButton);
    EXPECT_EQ(Texte(), "Toutes les erreurs ont été corrigées !");
    EXPECT_FALSE(corriger().cmdCorriger->isEnabled());
    EXPECT_TRUE(prompts->shown.empty());

    // Every window and the database closed, the file has the structure it had, and its records.
    Click("cmdSOS");
    EXPECT_FALSE(corriger().IsLoaded());
    EXPECT_EQ(Description(base), structure);
    EXPECT_EQ(Rows(base, "Clients"), 2);
    EXPECT_EQ(Rows(base, "Zones"), 1);
}

TEST_F(Route, TheHiddenControlerChecksTheSharedDatabaseAgainstTheCurrentFile) {
    const QString base = StartWithBase();
    EcrireOctets(Programme("DAOBase.str"), Lignes({"<BASE>Base.mdb", "<TABLE>Clients", "<INDEX>Villes;+Nom;Faux;Faux", "<\\BASE>"}));
    orv::gFichierStructure = "DAOBase.str";
    Click("cmdStructure");
    // The button is hidden: its click handler runs as a click would run it.
    Control<QPushButton>("cmdTest_1")->click();
    EXPECT_FALSE(liste().IsLoaded());
    ASSERT_TRUE(corriger().IsLoaded());
    EXPECT_FALSE(orv::gDB.Exclusive());
    EXPECT_EQ(corriger().Caption(), "Différences à corriger : DAOBase.str");
    EXPECT_EQ(Texte(), "<TABLE>Clients\n<INDEX>Villes;+Nom;Faux;Faux\n");

    // Without a file chosen in this run: nothing to report, the caption ends with " : ".
    orv::gFichierStructure.clear();
    Control<QPushButton>("cmdTest_1")->click();
    ASSERT_TRUE(corriger().IsLoaded());
    EXPECT_EQ(corriger().Caption(), "Différences à corriger : ");
    EXPECT_EQ(Texte(), "Aucune erreur n'a été détectée !");
}

TEST_F(Route, TheHiddenCreerGeneratesADatabaseAfterClosingEverything) {
    const QString base = StartWithBase();
    Click("cmdStructure");
    prompts->fileAnswers.push_back(Programme("DAOBase.str"));
    QTest::keyClick(liste().TDBGrid1->view(), Qt::Key_C, Qt::ControlModifier);
    prompts->clear();
    prompts->inputAnswers.push_back("DAOBase.str");
    Control<QPushButton>("cmdTest_0")->click();
    EXPECT_FALSE(liste().IsLoaded());
    EXPECT_EQ(prompts->lastMessage(), "Base générée !");
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_EQ(orv::gDB.Name(), Programme("Base.mdb"));
    EXPECT_EQ(orv::gBase, base);
    // The next action of the main window closes it.
    Click("cmdSOS");
    EXPECT_TRUE(orv::gDB.isNull());
    EXPECT_EQ(Description(Programme("Base.mdb")), Description(base));
}

}  // namespace
