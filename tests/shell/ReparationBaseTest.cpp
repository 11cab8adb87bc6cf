#include "EngineFixture.h"

#include "shell/basDBReparation.h"
#include "shell/dlgWait.h"
#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <optional>

using namespace shelltest;

namespace {

std::map<QString, QByteArray> Folder(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        out[info.fileName()] = Bytes(info.filePath());
    return out;
}

const std::vector<TableModele> kTables = {
    {"Clients", {{"PrimaryKey", "Id", true, true}, {"Nom", "Nom", false, false}}},
    {"Factures", {{"NumUnique", "+Nom;-Id", false, true}, {"IdxNom", "Nom", false, false}}},
    {"MSysGarde", {{"PrimaryKey", "Id", true, true}}},
    {"msysX", {{"PrimaryKey", "Id", true, true}, {"Unique", "Nom", false, true}}},
};

QString Closing(const QString& base) {
    return "Réparation de la base " + base +
           " terminée.\r\nVeuillez exécuter un contrôle de structure (boutons [Structures] + [Contrôler])\r\nPour la "
           "reconstruction des index primaires.\r\nPour tout problème nous contacter au " +
           orv::TelephoneAssistance();
}

}  // namespace

class ReparationBaseTest : public ShellTest {
protected:
    QString base;
    orv::MDIMain* m = nullptr;
    void SetUp() override {
        ShellTest::SetUp();
        base = dir.filePath("Base.mdb");
        MakeDatabase(base, kTables);
    }
    void Select() {
        StoreMru({base});
        m = &Start();
        prompts->clear();
    }
};

TEST_F(ReparationBaseTest, RepairRemovesKeysOfUserTablesAndKeepsABackup) {
    orv::SaveSetting(orv::kAppName, "Assistance", "Telephone", "03 90 12 34 56");
    File("Base.BAK", "ancienne sauvegarde");
    File("Base.ldb", "");  // left behind, nobody connected
    Sql(base, "INSERT INTO Clients VALUES (1, 'Dupont'), (2, 'Martin'), (3, 'Durand')");
    Sql(base, "INSERT INTO Factures VALUES (1, 'A'), (2, 'B')");
    const QByteArray before = Bytes(base);
    Select();
    // While the repair runs: the wait box names the database, the pointer is the hourglass.
    QString waitText, waitCaption;
    bool hourglass = false;
    orv::setPanneReparation([&](orv::EtapeReparation e) {
        if (e != orv::EtapeReparation::Sauvegarde) return;
        auto& w = orv::Default<orv::dlgWait>();
        if (w.IsLoaded() && w.widget()->isVisible()) {
            waitText = w.lblNombase->text();
            waitCaption = w.widget()->windowTitle();
        }
        hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    QStringList status;
    orv::setMessageSink([&](const QString& t) { status << t; });
    Click("cmdRéparer");
    orv::setPanneReparation(nullptr);
    EXPECT_EQ(waitText, base);
    EXPECT_EQ(waitCaption, "Traitement en cours");
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(status, QStringList({"Vous n'avez aucune base ouverte.", "Traitement en cours. Veuillez patienter.",
                                   "Traitement terminé !"}));

    ASSERT_EQ(prompts->messages().size(), 1u) << prompts->lastMessage().toStdString();
    const auto box = prompts->messages()[0];
    EXPECT_EQ(box.text, Closing(base));
    EXPECT_TRUE(box.text.endsWith("03 90 12 34 56"));
    EXPECT_EQ(box.title, "OrvaneDB");
    EXPECT_EQ(box.icon, orv::MsgIcon::None);
    EXPECT_FALSE(orv::Default<orv::dlgWait>().IsLoaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const auto indexes = IndexesOf(base);
    EXPECT_EQ(indexes.at("Clients"), QStringList({"Nom"}));
    EXPECT_EQ(indexes.at("Factures"), QStringList({"IdxNom"}));
    EXPECT_EQ(indexes.at("MSysGarde"), QStringList({"PrimaryKey P U"}));
    EXPECT_EQ(indexes.at("msysX"), QStringList());
    EXPECT_EQ(Rows(base, "Clients"), 3);
    EXPECT_EQ(Rows(base, "Factures"), 2);
    // The backup holds the database as it was; nothing else is left beside it.
    EXPECT_EQ(Bytes(dir.filePath("Base.BAK")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Base.BAK", "Base.mdb"}));
    orv::DeleteSetting(orv::kAppName, "Assistance", "Telephone");
}

TEST_F(ReparationBaseTest, RefusedWhileAnotherProcessHoldsTheDatabase) {
    Select();
    Holder other(base, false);
    ASSERT_TRUE(other.ready());
    const auto before = Folder(dir.path());
    Click("cmdRéparer");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), "Le fichier " + base +
                                          " doit être fermé.\r\nAssurez-vous qu'aucun utilisateur n'est connecté à cette base.");
    EXPECT_EQ(prompts->messages()[0].title, "OrvaneDB");
    EXPECT_EQ(Folder(dir.path()), before);
    EXPECT_EQ(m->TexteStatut(), "Problème de réparation de la base " + base);
}

TEST_F(ReparationBaseTest, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
    const std::vector<std::pair<orv::EtapeReparation, const char*>> steps = {
        {orv::EtapeReparation::Sauvegarde, "backup"},
        {orv::EtapeReparation::CopieTravail, "working copy"},
        {orv::EtapeReparation::IndexSuppression, "index removal"},
        {orv::EtapeReparation::Compactage, "compaction"},
        {orv::EtapeReparation::Verification, "verification"},
        {orv::EtapeReparation::Remplacement, "replacement"},
    };
    File("Base.BAK", "ancienne sauvegarde");
    Select();
    for (const auto& [step, name] : steps) {
        const QByteArray before = Bytes(base);
        const QByteArray backupBefore = Bytes(dir.filePath("Base.BAK"));
        orv::setPanneReparation([step = step](orv::EtapeReparation e) {
            if (e == step) throw engine::EngineError(3043, "Erreur de disque ou de réseau.");
        });
        prompts->clear();
        Click("cmdRéparer");
        orv::setPanneReparation(nullptr);
        ASSERT_EQ(prompts->messages().size(), 1u) << name;
        EXPECT_EQ(prompts->messages()[0].text, "3043 : Erreur de disque ou de réseau.") << name;
        EXPECT_EQ(prompts->messages()[0].title, "Compactage/Réparation de base") << name;
        EXPECT_EQ(Bytes(base), before) << name;
        EXPECT_EQ(m->TexteStatut(), "Problème de réparation de la base " + base) << name;
        // No temporary file is left; a backup broken off halfway leaves the old one, and one
        // that was finished holds the database.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Base.BAK", "Base.mdb"})) << name;
        EXPECT_EQ(Bytes(dir.filePath("Base.BAK")), step == orv::EtapeReparation::Sauvegarde ? backupBefore : before) << name;
        EXPECT_EQ(IndexesOf(base).at("Clients"), QStringList({"Nom", "PrimaryKey P U"})) << name;
    }
}

TEST_F(ReparationBaseTest, ABackupTheSystemStopsGrowingIsNotPutInPlace) {
    // The copy goes by pieces of a megabyte; the last few kilobytes of a database just over one
    // wait in the file's buffer until the end. The system refusing them there fails the backup,
    // which keeps the earlier one.
    File("Base.BAK", "ancienne sauvegarde");
    Sql(base, "CREATE TABLE Remplissage (B BLOB); INSERT INTO Remplissage VALUES (zeroblob(900000))");
    while (Bytes(base).size() <= (1 << 20)) Sql(base, "INSERT INTO Remplissage VALUES (zeroblob(1500))");
    ASSERT_LT(Bytes(base).size(), (1 << 20) + 16384);
    Select();
    const QByteArray before = Bytes(base);
    std::optional<orvtest::FileSizeLimit> limite;
    orv::setPanneReparation([&limite](orv::EtapeReparation e) {
        // After the first megabyte: no file may grow past it.
        if (e == orv::EtapeReparation::Sauvegarde && !limite) limite.emplace(1 << 20);
    });
    Click("cmdRéparer");
    const bool limiteEnPlace = limite && limite->ok();
    limite.reset();
    orv::setPanneReparation(nullptr);
    ASSERT_TRUE(limiteEnPlace);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith("61 : Disque plein")) << prompts->messages()[0].text.toStdString();
    EXPECT_EQ(Bytes(dir.filePath("Base.BAK")), QByteArray("ancienne sauvegarde"));
    EXPECT_EQ(Bytes(base), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Base.BAK", "Base.mdb"}));
}

TEST_F(ReparationBaseTest, ForeignFileIsReportedAndUntouched) {
    base = dir.filePath("nwind.mdb");
    QFile::copy(QStringLiteral(ORV_FIXTURES_DIR) + "/jet/nwind.mdb", base);
    const QByteArray before = Bytes(base);
    Select();
    Click("cmdRéparer");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].title, "Compactage/Réparation de base");
    EXPECT_TRUE(prompts->lastMessage().contains(" : "));
    EXPECT_EQ(Bytes(base), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nwindX.mdb")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nwind.ldb")));
}

TEST_F(ReparationBaseTest, LinkedTablesAreLeftToTheirSource) {
    const QString source = dir.filePath("Source.mdb");
    MakeDatabase(source, {{"Tarifs", {{"PrimaryKey", "Id", true, true}}}});
    const QString gone = dir.filePath("Partie.mdb");
    MakeDatabase(gone, {{"Vieux", {{"PrimaryKey", "Id", true, true}}}});
    Link(base, "Lien", source, "Tarifs");
    Link(base, "LienPerdu", gone, "Vieux");
    QFile::remove(gone);
    const QByteArray sourceBefore = Bytes(source);
    Select();
    Click("cmdRéparer");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), Closing(base));
    EXPECT_EQ(Bytes(source), sourceBefore);
    EXPECT_EQ(IndexesOf(source).at("Tarifs"), QStringList({"PrimaryKey P U"}));
    EXPECT_EQ(IndexesOf(base).at("Clients"), QStringList({"Nom"}));
    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(base, false);
    EXPECT_TRUE(db.TableDefs().Contains("Lien"));
    EXPECT_TRUE(db.TableDefs().Contains("LienPerdu"));
    db.Close();
}

// A repair stopped during its key removal (as by a kill) leaves the journal of its working copy's
// unfinished write: the next repair starts clean, and a table made between the two is kept.
TEST_F(ReparationBaseTest, RepairAfterAnInterruptedRepairKeepsEveryTable) {
    Sql(base, "INSERT INTO Clients VALUES (1, 'Dupont'), (2, 'Martin'), (3, 'Durand')");
    Select();
    const QString working = dir.filePath("BaseX.mdb.tmp");
    orv::setPanneReparation([&](orv::EtapeReparation e) {
        if (e != orv::EtapeReparation::IndexSuppression) return;
        QProcess crash;
        crash.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("crash"), working, QStringLiteral("Clients")});
        crash.waitForFinished(20000);
        throw engine::EngineError(3043, "Erreur de disque ou de réseau.");
    });
    Click("cmdRéparer");
    orv::setPanneReparation(nullptr);
    ASSERT_GT(QFileInfo(working + "-journal").size(), 0);
    {
        engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(base, true);
        engine::TableDef t = db.CreateTableDef("Nouvelle");
        t.Fields().Append(t.CreateField("Nom", engine::dbText, 20));
        db.TableDefs().Append(t);
        db.Execute("INSERT INTO Nouvelle (Nom) VALUES ('créée entre les deux')");
        db.Close();
    }
    prompts->clear();
    Click("cmdRéparer");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), Closing(base));
    EXPECT_EQ(Rows(base, "Nouvelle"), 1);
    EXPECT_EQ(Rows(base, "Clients"), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Base.BAK", "Base.mdb"}));
}

// The compacted copy is checked against the database itself: a record missing from it keeps the
// database as it was.
TEST_F(ReparationBaseTest, CopyMissingARecordIsNotPutInPlace) {
    Sql(base, "INSERT INTO Clients VALUES (1, 'Dupont'), (2, 'Martin')");
    const QByteArray before = Bytes(base);
    Select();
    orv::setPanneReparation([&](orv::EtapeReparation e) {
        if (e == orv::EtapeReparation::Verification) Sql(dir.filePath("BaseX.mdb"), "DELETE FROM Clients WHERE Id = 2");
    });
    Click("cmdRéparer");
    orv::setPanneReparation(nullptr);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith("3049 : ")) << prompts->lastMessage().toStdString();
    EXPECT_EQ(Bytes(base), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Base.BAK", "Base.mdb"}));
}
