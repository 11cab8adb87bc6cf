// Compaction into a new file: the source untouched, the copy complete and checked, refusals that
// leave no file behind.
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

class Compact : public TempFolder {
protected:
    // A database with records, a unique index, and deleted records that leave free pages.
    QString filledDatabase() {
        const QString p = makeDatabase();
        Database db = ws().OpenDatabase(p, true);
        TableDef t = db.TableDefs()[QStringLiteral("Clients")];
        addIndex(t, QStringLiteral("Noms"), QStringLiteral("+Nom"), false, true);
        exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "INSERT INTO Clients (ID, Nom, Ville) SELECT i, 'Nom' || i, printf('%.30c', 'x') FROM n"));
        exec(db, QStringLiteral("DELETE FROM Clients WHERE ID > 1000"));
        db.Close();
        return p;
    }
};

TEST_F(Compact, CopyIsSmallerCompleteAndChecked) {
    const QString source = filledDatabase();
    const QByteArray before = fileHash(source);
    const QString copy = path(QStringLiteral("BaseX.mdb"));
    DBEngine::CompactDatabase(source, copy, {}, dbDecrypt);
    EXPECT_EQ(fileHash(source), before);
    EXPECT_LT(QFileInfo(copy).size(), QFileInfo(source).size());
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(copy)));
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(source)));

    Database db = ws().OpenDatabase(copy, true);
    TableDef t = db.TableDefs()[QStringLiteral("Clients")];
    EXPECT_EQ(t.Indexes().Count(), 2);
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 1000);
    // The copy keeps its rules and its general sort order.
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (5000, 'NOM1')")); }), 3022);
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (NULL, 'x')")); }), 3058);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    db.Close();
}

TEST_F(Compact, RefusalsLeaveNoFileBehind) {
    const QString source = makeDatabase();
    const QString existing = makeDatabase(QStringLiteral("Existante.mdb"));
    const QByteArray existingHash = fileHash(existing);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, existing, {}, dbDecrypt); }), 3204);
    EXPECT_EQ(fileHash(existing), existingHash);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, source, {}, dbDecrypt); }), 3204);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, path(QStringLiteral("absent/X.mdb")), {}, dbDecrypt); }), 3044);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(path(QStringLiteral("Absente.mdb")), path(QStringLiteral("X.mdb")), {}, dbDecrypt); }), 3024);
    {
        Database open = ws().OpenDatabase(source, false);  // the source must be closed
        EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, path(QStringLiteral("X.mdb")), {}, dbDecrypt); }), 3045);
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("X.mdb"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("Base.mdb"), QStringLiteral("Existante.mdb")}));
    // The copy can be compacted again, and the source stays usable.
    DBEngine::CompactDatabase(source, path(QStringLiteral("X.mdb")), {}, dbDecrypt);
    DBEngine::CompactDatabase(path(QStringLiteral("X.mdb")), path(QStringLiteral("Y.mdb")), {}, dbDecrypt);
    ws().OpenDatabase(source, true).Close();
}

TEST_F(Compact, DamagedSourceGivesNoCopy) {
    const QString source = makeDatabase();
    {
        Database db = ws().OpenDatabase(source, true);
        exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                "INSERT INTO Clients (ID, Nom, Ville) SELECT i, 'Nom' || i, 'Paris' FROM n"));
        db.Close();
    }
    // A page of records in the middle of the file overwritten.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    f.seek((pages / 2) * 4096);
    f.write(QByteArray(4096, char(0x5A)));
    f.close();
    const QByteArray before = fileHash(source);
    const QString copy = path(QStringLiteral("Copie.mdb"));
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, copy, {}, dbDecrypt); }), 3049);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(DBEngine::LockFilePath(copy)));
    EXPECT_EQ(fileHash(source), before);
}

}  // namespace

namespace {

// A compaction stopped once its copy is written (a kill) leaves nothing under the destination's
// name, and the next compaction to that name goes through.
TEST_F(Compact, StoppedCompactionLeavesNoDestination) {
    const QString source = filledDatabase();
    const QByteArray before = fileHash(source);
    const QString copy = path(QStringLiteral("BaseX.mdb"));
    QProcess killed;
    killed.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("compact-killed"), source, copy});
    ASSERT_TRUE(killed.waitForFinished(20000));
    ASSERT_EQ(killed.exitCode(), 3) << killed.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(fileHash(source), before);
    EXPECT_EQ(errorOf([&] { DBEngine::CompactDatabase(source, copy, {}, dbDecrypt); }), 0);
    Database db = ws().OpenDatabase(copy, true);
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 1000);
    db.Close();
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Base.mdb"), QStringLiteral("BaseX.mdb")}));
}

}  // namespace
