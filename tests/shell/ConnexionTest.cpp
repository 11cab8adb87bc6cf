#include "EngineFixture.h"

#include <QDir>

using namespace shelltest;

namespace {

class frmTravail : public orv::Form {
public:
    frmTravail() : Form(QStringLiteral("frmTravail"), Kind::MdiChild) {}
    bool dbOpenAtUnload = false;
    QStringList storedAtUnload;

protected:
    void CreateControls(QWidget*) override {}
    void Form_Unload(bool&) override {
        dbOpenAtUnload = !orv::gDB.isNull();
        storedAtUnload = StoredMru();
    }
};

QString Question(const QString& base) {
    return base + "\r\nCette base est ouverte par un autre utilisateur.\r\nVous ne pourrez donc pas modifier la structure de la base.\r\n\tVoulez-vous continuer ?";
}

}  // namespace

class ConnexionTest : public ShellTest {
protected:
    // A database selected in the main window.
    orv::MDIMain& StartWith(const QString& base) {
        StoreMru({base});
        auto& m = Start();
        EXPECT_EQ(orv::gBase, base);
        prompts->clear();
        return m;
    }
};

TEST_F(ConnexionTest, StructureOpensExclusivelyDonneesShared) {
    const QString base = dir.filePath("base.mdb");
    MakeDatabase(base, {{"Clients", {}}});
    auto& m = StartWith(base);
    Click("cmdStructure");
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_TRUE(orv::gExclusif);
    EXPECT_TRUE(orv::gDB.Exclusive());
    EXPECT_EQ(m.TexteStatut(), "Base de données " + base + " ouverte");
    EXPECT_TRUE(prompts->shown.empty());
    // Another process cannot open it while it is held exclusively.
    Holder other(base, false);
    EXPECT_FALSE(other.ready());

    Click("cmdDonnées");
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_FALSE(orv::gExclusif);
    EXPECT_FALSE(orv::gDB.Exclusive());
}

TEST_F(ConnexionTest, LockFileQuestion) {
    const QString base = dir.filePath("partagee.mdb");
    MakeDatabase(base, {{"Clients", {}}});
    Holder other(base, false);
    ASSERT_TRUE(other.ready()) << other.line.toStdString();
    ASSERT_TRUE(QFileInfo::exists(orv::FichierVerrou(base)));
    auto& m = StartWith(base);

    // No: nothing opens and the status line names the database.
    prompts->messageAnswers = {orv::MsgResult::No};
    Click("cmdStructure");
    ASSERT_EQ(prompts->messages().size(), 1u);
    const auto q = prompts->messages()[0];
    EXPECT_EQ(q.text, Question(base));
    EXPECT_EQ(q.title, "OrvaneDB");
    EXPECT_EQ(q.buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(q.icon, orv::MsgIcon::None);
    EXPECT_EQ(q.defaultButton, 0);
    EXPECT_TRUE(orv::gDB.isNull());
    EXPECT_EQ(orv::gBase, base);
    EXPECT_TRUE(orv::gExclusif);
    EXPECT_EQ(m.TexteStatut(), "Erreur d'ouverture de la base de données " + base);

    // Yes: opened shared.
    prompts->clear();
    prompts->messageAnswers = {orv::MsgResult::Yes};
    Click("cmdStructure");
    EXPECT_EQ(prompts->messages().size(), 1u);
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_FALSE(orv::gExclusif);
    EXPECT_FALSE(orv::gDB.Exclusive());
    EXPECT_EQ(m.TexteStatut(), "Base de données " + base + " ouverte");

    // Données opens shared without a question.
    prompts->clear();
    Click("cmdDonnées");
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_FALSE(orv::gDB.isNull());
}

TEST_F(ConnexionTest, FailedOpenings) {
    QDir(dir.path()).mkdir("dossier.mdb");
    const QString held = dir.filePath("tenue.mdb");
    MakeDatabase(held, {{"T", {}}});
    const QString heldOther = dir.filePath("dossier.mdb/base");  // no .mdb extension
    MakeDatabase(heldOther, {{"T", {}}});
    const QString jet = dir.filePath("nwind.mdb");
    QFile::copy(QStringLiteral(ORV_FIXTURES_DIR) + "/jet/nwind.mdb", jet);
    const QString accdb = dir.filePath("ASampleDatabase.mdb");
    QFile::copy(QStringLiteral(ORV_FIXTURES_DIR) + "/jet/ASampleDatabase.accdb", accdb);
    const QString text = File("texte.mdb", "ceci n'est pas une base");
    const QString empty = File("vide.mdb", "");
    const QString damaged = dir.filePath("abimee.mdb");
    MakeDatabase(damaged, {{"T", {}}});
    {
        QByteArray b = Bytes(damaged);
        b.truncate(b.size() / 2);
        QFile f(damaged);
        f.open(QIODevice::WriteOnly);
        f.write(b);
    }
    Holder exclusive1(held, true);
    ASSERT_TRUE(exclusive1.ready());
    Holder exclusive2(heldOther, true);
    ASSERT_TRUE(exclusive2.ready());

    struct Case {
        const char* name;
        QString path;
        const char* button;
        const char* wording;  // what the box says the file is
        bool deleteFirst = false;
    };
    const std::vector<Case> cases = {
        {"held exclusively, Données", held, "cmdDonnées", "ouvert en mode exclusif"},
        {"held exclusively, no .mdb: no question", heldOther, "cmdStructure", "déjà utilisé"},
        {"genuine Jet file", jet, "cmdStructure", "est une base Access d'un ancien format (Jet)"},
        {"ACE file", accdb, "cmdDonnées", "est une base Access d'un format plus récent (.accdb)"},
        {"text file", text, "cmdStructure", "n'est pas une base de données"},
        {"empty file", empty, "cmdDonnées", "est vide"},
        {"damaged", damaged, "cmdStructure", "endommagé"},
        {"missing", dir.filePath("partie.mdb"), "cmdStructure", "introuvable", true},
    };
    for (const auto& c : cases) {
        if (c.deleteFirst) File("partie.mdb");
        StoreMru({c.path});
        auto& m = Start();
        if (c.deleteFirst) QFile::remove(c.path);
        prompts->clear();
        const QByteArray before = Bytes(c.path);
        Click(c.button);
        ASSERT_EQ(prompts->messages().size(), 1u) << c.name;
        const auto box = prompts->messages()[0];
        EXPECT_EQ(box.title, "OrvaneDB : BaseOuvrir - 110") << c.name;
        EXPECT_TRUE(box.text.startsWith("Erreur ")) << c.name;
        EXPECT_TRUE(box.text.contains("\r\n")) << c.name;
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.wording))) << c.name << ": " << box.text.toStdString();
        EXPECT_EQ(box.buttons, orv::MsgButtons::OK) << c.name;
        EXPECT_TRUE(orv::gDB.isNull()) << c.name;
        EXPECT_EQ(orv::gBase, "") << c.name;
        EXPECT_EQ(m.TexteStatut(), "Erreur d'ouverture de la base de données " + c.path) << c.name;
        // The buttons stay as they were until the combo is refilled.
        EXPECT_TRUE(Control<QPushButton>("cmdStructure")->isEnabled()) << c.name;
        EXPECT_EQ(Bytes(c.path), before) << c.name;
        Quit();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nwind.ldb")));
}

TEST_F(ConnexionTest, DonneesTwiceClosesTheFirstWindowAndDatabase) {
    const QString base = dir.filePath("base.mdb");
    MakeDatabase(base, {{"Clients", {}}});
    StartWith(base);
    Click("cmdDonnées");
    ASSERT_FALSE(orv::gDB.isNull());
    const engine::Database first = orv::gDB;
    auto* window = orv::Create<frmTravail>();
    window->Show();
    QPointer<frmTravail> watch(window);
    QStringList status;
    orv::setMessageSink([&](const QString& t) { status << t; });
    Click("cmdDonnées");
    EXPECT_TRUE(window->dbOpenAtUnload);  // the window went before the database
    EXPECT_FALSE(first.IsOpen());
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_TRUE(orv::gDB.IsOpen());
    EXPECT_EQ(status, QStringList({"Base de données " + base + " fermée", "Ouverture de la base de données " + base,
                                   "Base de données " + base + " ouverte"}));
}

TEST_F(ConnexionTest, QuittingClosesWindowsThenDatabaseThenWritesTheList) {
    const QString base = dir.filePath("base.mdb");
    MakeDatabase(base, {{"Clients", {}}});
    StartWith(base);
    Click("cmdStructure");
    ASSERT_FALSE(orv::gDB.isNull());
    auto* window = orv::Create<frmTravail>();
    window->Show();
    ClearStoredMru();
    QStringList storedAtClose;
    QStringList status;
    orv::setMessageSink([&](const QString& t) {
        status << t;
        storedAtClose = StoredMru();
    });
    bool dbOpen = false;
    QStringList storedAtUnload;
    QObject::connect(window, &orv::Form::unloaded, [&] {
        dbOpen = window->dbOpenAtUnload;
        storedAtUnload = window->storedAtUnload;
    });
    main().fenetre->close();
    EXPECT_TRUE(dbOpen);
    EXPECT_EQ(storedAtUnload, QStringList(9, QString()));
    EXPECT_EQ(status, QStringList({"Base de données " + base + " fermée"}));
    EXPECT_EQ(storedAtClose, QStringList(9, QString()));
    EXPECT_TRUE(orv::gDB.isNull());
    EXPECT_EQ(StoredMru()[0], base);
    EXPECT_FALSE(QFileInfo::exists(orv::FichierVerrou(base)));
}
