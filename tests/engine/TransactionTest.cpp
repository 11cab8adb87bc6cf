// Workspace transactions: changes of structure and records between BeginTrans and CommitTrans
// reach other connections all at once or, after Rollback or a refused commit, never; the objects
// of the database follow the file; a refused change inside leaves the others.
#include "EngineTestSupport.h"

#include <sqlite3.h>

using namespace enginetest;

namespace {

class Transactions : public TempFolder {
protected:
    // A test that fails inside a transaction leaves none open to the next.
    void TearDown() override {
        while (engine::detail::transactionLevel() > 0) ws().Rollback();
    }
    // Clients with three records, two of them named alike (a unique index on Nom is refused).
    QString baseWithRecords() {
        const QString p = makeDatabase();
        Database db = ws().OpenDatabase(p, false);
        db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')"));
        db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (2, 'Durand')"));
        db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (3, 'Dupont')"));
        db.Close();
        return p;
    }
    // What a connection sees of the database: its user tables with their fields and indexes, and
    // the number of clients, in one line each.
    static QStringList seen(const Database& db) {
        QStringList lines;
        const auto tables = db.TableDefs();
        for (int i = 0; i < tables.Count(); ++i) {
            const TableDef t = tables[i];
            if (t.Attributes() != 0) continue;
            QStringList items;
            for (const Field f : t.Fields()) items << f.Name();
            for (const Index x : t.Indexes()) items << QLatin1Char('#') + x.Name();
            lines << t.Name() + QLatin1Char(':') + items.join(QLatin1Char(','));
        }
        lines << QStringLiteral("clients=%1").arg(count(db, QStringLiteral("Clients")));
        return lines;
    }
    // The work the tests put inside a transaction: a new table with a primary key, a field and
    // an index added to Clients, a record written.
    static qint64 scalar(const Database& db, const QString& sql) { return db.impl()->conn().scalar(sql).toLongLong(); }
    static void work(Database& db) {
        TableDef t = db.CreateTableDef(QStringLiteral("Articles"));
        addField(t, QStringLiteral("Réf"), dbText, 10);
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("Réf"), true, true);
        db.TableDefs().Append(t);
        TableDef clients = db.TableDefs()[QStringLiteral("Clients")];
        addField(clients, QStringLiteral("Pays"), dbText, 20);
        addIndex(clients, QStringLiteral("Villes"), QStringLiteral("Ville"), false, false);
        db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, Pays) VALUES (4, 'Martin', 'France')"));
    }
    const QStringList before{QStringLiteral("Clients:ID,Nom,Ville,#PrimaryKey"), QStringLiteral("clients=3")};
    const QStringList after{QStringLiteral("Articles:Réf,#PrimaryKey"), QStringLiteral("Clients:ID,Nom,Ville,Pays,#PrimaryKey,#Villes"),
                            QStringLiteral("clients=4")};
};

TEST_F(Transactions, CommitShowsEveryChangeAtOnce) {
    const QString p = baseWithRecords();
    Database one = ws().OpenDatabase(p, false);
    Database two = ws().OpenDatabase(p, false);
    ws().BeginTrans();
    work(one);
    EXPECT_EQ(seen(one), after);
    // Meanwhile another connection reads the database as it was.
    EXPECT_EQ(seen(two), before);
    ws().CommitTrans();
    EXPECT_EQ(seen(two), after);
    EXPECT_EQ(seen(one), after);
    one.Close();
    two.Close();
    Database again = ws().OpenDatabase(p, false);
    EXPECT_EQ(seen(again), after);
    // The file's rules hold for the new objects.
    EXPECT_EQ(errorOf([&] { again.Execute(QStringLiteral("INSERT INTO Articles ([Réf]) VALUES (NULL)")); }), 3058);
}

TEST_F(Transactions, RollbackPutsTheFileAndTheObjectsBack) {
    const QString p = baseWithRecords();
    Database one = ws().OpenDatabase(p, false);
    const QByteArray file = fileHash(p);
    TableDef clients = one.TableDefs()[QStringLiteral("Clients")];
    ws().BeginTrans();
    work(one);
    TableDef articles = one.TableDefs()[QStringLiteral("Articles")];
    // A database opened during the transaction joins it at its first write.
    Database late = ws().OpenDatabase(p, false);
    ws().Rollback();
    EXPECT_EQ(seen(one), before);
    EXPECT_EQ(fileHash(p), file);
    // The objects of what was undone are no longer the database's.
    EXPECT_EQ(errorOf([&] { articles.Fields().Count(); }), 3420);
    EXPECT_FALSE(clients.Fields().Contains(QStringLiteral("Pays")));
    EXPECT_EQ(clients.Fields().Count(), 3);

    ws().BeginTrans();
    late.Execute(QStringLiteral("DELETE FROM Clients"));
    EXPECT_EQ(count(one, QStringLiteral("Clients")), 3);
    ws().Rollback();
    EXPECT_EQ(count(late, QStringLiteral("Clients")), 3);
    EXPECT_EQ(fileHash(p), file);
    // The same work done again after the rollback goes through.
    ws().BeginTrans();
    work(one);
    ws().CommitTrans();
    EXPECT_EQ(seen(late), after);
}

TEST_F(Transactions, ARefusedChangeInsideLeavesTheOthers) {
    const QString p = baseWithRecords();
    Database one = ws().OpenDatabase(p, false);
    TableDef clients = one.TableDefs()[QStringLiteral("Clients")];
    ws().BeginTrans();
    addField(clients, QStringLiteral("Pays"), dbText, 20);
    // Two clients are named Dupont: the index is refused, and nothing of it stays.
    EXPECT_EQ(errorOf([&] { addIndex(clients, QStringLiteral("Noms"), QStringLiteral("Nom"), false, true); }), 3022);
    EXPECT_EQ(errorOf([&] { addField(clients, QStringLiteral("Pays"), dbLong); }), 3191);
    addField(clients, QStringLiteral("Code"), dbLong);
    ws().CommitTrans();
    Database two = ws().OpenDatabase(p, false);
    EXPECT_EQ(seen(two), (QStringList{QStringLiteral("Clients:ID,Nom,Ville,Pays,Code,#PrimaryKey"), QStringLiteral("clients=3")}));
    EXPECT_EQ(scalar(two, QStringLiteral("SELECT count(*) FROM MSysIndexes WHERE Name = 'Noms'")), 0);
    EXPECT_EQ(scalar(two, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql LIKE '%(\"Nom\")'")), 0);
}

TEST_F(Transactions, NestedTransactions) {
    const QString p = baseWithRecords();
    Database one = ws().OpenDatabase(p, false);
    Database other = ws().OpenDatabase(makeDatabase(QStringLiteral("Autre.mdb")), false);
    TableDef clients = one.TableDefs()[QStringLiteral("Clients")];
    const auto fields = [&] {
        QStringList names;
        for (const Field f : one.TableDefs()[QStringLiteral("Clients")].Fields()) names << f.Name();
        return names.join(QLatin1Char(','));
    };
    ws().BeginTrans();
    addField(clients, QStringLiteral("A"), dbLong);
    ws().BeginTrans();
    addField(clients, QStringLiteral("B"), dbLong);
    ws().Rollback();  // the inner work only
    EXPECT_EQ(fields(), QStringLiteral("ID,Nom,Ville,A"));
    ws().BeginTrans();
    addField(clients, QStringLiteral("C"), dbLong);
    ws().CommitTrans();  // into the outer transaction, not the file yet
    Database two = ws().OpenDatabase(p, false);
    EXPECT_EQ(two.TableDefs()[QStringLiteral("Clients")].Fields().Count(), 3);
    // Another database that joins at an inner level is undone with it.
    ws().BeginTrans();
    other.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')"));
    ws().Rollback();
    ws().CommitTrans();
    EXPECT_EQ(fields(), QStringLiteral("ID,Nom,Ville,A,C"));
    EXPECT_EQ(two.TableDefs()[QStringLiteral("Clients")].Fields().Count(), 5);
    EXPECT_EQ(count(other, QStringLiteral("Clients")), 0);
}

TEST_F(Transactions, ARefusedCommitRollsEverythingBack) {
    const QString p = baseWithRecords();
    Database one = ws().OpenDatabase(p, false);
    ws().BeginTrans();
    work(one);
    // A reader of another program holds the file: the commit cannot take it.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(p).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM MSysTables", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(one.impl()->conn().handle(), 50);
    EXPECT_EQ(errorOf([] { ws().CommitTrans(); }), 3218);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // Nothing of the transaction is left, in the file or in the objects, and none is open.
    EXPECT_EQ(seen(one), before);
    EXPECT_EQ(errorOf([] { ws().CommitTrans(); }), 3034);
    Database two = ws().OpenDatabase(p, false);
    EXPECT_EQ(seen(two), before);
}

TEST_F(Transactions, WhatATransactionRefuses) {
    const QString p = baseWithRecords();
    const QString other = makeDatabase(QStringLiteral("Autre.mdb"));
    Database one = ws().OpenDatabase(p, false);
    EXPECT_EQ(errorOf([] { ws().CommitTrans(); }), 3034);
    EXPECT_EQ(errorOf([] { ws().Rollback(); }), 3034);
    // Another file cannot take part in the transaction: a copy into it is refused, the file
    // left as it was.
    const QByteArray otherFile = fileHash(other);
    ws().BeginTrans();
    one.Execute(QStringLiteral("UPDATE Clients SET Ville = 'Lyon'"));
    EXPECT_EQ(errorOf([&] { one.Execute(QStringLiteral("SELECT * INTO Copie IN '%1' FROM Clients").arg(other)); }), 3246);
    ws().CommitTrans();
    EXPECT_EQ(fileHash(other), otherFile);
    EXPECT_EQ(scalar(one, QStringLiteral("SELECT count(*) FROM Clients WHERE Ville = 'Lyon'")), 3);
}

}  // namespace
