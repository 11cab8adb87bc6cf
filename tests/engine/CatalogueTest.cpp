// The catalogue in memory: read once when the database opens, again only for what a change
// touched, and whole again only when another connection changed the structure.
#include "EngineTestSupport.h"

#include "engine/Collation.h"

#include <algorithm>

using namespace enginetest;
using engine::detail::Catalogue;

namespace {

class CatalogueReads : public TempFolder {
protected:
    static Catalogue::Loads loads() { return Catalogue::loads(); }
};

// 3,000 saved queries, each reading the one before: every one of them read, and one eight deep
// opened, with the saved queries read once.
TEST_F(CatalogueReads, ChainedSavedQueriesReadWithOneLoad) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')"));
        exec(db, QStringLiteral("INSERT INTO MSysQueries (Name, SQL) VALUES ('Q1', 'SELECT * FROM Clients')"));
        exec(db, QStringLiteral("INSERT INTO MSysQueries (Name, SQL) WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "SELECT 'Q' || i, 'SELECT * FROM [Q' || (i - 1) || ']' FROM n"));
        db.Close();
    }
    Database db = ws().OpenDatabase(p, false);
    const Catalogue::Loads before = loads();
    const auto queries = db.QueryDefs();
    ASSERT_EQ(queries.Count(), 3000);
    for (int i = 0; i < queries.Count(); ++i) {
        const QueryDef q = queries[i];
        ASSERT_EQ(q.Name(), QStringLiteral("Q%1").arg(i + 1));
        ASSERT_EQ(db.QueryDefs()[q.Name()].SQL(), q.SQL());
    }
    Recordset rs = db.OpenRecordset(QStringLiteral("Q8"));
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Value().toString(), QStringLiteral("Dupont"));
    EXPECT_EQ(loads().queries - before.queries, 1);
    EXPECT_EQ(loads().tables - before.tables, 0);
    rs.Close();
}

// A change through one connection reads again only the table it touched; the other connection
// sees it, reading its catalogue again once, and not at all for records written.
TEST_F(CatalogueReads, ChangesSeenByAnotherConnection) {
    const QString p = makeDatabase();
    Database one = ws().OpenDatabase(p, false);
    Database two = ws().OpenDatabase(p, false);
    ASSERT_EQ(two.TableDefs().Count(), one.TableDefs().Count());

    Catalogue::Loads before = loads();
    TableDef t = one.CreateTableDef(QStringLiteral("Articles"));
    addField(t, QStringLiteral("Réf"), dbText, 10);
    one.TableDefs().Append(t);
    addField(t, QStringLiteral("Prix"), dbCurrency);
    one.TableDefs()[QStringLiteral("Clients")].Fields()[QStringLiteral("Ville")].setRequired(true);
    EXPECT_EQ(loads().tables - before.tables, 0);

    before = loads();
    EXPECT_TRUE(two.TableDefs().Contains(QStringLiteral("Articles")));
    EXPECT_EQ(two.TableDefs()[QStringLiteral("Articles")].Fields().Count(), 2);
    EXPECT_TRUE(two.TableDefs()[QStringLiteral("Clients")].Fields()[QStringLiteral("Ville")].Required());
    EXPECT_EQ(errorOf([&] { two.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')")); }), 3314);
    EXPECT_EQ(loads().tables - before.tables, 1);

    before = loads();
    one.Execute(QStringLiteral("INSERT INTO Articles ([Réf], Prix) VALUES ('A1', 12.5)"));
    EXPECT_EQ(count(two, QStringLiteral("Articles")), 1);
    EXPECT_TRUE(two.TableDefs().Contains(QStringLiteral("Articles")));
    EXPECT_EQ(loads().tables - before.tables, 0);

    // In the engine's order, also for a table added or renamed since.
    one.TableDefs()[QStringLiteral("Articles")].setName(QStringLiteral("Produits"));
    QStringList names;
    for (int i = 0; i < two.TableDefs().Count(); ++i) names << two.TableDefs()[i].Name();
    EXPECT_TRUE(names.contains(QStringLiteral("Produits")));
    EXPECT_FALSE(names.contains(QStringLiteral("Articles")));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return engine::compareGeneral(a, b) < 0; });
    EXPECT_EQ(names, sorted);
    QStringList ownNames;
    for (int i = 0; i < one.TableDefs().Count(); ++i) ownNames << one.TableDefs()[i].Name();
    EXPECT_EQ(ownNames, names);
}

// A lookup of a few tables reads their rows alone; a walk over every table reads the rest of the
// catalogue in one pass, each table getting its own fields and indexes in order.
TEST_F(CatalogueReads, AWalkOverEveryTableReadsTheCatalogueOnce) {
    const QString p = path(QStringLiteral("Base.mdb"));
    constexpr int kTables = 40;
    const auto name = [](int t) { return QStringLiteral("T%1").arg(t, 2, 10, QLatin1Char('0')); };
    {
        Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
        for (int t = 0; t < kTables; ++t) {
            TableDef td = db.CreateTableDef(name(t));
            // Fields named so that their order is not the order of their names.
            for (int f = 3; f > 0; --f) addField(td, name(t) + QStringLiteral("_c%1").arg(f), dbLong);
            addIndex(td, QStringLiteral("PrimaryKey"), name(t) + QStringLiteral("_c3"), true, true);
            addIndex(td, QStringLiteral("Autre"), name(t) + QStringLiteral("_c1"), false, false);
            db.TableDefs().Append(td);
        }
        db.Close();
    }
    Database db = ws().OpenDatabase(p, false);
    Catalogue::Loads before = loads();
    EXPECT_EQ(db.TableDefs()[name(7)].Fields().Count(), 3);
    EXPECT_EQ(db.TableDefs()[name(30)].Indexes().Count(), 2);
    EXPECT_EQ(loads().tables - before.tables, 0);

    before = loads();
    int walked = 0;
    for (const TableDef td : db.TableDefs()) {
        if (td.Attributes() != 0) continue;
        const QString t = td.Name();
        QStringList items;
        for (const Field f : td.Fields()) items << f.Name();
        for (const Index i : td.Indexes()) items << i.Name() + QLatin1Char('=') + i.Fields();
        EXPECT_EQ(items, (QStringList{t + QStringLiteral("_c3"), t + QStringLiteral("_c2"), t + QStringLiteral("_c1"),
                                      QStringLiteral("PrimaryKey=+") + t + QStringLiteral("_c3"), QStringLiteral("Autre=+") + t + QStringLiteral("_c1")}));
        ++walked;
    }
    EXPECT_EQ(walked, kTables);
    EXPECT_EQ(loads().tables - before.tables, 1);
}

// A file of an earlier version has no index to find one table's rows: it is read whole when it
// opens, and gets those indexes at its first structure change.
TEST_F(CatalogueReads, FileOfAnEarlierVersion) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("DROP INDEX \"MSysIdx~ColumnsByTable\"; DROP INDEX \"MSysIdx~IndexesByTable\""));
        db.Close();
    }
    Database db = ws().OpenDatabase(p, false);
    const auto rowIndexes = [&] {
        return db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'MSysIdx~%ByTable'")).toInt();
    };
    EXPECT_EQ(rowIndexes(), 0);
    TableDef clients = db.TableDefs()[QStringLiteral("Clients")];
    EXPECT_EQ(clients.Fields().Count(), 3);
    EXPECT_EQ(clients.Indexes().Count(), 1);
    addField(clients, QStringLiteral("Pays"), dbText, 20);
    EXPECT_EQ(rowIndexes(), 2);
    db.Close();
    db = ws().OpenDatabase(p, false);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Clients")].Fields().Count(), 4);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Clients")].Fields()[3].Name(), QStringLiteral("Pays"));
}

}  // namespace
