// Action queries write the stored form of their target columns; the shapes a record set needs
// (keys, rows by keys, filter and sort on top of a SELECT, SELECT ... INTO) work on the fixture.

#include "JetFixture.h"

#include <gtest/gtest.h>

using namespace jettest;

TEST(JetWrites, ActionQueriesWriteTheStoredForm) {
    Fixture f;
    // Every literal converted to its column: text date in French form, decimal comma, number
    // into text; omitted columns get their default values.
    EXPECT_EQ(f.execute(QStringLiteral("INSERT INTO Types (ID, Texte, Jour, Prix, Entier) VALUES (1, 12, '25/12/2000', '12,5', 2.5)")), 1);
    EXPECT_EQ(f.run(QStringLiteral("SELECT ID, Octet, Entier, Texte, Jour, Oui, Prix FROM Types")),
              QStringList{QStringLiteral("1|7|2|12|%1|-1|125000").arg(day(2000, 12, 25), 0, 'f', 1)});
    const jet::Translation ins = jet::translate(QStringLiteral("INSERT INTO Types (ID) VALUES (2)"), f.schema);
    EXPECT_EQ(ins.kind, jet::Kind::Insert);
    EXPECT_EQ(ins.targetTable, "Types");
    EXPECT_EQ(ins.insertColumns.join(","), "ID,Octet,Texte,Jour,Oui");
    f.run(ins.sql);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Texte, Jour FROM Types WHERE ID = 2")), QStringList{QStringLiteral(" |%1").arg(day(2003, 1, 2), 0, 'f', 1)});

    // Expressions converted at run time: a date and a currency amount into text, a boolean.
    EXPECT_EQ(f.execute(QStringLiteral("UPDATE Types SET Texte = #03/04/2005#, Memo = Prix, Reel = Prix * 2, Oui = (ID > 1) WHERE ID = 1")), 1);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Texte, Memo, Reel, Oui FROM Types WHERE ID = 1")), QStringList{"04/03/2005|12.5|25.0|0"});

    // INSERT ... SELECT across types, and without a column list
    EXPECT_EQ(f.execute(QStringLiteral("INSERT INTO Types (ID, Texte, Prix, Jour) SELECT ID + 100, Montant, Code, '01/02/2003' FROM Clients WHERE ID IN (1, 2)")), 2);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Texte, Prix, Octet FROM Types WHERE ID > 100 ORDER BY ID")),
              (QStringList{"100.5|100000|7", "200|200000|7"}));
    EXPECT_EQ(f.execute(QStringLiteral("INSERT INTO tmp VALUES (5, 'c', 'z')")), 1);

    // UPDATE on the amount of a currency column, DELETE in its three forms
    EXPECT_EQ(f.execute(QStringLiteral("UPDATE Clients SET Montant = Montant * 2 + 1 WHERE Ville = 'Nice'")), 2);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Montant FROM Clients WHERE Ville = 'Nice' ORDER BY ID")), (QStringList{"10000", "110000"}));
    EXPECT_EQ(f.execute(QStringLiteral("UPDATE Clients AS c SET c.Nom = UCase(c.Nom) & '!' WHERE c.ID IN (SELECT ClientID FROM Commandes)")), 3);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Nom FROM Clients WHERE ID = 3")), QStringList{"DURAND!"});
    EXPECT_EQ(f.execute(QStringLiteral("DELETE * FROM Commandes WHERE Total > 15")), 2);
    EXPECT_EQ(f.execute(QStringLiteral("DELETE Commandes.* FROM Commandes WHERE Num = 3")), 1);
    EXPECT_EQ(f.execute(QStringLiteral("DELETE FROM Commandes")), 2);
    EXPECT_EQ(f.execute(QStringLiteral("DELETE FROM Lien WHERE Libelle = 'un'")), 1);
    EXPECT_EQ(f.run(QStringLiteral("SELECT count(*) FROM src1.Source")), QStringList{"1"});
}

TEST(JetWrites, UpdateAndDeleteOverInnerJoins) {
    Fixture f;
    EXPECT_EQ(f.execute(QStringLiteral("UPDATE Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID "
                                       "SET Clients.Code = Commandes.Num WHERE Commandes.Total > 15")), 2);
    EXPECT_EQ(f.run(QStringLiteral("SELECT ID, Code FROM Clients WHERE ID IN (1, 3, 5) ORDER BY ID")), (QStringList{"1|2", "3|30", "5|5"}));
    const jet::Translation u = jet::translate(QStringLiteral("UPDATE Commandes AS o INNER JOIN Clients AS c ON c.ID = o.ClientID "
                                                             "SET Total = Total + 1 WHERE c.Ville = 'Lyon'"), f.schema);
    EXPECT_EQ(u.targetTable, "Commandes");
    f.run(u.sql);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Num, Total FROM Commandes WHERE Num IN (3, 5) ORDER BY Num")), (QStringList{"3|65000", "5|1010000"}));
    EXPECT_EQ(f.execute(QStringLiteral("DELETE Commandes.* FROM Commandes INNER JOIN Clients ON Clients.ID = Commandes.ClientID "
                                       "WHERE Clients.Nom = 'Durand'")), 1);
    EXPECT_EQ(f.run(QStringLiteral("SELECT Num FROM Commandes ORDER BY Num")), (QStringList{"1", "2", "4", "5"}));
    for (const char* sql : {"UPDATE Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID SET Code = 1",
                            "UPDATE Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID SET Clients.Code = 1, Commandes.Total = 1"}) {
        try {
            jet::translate(QString::fromUtf8(sql), f.schema);
            ADD_FAILURE() << sql;
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), 3073) << sql;
        }
    }
}

TEST(JetWrites, SelectIntoGivesTargetPathAndColumns) {
    Fixture f;
    const jet::Translation t = jet::translate(
        QStringLiteral("SELECT [Nom], [Ville], Montant * 2 AS Double INTO TableTemp IN '/tmp/Base Temporaire.mdb' FROM Clients "
                       "WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1)"),
        f.schema);
    EXPECT_EQ(t.kind, jet::Kind::SelectInto);
    EXPECT_EQ(t.intoTable, "TableTemp");
    EXPECT_EQ(t.intoPath, "/tmp/Base Temporaire.mdb");
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[0].type, dbText);
    EXPECT_EQ(t.columns[0].size, 50);
    EXPECT_EQ(t.columns[2].name, "Double");
    EXPECT_EQ(t.columns[2].type, dbCurrency);
    EXPECT_EQ(f.run(t.sql).size(), 6);
    EXPECT_EQ(jet::translate(QStringLiteral("SELECT * INTO Copie FROM Clients"), f.schema).intoPath, "");
}

namespace {

QStringList runBound(const Fixture& f, const QString& sql, const std::vector<qint64>& keys) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(f.db, text.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(f.db);
    for (size_t i = 0; i < keys.size(); ++i) sqlite3_bind_int64(st, int(i) + 1, keys[i]);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols << (sqlite3_column_type(st, i) == SQLITE_NULL ? QStringLiteral("NULL") : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
        rows << cols.join('|');
    }
    sqlite3_finalize(st);
    return rows;
}

}  // namespace

TEST(JetRecordsetShapes, KeysAndRowsByKeys) {
    Fixture f;
    const jet::Translation t = jet::translate(
        QStringLiteral("SELECT TOP 3 [Nom], [Ville], Code * 2 AS C2 FROM Clients WHERE Ville = 'Lyon' ORDER BY Nom DESC"), f.schema);
    EXPECT_EQ(t.baseTable, "Clients");
    EXPECT_EQ(f.run(t.keysSql), (QStringList{"8", "3", "5"}));
    EXPECT_EQ(runBound(f, t.rowsSql(2), {5, 8}), (QStringList{"5|DUPONT|Lyon|100", "8|O'Brien|Lyon|160"}));

    // Not updatable: joins, grouping, DISTINCT, UNION, sub-queries and saved queries in FROM.
    for (const char* sql : {"SELECT * FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID",
                            "SELECT Ville FROM Clients GROUP BY Ville", "SELECT DISTINCT Ville FROM Clients",
                            "SELECT Count(*) FROM Clients", "SELECT ID FROM Clients UNION SELECT ID FROM tmp",
                            "SELECT * FROM (SELECT * FROM Clients) AS q", "SELECT * FROM ClientsParis"}) {
        const jet::Translation n = jet::translate(QString::fromUtf8(sql), f.schema);
        EXPECT_TRUE(n.baseTable.isEmpty()) << sql;
        EXPECT_TRUE(n.keysSql.isEmpty()) << sql;
        EXPECT_TRUE(n.rowsSql(1).isEmpty()) << sql;
    }
    EXPECT_EQ(jet::translate(QStringLiteral("SELECT DISTINCTROW * FROM Lien"), f.schema).baseTable, "Lien");
}

TEST(JetRecordsetShapes, FiltersOfTheFilterDialogAndSorts) {
    Fixture f;
    const QString base = QStringLiteral("SELECT [ID], [Nom], [Ville], [CP], [Montant], [DateCreation] FROM Clients ORDER BY [ID]");
    const struct {
        const char* filter;
        const char* sort;
        QStringList ids;
    } cases[] = {
        {"[Nom] LIKE 'Du*'", "", {"1", "2", "3", "5", "10"}},
        {"Nom LIKE 'O''B*' AND CP LIKE '69*'", "", {"8"}},
        {"([DateCreation] = #12/25/2000 00:00:00#)", "", {"1", "10"}},
        {"[DateCreation] = #12/25/2000#", "", {"1", "10"}},
        {"[Montant] > 100 AND [Ville] = 'Paris'", "", {"1", "2", "10"}},
        {"([Nom] IS NULL)", "", {"7", "13"}},
        {" NOT ([Nom] = 'Dupont')", "", {"3", "4", "6", "8", "9", "11", "12"}},
        {"(([Montant] < 2) OR ([Montant] > 500))", "", {"5", "6", "11"}},
        {"([Nom] IN ('Martin', 'petit'))", "", {"4", "11", "12"}},
        {"([Montant] BETWEEN 1 AND 5)", "", {"9", "11", "12"}},
        {"([Ville] IS NOT NULL) AND ([ID] < 6)", "[Ville] ASC ,[Nom] DESC", {"3", "5", "4", "1", "2"}},
        {"", "[Montant] DESC", {"5", "10", "2", "1", "8", "3", "7", "13", "9", "12", "11", "6", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const jet::Translation t = jet::translateFiltered(base, QString::fromUtf8(c.filter), QString::fromUtf8(c.sort), f.schema);
        QStringList got;
        for (const auto& r : f.run(t.sql)) got << r.section('|', 0, 0);
        EXPECT_EQ(got, c.ids);
        EXPECT_EQ(t.baseTable, "Clients");
        EXPECT_EQ(f.run(t.keysSql), c.ids) << "the keys come in the same order";
        EXPECT_EQ(t.columns.size(), 6u);
    }
    // A filter on an expression column, and on a grouped query (filtered after grouping).
    const jet::Translation e = jet::translateFiltered(QStringLiteral("SELECT ID, Code * 2 AS Dbl FROM Clients"), QStringLiteral("[Dbl] > 200"),
                                                      QStringLiteral("[Dbl] DESC"), f.schema);
    EXPECT_EQ(f.run(e.sql), (QStringList{"13|260", "12|240", "11|220"}));
    const jet::Translation g = jet::translateFiltered(QStringLiteral("SELECT Ville, Count(*) AS N FROM Clients GROUP BY Ville"),
                                                      QStringLiteral("[N] > 2"), QStringLiteral("[N] DESC"), f.schema);
    EXPECT_EQ(f.run(g.sql), (QStringList{"Paris|5", "Lyon|4"}));
    EXPECT_TRUE(g.baseTable.isEmpty());
    // The engine's errors for a bad filter or sort
    for (const auto& [filter, sort, number] : std::vector<std::tuple<const char*, const char*, int>>{
             {"[Prenom] = 'x'", "", 3061}, {"[Nom] = ", "", 3075}, {"", "[Nom] ASC DESC", 3138}, {"", "[Inconnu]", 3061}, {"", "Count(*) - 4", 3096}}) {
        try {
            jet::translateFiltered(base, QString::fromUtf8(filter), QString::fromUtf8(sort), f.schema);
            ADD_FAILURE() << filter << sort;
        } catch (const engine::EngineError& err) {
            EXPECT_EQ(err.number(), number) << filter << sort;
        }
    }
}

// DELETE over joins, inner or outer, with or without DISTINCTROW: the records of the table named
// by "T.*" (the first one without it) that the joins and the condition keep, each once.
TEST(JetWrites, DeleteOverJoinsDeletesTheMatchingRecordsOfItsTable) {
    const struct {
        const char* sql;
        const char* table;
        int deleted;
        QStringList left;  // the keys left in the table
    } cases[] = {
        // the customers without orders
        {"DELETE DISTINCTROW Clients.* FROM Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Commandes.Num Is Null",
         "Clients", 10, {"1", "3", "5"}},
        {"DELETE c.* FROM Clients AS c LEFT OUTER JOIN Commandes AS o ON c.ID = o.ClientID WHERE o.Num Is Null AND c.Ville = 'Paris'",
         "Clients", 4, {"1", "3", "5", "6", "8", "9", "11", "12", "13"}},
        // a customer with two orders is deleted once
        {"DELETE Clients.* FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID", "Clients", 3,
         {"2", "4", "6", "7", "8", "9", "10", "11", "12", "13"}},
        {"DELETE DISTINCTROW Commandes.* FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Clients.Ville = 'Lyon'",
         "Commandes", 2, {"1", "2", "4"}},
        // the orders of no customer, the table on the right
        {"DELETE Commandes.* FROM Clients RIGHT JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Clients.ID Is Null", "Commandes",
         1, {"1", "2", "3", "5"}},
        {"DELETE DISTINCTROW * FROM Commandes WHERE Num > 3", "Commandes", 2, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Fixture f;
        const jet::Translation t = jet::translate(QString::fromUtf8(c.sql), f.schema);
        EXPECT_EQ(t.targetTable, c.table);
        f.run(t.sql);
        EXPECT_EQ(sqlite3_changes(f.db), c.deleted);
        const QString key = QString::fromUtf8(c.table) == QLatin1String("Clients") ? QStringLiteral("ID") : QStringLiteral("Num");
        EXPECT_EQ(f.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, QString::fromUtf8(c.table))), c.left);
    }
    // A target that is not one of the joined tables, or not a table.
    Fixture f;
    for (const char* sql : {"DELETE Autre.* FROM Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID",
                            "DELETE q.* FROM ClientsParis AS q INNER JOIN Commandes ON q.ID = Commandes.ClientID"}) {
        try {
            jet::translate(QString::fromUtf8(sql), f.schema);
            ADD_FAILURE() << sql;
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), 3073) << sql;
        }
    }
}
