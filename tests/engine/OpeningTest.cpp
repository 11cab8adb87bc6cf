// Creating, opening and closing databases: the lock file, exclusive and shared opens within one
// process and across processes, stale lock files, and files that are not databases of ours.
#include "EngineTestSupport.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace enginetest;

namespace {

class Opening : public TempFolder {};

TEST_F(Opening, CreatedDatabaseHasCatalogueAndLockFileWhileOpen) {
    const QString p = path(QStringLiteral("Neuve.mdb"));
    Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Name(), QFileInfo(p).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_TRUE(DBEngine::IsInUse(p));
    // Only system tables, each with the system attribute and its fields.
    auto tables = db.TableDefs();
    ASSERT_GT(tables.Count(), 0);
    for (const TableDef& t : tables) {
        EXPECT_TRUE(t.Name().startsWith(QLatin1String("MSys"))) << t.Name().toStdString();
        EXPECT_NE(t.Attributes(), 0);
        EXPECT_FALSE(t.Updatable());
        EXPECT_GT(t.Fields().Count(), 0);
    }
    // The new database is open shared: another connection may join it.
    Database other = ws().OpenDatabase(p, false);
    other.Close();
    EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_FALSE(DBEngine::IsInUse(p));
    // A closed database is one file: no journal beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Neuve.mdb")});
}

TEST_F(Opening, CreateRefusesAnExistingFileOrAMissingFolder) {
    const QString p = makeDatabase();
    const QByteArray before = fileHash(p);
    EXPECT_EQ(errorOf([&] { ws().CreateDatabase(p, dbLangGeneral, dbVersion40); }), 3204);
    EXPECT_EQ(fileHash(p), before);
    EXPECT_EQ(errorOf([&] { ws().CreateDatabase(path(QStringLiteral("absent/Base.mdb")), dbLangGeneral, dbVersion40); }), 3044);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("absent"))));
}

TEST(LockFilePath, FinalExtensionOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/Base.mdb", "/data/Base.ldb"},          {"/data/Base.MDB", "/data/Base.ldb"},
        {"/data/v1.mdb/Base", "/data/v1.mdb/Base.ldb"}, {"/data/Base.2024.mdb", "/data/Base.2024.ldb"},
        {"/data/Base.ldb", "/data/Base.ldb.ldb"},      {"/data/Base.db", "/data/Base.ldb"},
    };
    for (const auto& [db, lock] : cases) EXPECT_EQ(DBEngine::LockFilePath(QString::fromUtf8(db)), QString::fromUtf8(lock)) << db;
}

// Two connections of one process conflict as two processes would.
TEST_F(Opening, ExclusiveAndSharedWithinOneProcess) {
    const QString p = makeDatabase();
    struct Case {
        bool firstExclusive, secondExclusive;
        int expected;
    };
    const Case cases[] = {{true, true, 3045}, {true, false, 3045}, {false, true, 3045}, {false, false, 0}};
    for (const auto& c : cases) {
        Database first = ws().OpenDatabase(p, c.firstExclusive);
        EXPECT_EQ(first.Exclusive(), c.firstExclusive);
        EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, c.secondExclusive).Close(); }), c.expected)
            << c.firstExclusive << " then " << c.secondExclusive;
        // A refused open leaves the first connection and its lock file alone.
        EXPECT_TRUE(first.IsOpen());
        EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
        first.Close();
        EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    }
}

TEST_F(Opening, LockFileStaysUntilTheLastConnectionCloses) {
    const QString p = makeDatabase();
    Database a = ws().OpenDatabase(p, false);
    Database b = ws().OpenDatabase(p, false);
    a.Close();
    EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_TRUE(DBEngine::IsInUse(p));
    EXPECT_FALSE(DBEngine::RemoveLockFile(p));  // still held: not removed
    EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    b.Close();
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    // Dropping the last handle closes the database as Close does.
    { Database c = ws().OpenDatabase(p, true); }
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, true).Close(); }), 0);
}

TEST_F(Opening, AnotherProcessHoldingTheDatabase) {
    const QString p = makeDatabase();
    {
        Holder shared(p, false);
        ASSERT_TRUE(shared.ready()) << shared.firstLine().toStdString();
        EXPECT_TRUE(DBEngine::IsInUse(p));
        EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, true); }), 3045);
        Database mine = ws().OpenDatabase(p, false);  // shared opens coexist
        mine.Close();
        EXPECT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));  // the other process still holds it
    }
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    {
        Holder exclusive(p, true);
        ASSERT_TRUE(exclusive.ready());
        EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, false); }), 3045);
        EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(p, path(QStringLiteral("Copie.mdb")), {}, dbDecrypt); }), 3045);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("Copie.mdb"))));
    }
    // This process holding it: the other process is refused as it should be.
    Database mine = ws().OpenDatabase(p, true);
    EXPECT_EQ(openInOtherProcess(p, false), 3045);
    mine.Close();
    EXPECT_EQ(openInOtherProcess(p, true), 0);
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
}

TEST_F(Opening, StaleLockFileBlocksNothing) {
    const QString p = makeDatabase();
    // Left by a process that was killed while it held the database exclusively.
    {
        Holder crashed(p, true);
        ASSERT_TRUE(crashed.ready());
        crashed.kill();
    }
    ASSERT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_FALSE(DBEngine::IsInUse(p));
    Database db = ws().OpenDatabase(p, true);
    db.Close();
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));

    // An empty lock file left behind, removed on request.
    QFile stale(DBEngine::LockFilePath(p));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_FALSE(DBEngine::IsInUse(p));
    EXPECT_TRUE(DBEngine::RemoveLockFile(p));
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
    EXPECT_TRUE(DBEngine::RemoveLockFile(p));  // nothing to remove is no failure
}

TEST_F(Opening, WriteCutShortByACrashIsUndoneAtTheNextOpen) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont'), (2, 'Martin')"));
        db.Close();
    }
    QProcess crash;
    crash.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("crash"), p, QStringLiteral("Clients")});
    ASSERT_TRUE(crash.waitForFinished(20000));
    ASSERT_EQ(crash.exitCode(), 3) << crash.readAllStandardError().toStdString();
    ASSERT_GT(QFileInfo(p + QStringLiteral("-journal")).size(), 0);
    ASSERT_TRUE(QFile::exists(DBEngine::LockFilePath(p)));
    Database db = ws().OpenDatabase(p, true);
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 2);
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Remplissage")));
    db.Close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Base.mdb")});
}

TEST_F(Opening, ClosedDatabaseAndItsObjectsRefuseWork) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    TableDef clients = db.TableDefs()[QStringLiteral("Clients")];
    Field nom = clients.Fields()[QStringLiteral("Nom")];
    db.Close();
    db.Close();  // twice is harmless
    EXPECT_EQ(errorOf([&] { db.TableDefs(); }), 3420);
    EXPECT_EQ(errorOf([&] { clients.Fields().Count(); }), 3420);
    EXPECT_EQ(errorOf([&] { clients.Indexes().Delete(QStringLiteral("PrimaryKey")); }), 3420);
    EXPECT_EQ(errorOf([&] { nom.setRequired(true); }), 3420);
    EXPECT_EQ(clients.Name(), QStringLiteral("Clients"));  // what it knew stays readable
    EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(1); }), 3265);
}

// --- files that are not databases of ours ----------------------------------------------------------

struct ForeignFile {
    const char* name;
    std::function<void(const QString& path)> make;
    int number;
    const char* wording;  // a piece of the description
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void ourDatabase(const QString& p) {
    Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
    addClients(db);
    db.Close();
}

void copyFixture(const QString& name, const QString& to) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_FIXTURES_DIR "/jet/") + name, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Opening, ForeignAndDamagedFilesFailWithoutChange) {
    const ForeignFile files[] = {
        {"empty", [](const QString& p) { writeBytes(p, {}); }, 3343, "vide"},
        {"text", [](const QString& p) { writeBytes(p, "Nom;Ville\nDupont;Paris\n"); }, 3343, "n'est pas une base de données"},
        {"short header", [](const QString& p) { writeBytes(p, QByteArray("SQLite format 3", 16) + QByteArray(20, 'x')); }, 3049, "endommagé"},
        {"truncated",
         [](const QString& p) {
             ourDatabase(p);
             writeBytes(p, readBytes(p).left(4096));
         },
         3049, "endommagé"},
        {"cut mid-page",
         [](const QString& p) {
             ourDatabase(p);
             const QByteArray b = readBytes(p);
             writeBytes(p, b.left(b.size() - 1000));
         },
         3049, "endommagé"},
        {"damaged schema",
         [](const QString& p) {
             ourDatabase(p);
             QByteArray b = readBytes(p);
             for (int i = 100; i < 4096; ++i) b[i] = char(0xA5);
             writeBytes(p, b);
         },
         3049, "endommagé"},
        {"schema quoting a check of ours",
         [](const QString& p) {
             ourDatabase(p);
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &db);
             sqlite3_exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE Clients ''ORV:3349:Prix'' ''ORV:3349:Prix''' "
                              "WHERE name = 'Clients'", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         3049, "endommagé"},
        {"unknown schema format",
         [](const QString& p) {
             ourDatabase(p);
             QByteArray b = readBytes(p);
             b[47] = char(9);
             writeBytes(p, b);
         },
         3049, "endommagé"},
        {"sqlite without catalogue",
         [](const QString& p) {
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE Clients(ID INTEGER, Nom TEXT); INSERT INTO Clients VALUES (1, 'Dupont');", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         3343, "catalogue"},
        {"Jet 3", [](const QString& p) { copyFixture(QStringLiteral("nwind.mdb"), p); }, 3343, "base Access d'un ancien format (Jet)"},
        {"Jet 4", [](const QString& p) { copyFixture(QStringLiteral("DateTestDatabase.mdb"), p); }, 3343, "base Access d'un ancien format (Jet)"},
        {"ACE", [](const QString& p) { copyFixture(QStringLiteral("ASampleDatabase.accdb"), p); }, 3343, "base Access d'un format plus récent (.accdb)"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString p = path(QStringLiteral("%1.mdb").arg(QString::fromUtf8(f.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        f.make(p);
        const QByteArray before = fileHash(p);
        for (const bool exclusive : {false, true}) {
            try {
                ws().OpenDatabase(p, exclusive);
                ADD_FAILURE() << "opened";
            } catch (const EngineError& e) {
                EXPECT_EQ(e.number(), f.number);
                EXPECT_TRUE(e.description().contains(QString::fromUtf8(f.wording))) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains(p)) << e.description().toStdString();
                // French, in the engine's words: nothing of SQLite's text.
                static const QRegularExpression sqliteText(QStringLiteral("malformed|unsupported|syntax|database disk|ORV:"));
                EXPECT_FALSE(sqliteText.match(e.description()).hasMatch()) << e.description().toStdString();
            }
        }
        EXPECT_EQ(fileHash(p), before);
        EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(p)));
        EXPECT_FALSE(QFile::exists(p + QStringLiteral("-journal")));
        EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(p, p + QStringLiteral(".copie"), {}, dbDecrypt); }), f.number);
        EXPECT_FALSE(QFile::exists(p + QStringLiteral(".copie")));
    }
}

TEST_F(Opening, MissingFilesAndFolders) {
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(path(QStringLiteral("Absente.mdb"))); }), 3024);
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(path(QStringLiteral("absent/Base.mdb"))); }), 3044);
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(dir.path()); }), 3044);
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(QString()); }), 3044);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Absente.ldb"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Absente.mdb"))));
}

TEST_F(Opening, ReadOnlyFileOrFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const QString p = makeDatabase();
    QFile::setPermissions(p, QFile::ReadOwner);
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, false); }), 3051);
    Database readOnly = ws().OpenDatabase(p, false, true);
    EXPECT_EQ(readOnly.TableDefs()[QStringLiteral("Clients")].Updatable(), false);
    EXPECT_EQ(errorOf([&] { readOnly.TableDefs().Delete(QStringLiteral("Clients")); }), 3027);
    readOnly.Close();
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, true); }), 3051);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

namespace {

// The lock file takes the read and write rights of its database, whatever the umask: everyone
// who may open the database may lock it (a shared database needs it).
TEST_F(Opening, LockFileTakesTheRightsOfItsDatabase) {
    const QString p = makeDatabase();
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {mode_t(0666), mode_t(0660), mode_t(0640), mode_t(0600)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        Database db = ws().OpenDatabase(p, false);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(DBEngine::LockFilePath(p)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
        db.Close();
    }
    ::umask(mask);
}

}  // namespace

namespace {

// The journal of another database beside ours (a copy put back over a database that crashed): the
// open fails saying so, and leaves the file and the journal byte for byte as they were.
TEST_F(Opening, ForeignJournalLeavesTheFileAsItWas) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                "INSERT INTO Clients (ID, Nom, Ville) SELECT i, 'Nom' || i, printf('%.30c', 'x') FROM n"));
        db.Close();
    }
    const QString other = makeDatabase(QStringLiteral("Autre.mdb"));
    {
        Database db = ws().OpenDatabase(other, true);
        for (int i = 1; i <= 5; ++i) exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (%1, 'Autre')").arg(i));
        db.Close();
    }
    QProcess crash;
    crash.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("crash"), other, QStringLiteral("Clients")});
    ASSERT_TRUE(crash.waitForFinished(20000));
    ASSERT_EQ(crash.exitCode(), 3);
    ASSERT_TRUE(QFile::rename(other + QStringLiteral("-journal"), p + QStringLiteral("-journal")));
    const QByteArray before = fileHash(p), journal = fileHash(p + QStringLiteral("-journal"));
    for (const bool exclusive : {true, false}) {
        try {
            ws().OpenDatabase(p, exclusive);
            ADD_FAILURE() << "opened";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), 3049);
            EXPECT_EQ(e.description(), errorText(Err::ForeignJournal, {p}));
        }
        EXPECT_EQ(fileHash(p), before);
        EXPECT_EQ(fileHash(p + QStringLiteral("-journal")), journal);
    }
    // Once the journal is gone, the database opens with all its records.
    QFile::remove(p + QStringLiteral("-journal"));
    Database db = ws().OpenDatabase(p, false);
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 5000);
    db.Close();
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("Base*")}, QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("Base.mdb")});
}

}  // namespace

namespace {

// What the helper prints and returns when run as another user.
std::pair<int, QString> asUser(uid_t uid, const QStringList& command) {
    QProcess p;
    p.start(QStringLiteral(ORV_TEST_HELPER), QStringList{QStringLiteral("as"), QString::number(uid)} + command);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// Lock files between users: a stale one of another user taken over, one that may not be removed
// (sticky folder) blocking nothing, and a reader in a folder where it cannot make the lock file
// still keeping writers from taking the database exclusively.
TEST_F(Opening, LockFilesBetweenUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs the superuser";
    constexpr uid_t kNobody = 65534, kOther = 4242;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const auto folder = [&](const char* name, mode_t mode) {
        const QString f = path(QString::fromLatin1(name));
        QDir().mkpath(f);
        EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), mode), 0);
        return f;
    };
    const auto make = [&](const QString& f, mode_t mode) {
        const QString p = f + QStringLiteral("/Base.mdb");
        Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
        addClients(db);
        db.Close();
        EXPECT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        return p;
    };
    const auto staleLock = [&](const QString& p, uid_t owner, mode_t mode) {
        const QByteArray lock = QFile::encodeName(DBEngine::LockFilePath(p));
        QFile f(QString::fromLocal8Bit(lock));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chown(lock.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(lock.constData(), mode), 0);
    };

    // A lock file that a crashed program of another user left, which this user may not write.
    const QString shared = make(folder("partage", 0777), 0666);
    staleLock(shared, kNobody, 0644);
    EXPECT_EQ(asUser(kOther, {QStringLiteral("open"), shared, QStringLiteral("exclusive")}).first, 0);

    // In a folder where only owners remove their files, a stale lock file blocks nothing.
    const QString sticky = make(folder("collectif", 01777), 0666);
    staleLock(sticky, kNobody, 0666);
    EXPECT_EQ(asUser(kOther, {QStringLiteral("removelock"), sticky}), std::make_pair(0, QStringLiteral("removed")));
    EXPECT_EQ(asUser(kOther, {QStringLiteral("open"), sticky, QStringLiteral("exclusive")}).first, 0);

    // A reader that cannot make the lock file still keeps an exclusive open out.
    const QString readOnly = make(folder("lecture", 0755), 0644);
    QProcess reader;
    reader.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("as"), QString::number(kNobody), QStringLiteral("hold"), readOnly,
                                                   QStringLiteral("readonly"), QStringLiteral("stdin")});
    ASSERT_TRUE(reader.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(reader.readLine()).trimmed(), QStringLiteral("ready"));
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(readOnly)));
    EXPECT_EQ(errorOf([&] { ws().OpenDatabase(readOnly, true); }), 3045);
    Database shareWith = ws().OpenDatabase(readOnly, false);  // sharing is no conflict
    shareWith.Close();
    reader.write("close\n");
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    Database db = ws().OpenDatabase(readOnly, true);
    EXPECT_EQ(asUser(kNobody, {QStringLiteral("open"), readOnly, QStringLiteral("readonly")}), std::make_pair(2, QStringLiteral("error 3045")));
    db.Close();
}

}  // namespace
