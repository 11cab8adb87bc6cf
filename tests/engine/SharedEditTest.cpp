// Several users on one database: a change of another user between Edit and Update is refused
// (3197), never lost; record keys are never given twice; a record deleted elsewhere reads as
// deleted; a read refused by another program's lock says so; fields named RowID or OID leave the
// records' keys alone.
#include "EngineTestSupport.h"
#include "engine/Ddl.h"

#include <sqlite3.h>

#include <QProcess>
#include <chrono>
#include <thread>
#include <vector>

using namespace enginetest;

namespace {

// Fiches(ID Long, Nom Text 20, Ville Text 20, N Long), no counter field: ID 1 to 3, opened
// twice, as two users would (a and b, two connections).
class SharedEdits : public TempFolder {
protected:
    QString file;
    Database a, b;

    void SetUp() override {
        file = path(QStringLiteral("Partagee.mdb"));
        Database db = ws().CreateDatabase(file, dbLangGeneral, dbVersion40);
        TableDef t = db.CreateTableDef(QStringLiteral("Fiches"));
        addField(t, QStringLiteral("ID"), dbLong);
        addField(t, QStringLiteral("Nom"), dbText, 20);
        addField(t, QStringLiteral("Ville"), dbText, 20);
        addField(t, QStringLiteral("N"), dbLong);
        db.TableDefs().Append(t);
        db.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (1, 'Un', 'Lyon', 0)"));
        db.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (2, 'Deux', 'Nice', 0)"));
        db.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (3, 'Trois', 'Metz', 0)"));
        db.Close();
        a = ws().OpenDatabase(file, false);
        b = ws().OpenDatabase(file, false);
    }
    void TearDown() override {
        a.Close();
        b.Close();
    }
    QString text(const Database& db, const QString& sql) { return db.impl()->conn().scalar(sql).toString(); }
    QString fiche(int id) {
        return text(b, QStringLiteral("SELECT Nom || '|' || Ville FROM Fiches WHERE ID = %1").arg(id));
    }
};

TEST_F(SharedEdits, AChangeByAnotherUserBetweenEditAndUpdateIsRefusedNeverLost) {
    struct Case {
        const char* name;
        bool execute;       // b writes through Execute, else through a record set
        const char* field;  // the field b changes; a changes Nom
        const char* after;  // record 1 once a's refused Update and b's write are done
    };
    const Case cases[] = {
        {"same field, record set", false, "Nom", "Autre|Lyon"},
        {"same field, Execute", true, "Nom", "Autre|Lyon"},
        {"other field, record set", false, "Ville", "Un|Autre"},
        {"other field, Execute", true, "Ville", "Un|Autre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.Execute(QStringLiteral("UPDATE Fiches SET Nom = 'Un', Ville = 'Lyon' WHERE ID = 1"));
        Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
        mine.Edit();
        mine.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Mien"));

        const QString field = QLatin1String(c.field);
        if (c.execute) {
            b.Execute(QStringLiteral("UPDATE Fiches SET [%1] = 'Autre' WHERE ID = 1").arg(field));
        } else {
            Recordset theirs = b.OpenRecordset(QStringLiteral("SELECT * FROM Fiches WHERE ID = 1"));
            theirs.Edit();
            theirs.Fields()[field].setValue(QStringLiteral("Autre"));
            theirs.Update();
        }

        EXPECT_EQ(errorOf([&] { mine.Update(); }), 3197);
        EXPECT_EQ(fiche(1), QLatin1String(c.after));  // nothing of a's edit written, b's change kept
        // Cancelled and edited again: a starts from b's record, and both changes stay.
        mine.CancelUpdate();
        mine.Edit();
        EXPECT_EQ(mine.Fields()[field].Value().toString(), QStringLiteral("Autre"));
        mine.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Mien"));
        mine.Update();
        EXPECT_EQ(fiche(1), field == QLatin1String("Nom") ? QStringLiteral("Mien|Lyon") : QStringLiteral("Mien|Autre"));
    }
}

TEST_F(SharedEdits, EditOnARecordChangedSinceItWasShownIsRefusedAndShowsItAnew) {
    Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    EXPECT_EQ(mine.Fields()[QStringLiteral("Nom")].Value().toString(), QStringLiteral("Un"));
    b.Execute(QStringLiteral("UPDATE Fiches SET Nom = 'Autre' WHERE ID = 1"));
    // The user saw "Un": an edit started from it would overwrite "Autre" unseen.
    EXPECT_EQ(errorOf([&] { mine.Edit(); }), 3197);
    EXPECT_EQ(mine.EditMode(), dbEditNone);
    EXPECT_EQ(mine.Fields()[QStringLiteral("Nom")].Value().toString(), QStringLiteral("Autre"));
    mine.Edit();
    mine.Fields()[QStringLiteral("Ville")].setValue(QStringLiteral("Brest"));
    mine.Update();
    EXPECT_EQ(fiche(1), QStringLiteral("Autre|Brest"));
    // A write of the set's own database in between is no other user's.
    a.Execute(QStringLiteral("UPDATE Fiches SET Ville = 'Caen' WHERE ID = 1"));
    mine.Edit();
    mine.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Mien"));
    mine.Update();
    EXPECT_EQ(fiche(1), QStringLiteral("Mien|Caen"));
}

TEST_F(SharedEdits, EightProcessesIncrementingOneCounterLoseNothing) {
    a.Close();
    b.Close();
    constexpr int kWriters = 8, kTimes = 150;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("increment"), file, QStringLiteral("SELECT * FROM Fiches WHERE ID = 1"),
                                                                 QStringLiteral("N"), QString::number(kTimes)});
    }
    int updates = 0, conflicts = 0, locked = 0;
    for (auto& w : writers) {
        ASSERT_TRUE(w->waitForFinished(120000));
        const QStringList out = QString::fromUtf8(w->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        const std::string err = w->readAllStandardError().toStdString();
        ASSERT_EQ(out.size(), 5) << out.join(QLatin1Char(' ')).toStdString() << err;
        EXPECT_EQ(out[0], QStringLiteral("done"));
        updates += out[1].toInt();
        conflicts += out[2].toInt();
        locked += out[3].toInt();
        EXPECT_EQ(out[4].toInt(), 0) << "errors other than 3197, 3218 and 3262: " << err;
    }
    // Every attempt either counted, was refused with 3197, or (on a loaded machine, where one
    // process can wait out the busy timeout while the others keep the file locked) gave up
    // waiting for the lock with 3218 or 3262; the counter holds exactly the counted ones.
    EXPECT_EQ(updates + conflicts + locked, kWriters * kTimes);
    EXPECT_GT(updates, 0);
    Database db = ws().OpenDatabase(file, false);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT N FROM Fiches WHERE ID = 1")).toInt(), updates);
    db.Close();
    a = ws().OpenDatabase(file, false);
    b = ws().OpenDatabase(file, false);
}

TEST_F(SharedEdits, TheKeyOfADeletedRecordNeverNamesANewOne) {
    Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    mine.MoveLast();
    const QVariant last = mine.Bookmark();
    mine.Edit();
    mine.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Mien"));
    // Another user deletes the last record and adds one.
    b.Execute(QStringLiteral("DELETE FROM Fiches WHERE ID = 3"));
    b.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (4, 'Quatre', 'Pau', 0)"));
    EXPECT_EQ(errorOf([&] { mine.Update(); }), 3167);
    EXPECT_EQ(fiche(4), QStringLiteral("Quatre|Pau"));
    mine.CancelUpdate();
    EXPECT_EQ(mine.PositionOf(last), 2);
    mine.MoveLast();
    EXPECT_EQ(errorOf([&] { mine.Fields()[QStringLiteral("Nom")].Value(); }), 3167);

    // Through a record set's AddNew the new record's bookmark names it; after the database is
    // opened again, the keys given are still known.
    Recordset theirs = b.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    theirs.MoveLast();
    const qint64 four = theirs.Bookmark().toLongLong();
    EXPECT_GT(four, last.toLongLong());
    theirs.Delete();
    b.Close();
    b = ws().OpenDatabase(file, false);
    Recordset again = b.OpenRecordset(QStringLiteral("SELECT * FROM Fiches"));
    again.AddNew();
    again.Fields()[QStringLiteral("ID")].setValue(5);
    again.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Cinq"));
    again.Update();
    again.MoveLast();
    EXPECT_GT(again.Bookmark().toLongLong(), four);
    EXPECT_EQ(again.Fields()[QStringLiteral("Nom")].Value().toString(), QStringLiteral("Cinq"));
    again.Edit();
    again.Fields()[QStringLiteral("Ville")].setValue(QStringLiteral("Dax"));
    again.Update();
    EXPECT_EQ(fiche(5), QStringLiteral("Cinq|Dax"));
    // The old bookmarks name no record.
    EXPECT_EQ(a.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM Fiches WHERE rowid IN (%1, %2)").arg(last.toLongLong()).arg(four)).toInt(), 0);

    // A table deleted takes the largest key given with it: a new table of its number starts at 1.
    a.Close();
    b.Close();
    Database db = ws().OpenDatabase(file, true);
    const qint64 id = db.impl()->findTable(QStringLiteral("Fiches"))->header.id;
    db.TableDefs().Delete(QStringLiteral("Fiches"));
    EXPECT_TRUE(db.impl()->conn().scalar(QStringLiteral("SELECT Value FROM MSysInfo WHERE Property = 'Key~%1'").arg(id)).isNull());
    db.Close();
    a = ws().OpenDatabase(file, false);
    b = ws().OpenDatabase(file, false);
}

// What a deletion does first, keeping the largest key given, and what the guard of new keys
// asks, each read the table's largest key in one step down its key (SQLite's plan: a SEARCH),
// never a walk over its records, whatever its size.
TEST_F(SharedEdits, TheLargestKeyGivenIsReadInOneStep) {
    const engine::detail::TableData fiches = a.impl()->findTable(QStringLiteral("Fiches"))->snapshot();
    for (const QString& sql : {engine::detail::keyGivenSql(fiches), engine::detail::keyNeededSql(fiches)}) {
        SCOPED_TRACE(sql.toStdString());
        QStringList plan;
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(a.impl()->conn().handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &s, nullptr), SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW) plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
        EXPECT_TRUE(plan.filter(QStringLiteral("Fiches")).size() > 0) << plan.join(QLatin1Char('|')).toStdString();
        for (const QString& step : plan.filter(QStringLiteral("Fiches"))) EXPECT_TRUE(step.startsWith(QStringLiteral("SEARCH"))) << step.toStdString();
    }
}

// A set deletes with the statement it compiled at its first deletion: a record it added since,
// whose key is above every key given when that statement was compiled, is deleted with its key
// kept as given, and another user's new record takes the next one.
TEST_F(SharedEdits, AKeyAddedAfterASetsFirstDeletionIsNotGivenAgain) {
    Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    mine.Delete();  // record 1
    mine.AddNew();
    mine.Fields()[QStringLiteral("ID")].setValue(4);
    mine.Update();
    mine.MoveLast();
    const qint64 four = mine.Bookmark().toLongLong();
    EXPECT_EQ(four, 4);
    mine.Delete();
    b.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (5, 'Cinq', 'Pau', 0)"));
    EXPECT_GT(b.impl()->conn().scalar(QStringLiteral("SELECT rowid FROM Fiches WHERE ID = 5")).toLongLong(), four);
    // A selection deleted at once keeps the largest key given too.
    Recordset theirs = b.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    theirs.MoveLast();
    const qint64 last = theirs.Bookmark().toLongLong();
    EXPECT_EQ(theirs.DeleteBookmarks({theirs.BookmarkAt(0), QVariant(last)}), (std::vector<qint64>{0, 2}));
    a.Execute(QStringLiteral("INSERT INTO Fiches (ID, Nom, Ville, N) VALUES (6, 'Six', 'Dax', 0)"));
    EXPECT_GT(a.impl()->conn().scalar(QStringLiteral("SELECT rowid FROM Fiches WHERE ID = 6")).toLongLong(), last);
}

TEST_F(SharedEdits, ARecordDeletedElsewhereReadsAsDeletedWhenMovedOntoAgain) {
    Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    const Field nom = mine.Fields()[QStringLiteral("Nom")];
    EXPECT_EQ(nom.Value().toString(), QStringLiteral("Un"));
    mine.MoveNext();
    EXPECT_EQ(nom.Value().toString(), QStringLiteral("Deux"));
    b.Execute(QStringLiteral("DELETE FROM Fiches WHERE ID = 2"));
    b.Execute(QStringLiteral("UPDATE Fiches SET Nom = 'Autre' WHERE ID = 3"));
    // Away and back: the record is gone, and Edit refuses it.
    mine.MoveFirst();
    mine.MoveNext();
    EXPECT_EQ(errorOf([&] { nom.Value(); }), 3167);
    EXPECT_EQ(errorOf([&] { mine.Edit(); }), 3167);
    mine.MoveNext();
    EXPECT_EQ(nom.Value().toString(), QStringLiteral("Autre"));
    // A jump onto a record deleted meanwhile, by bookmark.
    const QVariant one = mine.BookmarkAt(0);
    b.Execute(QStringLiteral("DELETE FROM Fiches WHERE ID = 1"));
    mine.setBookmark(one);
    EXPECT_EQ(errorOf([&] { nom.Value(); }), 3167);
}

TEST_F(SharedEdits, ALockOfAnotherProgramRefusesAReadAsARead) {
    Recordset mine = a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY ID"));
    mine.Edit();
    mine.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Mien"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(a.impl()->conn().handle(), 50);

    auto failure = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EngineError& e) {
            return std::pair(e.number(), e.description());
        }
        return std::pair(0, QString());
    };
    const auto read = failure([&] { a.OpenRecordset(QStringLiteral("SELECT * FROM Fiches WHERE Nom = 'Deux'")); });
    EXPECT_EQ(read.first, 3262);
    EXPECT_TRUE(read.second.startsWith(QStringLiteral("Lecture impossible"))) << read.second.toStdString();
    const auto write = failure([&] { mine.Update(); });
    EXPECT_EQ(write.first, 3218);
    EXPECT_TRUE(write.second.startsWith(QStringLiteral("Mise à jour impossible"))) << write.second.toStdString();
    // An open refused by the lock is a refused read too, and leaves the file as it was.
    const QByteArray before = fileHash(file);
    const auto open = failure([&] { ws().OpenDatabase(file, false); });
    EXPECT_EQ(open.first, 3262);
    EXPECT_EQ(fileHash(file), before);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    mine.Update();
    EXPECT_EQ(fiche(1), QStringLiteral("Mien|Lyon"));
}

// The five seconds are for each wait: a statement that waited for the file at its start, then
// worked for longer than that, still waits for the lock it needs to write its changes at the end
// (here while another user reads), rather than giving up at once.
TEST_F(SharedEdits, AWaitLateInALongStatementIsNotCutShortByAnEarlierOne) {
    sqlite3* mine = a.impl()->conn().handle();
    const auto pause = [](sqlite3_context* context, int, sqlite3_value** args) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(args[0])));
        sqlite3_result_int(context, 1);
    };
    ASSERT_EQ(sqlite3_create_function(mine, "orv_pause", 1, SQLITE_UTF8, nullptr, pause, nullptr, nullptr), SQLITE_OK);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 20000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other user writes for 0.2 s, then reads until 0.6 s after the statement's work is done.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Fiches", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5700));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const int rc = sqlite3_exec(mine, "UPDATE Fiches SET N = orv_pause(5300) WHERE ID = 1", nullptr, nullptr, nullptr);
    const std::string message = sqlite3_errmsg(mine);
    user.join();
    sqlite3_close(other);
    EXPECT_EQ(rc, SQLITE_OK) << message;
    EXPECT_EQ(text(b, QStringLiteral("SELECT N FROM Fiches WHERE ID = 1")), QStringLiteral("1"));
}

// Fields named RowID and OID: the records' keys are read and written through a name they do not
// take, by record sets and action queries alike.
TEST_F(TempFolder, FieldsNamedRowIdOrOidLeaveTheRecordKeysAlone) {
    const QString p = path(QStringLiteral("Cles.mdb"));
    Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
    TableDef t = db.CreateTableDef(QStringLiteral("Cles"));
    addField(t, QStringLiteral("ID"), dbLong);
    addField(t, QStringLiteral("RowID"), dbLong);
    addField(t, QStringLiteral("OID"), dbLong);
    addField(t, QStringLiteral("Nom"), dbText, 10);
    db.TableDefs().Append(t);
    // RowID and OID hold other records' keys.
    db.Execute(QStringLiteral("INSERT INTO Cles (ID, RowID, OID, Nom) VALUES (1, 3, 2, 'a')"));
    db.Execute(QStringLiteral("INSERT INTO Cles (ID, RowID, OID, Nom) VALUES (2, 1, 3, 'b')"));
    db.Execute(QStringLiteral("INSERT INTO Cles (ID, RowID, OID, Nom) VALUES (3, 2, 1, 'c')"));
    db.Execute(QStringLiteral("INSERT INTO Cles (ID, RowID, OID, Nom) VALUES (4, 4, 4, 'd')"));
    auto names = [&] {
        QStringList out;
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Cles ORDER BY ID"));
        for (; !rs.Eof(); rs.MoveNext()) out << rs.Fields().Item(0).Value().toString() + rs.Fields().Item(1).Value().toString();
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(), QStringLiteral("1a 2b 3c 4d"));
    // A read-only set (its result copied apart) whose columns are named so too.
    QStringList distinct;
    for (Recordset d = db.OpenRecordset(QStringLiteral("SELECT DISTINCT Nom, RowID, OID FROM Cles ORDER BY Nom")); !d.Eof(); d.MoveNext())
        distinct << d.Fields().Item(0).Value().toString() + d.Fields().Item(1).Value().toString() + d.Fields().Item(2).Value().toString();
    EXPECT_EQ(distinct.join(QLatin1Char(' ')), QStringLiteral("a32 b13 c21 d44"));

    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Cles WHERE ID < 4"));
    rs.FindFirst(QStringLiteral("Nom = 'b'"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 2);
    rs.Edit();
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("B"));
    rs.Update();
    EXPECT_EQ(names(), QStringLiteral("1a 2B 3c 4d"));
    rs.FindFirst(QStringLiteral("Nom = 'c'"));
    rs.Delete();
    EXPECT_EQ(names(), QStringLiteral("1a 2B 4d"));
    rs.Close();

    // Action queries over a join go through the keys as well.
    db.Execute(QStringLiteral("UPDATE Cles SET Nom = 'x' WHERE ID = 1"));
    db.Execute(QStringLiteral("DELETE Cles.* FROM Cles INNER JOIN Cles AS Autre ON Cles.ID = Autre.ID WHERE Cles.Nom = 'd'"));
    EXPECT_EQ(names(), QStringLiteral("1x 2B"));

    // The last free name of the key stays the engine's.
    TableDef all = db.CreateTableDef(QStringLiteral("Toutes"));
    addField(all, QStringLiteral("RowID"), dbLong);
    addField(all, QStringLiteral("_rowid_"), dbLong);
    EXPECT_EQ(errorOf([&] {
                  addField(all, QStringLiteral("oid"), dbLong);
                  db.TableDefs().Append(all);
              }),
              3219);
    db.Close();
}

}  // namespace
