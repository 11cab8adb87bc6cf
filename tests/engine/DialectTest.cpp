// The SQL dialect through the engine's own connections (the translator, its functions and the
// sort order of texts registered there), checked by the records each statement returns.
#include "QueryFixture.h"
#include "engine/Dialect.h"

using namespace enginetest;

namespace {

class Dialect : public QueryFixture {
protected:
    void check(const char* sql, const QStringList& expected, bool anyOrder = false) {
        SCOPED_TRACE(sql);
        try {
            QStringList rows = rowsOf(db.OpenRecordset(QString::fromUtf8(sql)));
            QStringList want = expected;
            if (anyOrder) {
                rows.sort();
                want.sort();
            }
            EXPECT_EQ(rows, want);
        } catch (const EngineError& e) {
            ADD_FAILURE() << e.number() << " " << e.description().toStdString();
        }
    }
};

TEST_F(Dialect, ConstructsOfTheProgramAndOfTypedQueries) {
    const struct {
        const char* sql;
        QStringList rows;
        bool anyOrder = false;
    } cases[] = {
        // names: brackets, qualified, T.*, aliases, blanks
        {"SELECT [ID], [Clients].[Nom] FROM [Clients] WHERE Clients.Ville = 'Lyon' ORDER BY [ID]", {"3|Durand", "5|DUPONT"}},
        {"SELECT c.* FROM Clients AS c WHERE c.ID = 4", {"4|Martin|Paris|NULL|NULL|0"}},
        {"SELECT k.Num FROM Commandes k WHERE k.Total >= 200 ORDER BY k.Num DESC", {"5", "2"}},
        {"SELECT [Mon Champ] FROM [Ma Table] WHERE [Autre Champ] = 'w'", {"u"}},
        // strings in both quotes, texts without regard to case, accents kept
        {"SELECT ID FROM Clients WHERE Nom = \"O'Brien\" OR Nom = 'o''brien'", {"8"}},
        {"SELECT ID FROM Clients WHERE Nom = 'DUPONT' ORDER BY ID", {"1", "2", "5"}},
        {"SELECT ID FROM Clients WHERE Nom = 'eric'", {}},
        // dates, booleans, & Mod \ operators
        {"SELECT ID FROM Clients WHERE DateCreation = #12/25/2000# OR DateCreation > #07/01/2010 12:00:00# ORDER BY ID", {"1", "6"}},
        {"SELECT ID FROM Clients WHERE Actif = True AND Ville <> 'Paris' ORDER BY ID", {"3", "5"}},
        {"SELECT ID FROM Clients WHERE Actif = -1 AND ID < 3", {"1"}},
        {"SELECT Nom & ' (' & Ville & ')', ID Mod 3, ID \\ 3 FROM Clients WHERE ID = 5", {"DUPONT (Lyon)|2|1"}},
        {"SELECT Nom & Ville FROM Clients WHERE ID IN (7, 8) ORDER BY ID", {"Paris", "O'Brien"}},
        // Like: * ? # [abc] [!abc], without regard to case, on numbers and dates; % and _ plain
        {"SELECT ID FROM Clients WHERE Nom LIKE 'du*' ORDER BY ID", {"1", "2", "3", "5"}},
        {"SELECT ID FROM Clients WHERE Nom LIKE '?upon?' ORDER BY ID", {"1", "2", "5"}},
        {"SELECT ID FROM Clients WHERE Nom LIKE 'D[!u]*' OR Nom LIKE '[mo]*' ORDER BY ID", {"4", "8"}},
        {"SELECT Num FROM Commandes WHERE Total LIKE '#0*' ORDER BY Num", {"1", "2", "5"}},
        {"SELECT ID FROM Clients WHERE DateCreation LIKE '*2000*' ORDER BY ID", {"1", "3"}},
        {"SELECT ID FROM Clients WHERE Nom LIKE 'Dup%'", {}},
        // IN, BETWEEN, IS NULL, NOT / AND / OR precedence
        {"SELECT ID FROM Clients WHERE Ville IN ('nice', 'LYON') ORDER BY ID", {"3", "5", "6"}},
        {"SELECT ID FROM Clients WHERE ID IN (SELECT ClientID FROM Commandes WHERE Total > 150) ORDER BY ID", {"1", "5"}},
        {"SELECT ID FROM Clients WHERE Montant BETWEEN 10 AND 100.5 ORDER BY ID", {"1", "3", "7", "8"}},
        {"SELECT ID FROM Clients WHERE Nom IS NULL OR Ville Is Null ORDER BY ID", {"7", "8"}},
        {"SELECT ID FROM Clients WHERE NOT Ville = 'Paris' AND Actif OR ID = 8 ORDER BY ID", {"3", "5", "8"}},
        {"SELECT ID FROM Clients WHERE NOT (Ville = 'Paris' OR Ville = 'Lyon') ORDER BY ID", {"6"}},
        // DISTINCT, DISTINCTROW, TOP, GROUP BY, HAVING, joins, UNION, sub-queries
        {"SELECT DISTINCT Ville FROM Clients WHERE Ville IS NOT NULL ORDER BY Ville", {"Lyon", "Nice", "Paris"}},
        {"SELECT DISTINCTROW Nom FROM Clients WHERE ID < 3 ORDER BY ID", {"Dupont", "dupont"}},
        {"SELECT TOP 2 ID FROM Clients ORDER BY Montant DESC", {"5", "2"}},
        {"SELECT Ville, Count(*), Sum(Montant) FROM Clients GROUP BY Ville HAVING Count(*) > 1 ORDER BY Ville", {"Lyon|2|1050.25", "Paris|4|310.5"}},
        {"SELECT Clients.Nom, Commandes.Num FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Commandes.Total < 150 "
         "ORDER BY Commandes.Num",
         {"Dupont|1", "Durand|3"}},
        {"SELECT Clients.ID, Commandes.Num FROM Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Clients.ID < 3 "
         "ORDER BY Clients.ID, Commandes.Num",
         {"1|1", "1|2", "2|NULL"}},
        {"SELECT Nom FROM tmp WHERE ID = 4 UNION SELECT Ville FROM tmp ORDER BY Nom", {"b", "x", "y"}},
        {"SELECT ID FROM Clients AS c WHERE Montant > (SELECT Avg(Montant) FROM Clients WHERE Ville = c.Ville) ORDER BY ID", {"2", "5"}},
        // functions
        {"SELECT UCase(Nom), LCase(Ville), Left(Nom, 2), Right(Nom, 3), Mid(Nom, 2, 3), Len(Nom) FROM Clients WHERE ID = 3",
         {"DURAND|lyon|Du|and|ura|6"}},
        {"SELECT IIf(Montant > 100, 'cher', 'bon'), Nz(Montant, 0), Trim('  a  '), CStr(ID), CLng('12'), CInt(2.5), CDbl('1,5') "
         "FROM Clients WHERE ID IN (1, 4) ORDER BY ID",
         {"cher|100.5|a|1|12|2|1.5", "bon|0|a|4|12|2|1.5"}},
        {"SELECT Year(DateCreation), Month(DateCreation), Day(DateCreation), Format(DateCreation, 'yyyy-mm-dd') FROM Clients WHERE ID = 5",
         {"1999|3|15|1999-03-15"}},
        {"SELECT Count(*) FROM Clients WHERE DateCreation < Date() AND DateCreation < Now()", {"7"}},
        // keywords in any case, any white space, a trailing ;
        {"select\tid\r\nfrom   clients\nwhere  nom = 'martin' ;", {"4"}},
    };
    for (const auto& c : cases) check(c.sql, c.rows, c.anyOrder);
}

TEST_F(Dialect, DatesFromTheYear100ToTheYear9999) {
    db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, DateCreation) VALUES (20, 'Premier', #01/01/100#)"));
    db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, DateCreation) VALUES (21, 'Dernier', #12/31/9999 23:59:59#)"));
    db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, DateCreation) VALUES (22, 'Midi', #06/15/1066 12:30:00#)"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, DateCreation FROM Clients ORDER BY ID"));
    rs.AddNew();
    rs.Fields()[QStringLiteral("ID")].setValue(23);
    rs.Fields()[QStringLiteral("DateCreation")].setValue(QDateTime(QDate(1066, 6, 15), QTime(8, 0)));
    rs.Update();
    rs.FindFirst(QStringLiteral("ID = 22"));
    EXPECT_EQ(rs.Fields()[QStringLiteral("DateCreation")].Value().toDateTime(), QDateTime(QDate(1066, 6, 15), QTime(12, 30)));

    // Read back as given, and in the order of time, on the same day before 1899 too.
    check("SELECT ID, Year(DateCreation), Month(DateCreation), Day(DateCreation), Format(DateCreation, 'hh:nn:ss') FROM Clients "
          "WHERE ID >= 20 ORDER BY DateCreation",
          {"20|100|1|1|00:00:00", "23|1066|6|15|08:00:00", "22|1066|6|15|12:30:00", "21|9999|12|31|23:59:59"});
    check("SELECT ID FROM Clients WHERE DateCreation BETWEEN #06/15/1066# AND #06/15/1066 23:59:59# ORDER BY ID", {"22", "23"});
    check("SELECT ID FROM Clients WHERE DateCreation >= #06/15/1066 10:00# AND DateCreation < #01/01/1067#", {"22"});
    check("SELECT ID FROM Clients WHERE DateCreation < #01/01/1000# OR DateCreation > #12/31/9999 23:00# ORDER BY ID", {"20", "21"});
    rs.setFilter(QStringLiteral("[DateCreation] < #01/01/1900#"));
    rs.setSort(QStringLiteral("[DateCreation] DESC"));
    QStringList ids;
    for (const QString& r : rowsOf(rs.OpenRecordset())) ids << r.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(ids, (QStringList{"22", "23", "20"}));
    rs.FindFirst(QStringLiteral("DateCreation = #06/15/1066 08:00:00#"));
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 23);

    // Dates outside those years are refused, whichever way they come, and nothing changes.
    const QStringList before = rowsOf(db.OpenRecordset(QStringLiteral("SELECT ID, DateCreation FROM Clients ORDER BY ID")));
    const struct {
        const char* sql;
        int number;
    } refused[] = {
        {"UPDATE Clients SET DateCreation = #12/31/0099# WHERE ID = 20", 3075},
        {"UPDATE Clients SET DateCreation = DateCreation - 1 WHERE ID = 20", 3349},
        {"UPDATE Clients SET DateCreation = DateAdd('yyyy', 1, DateCreation) WHERE ID >= 20", 5},
        {"UPDATE Clients SET DateCreation = DateSerial(9999, 12, 32) WHERE ID = 1", 5},
        {"UPDATE Clients SET DateCreation = CDate(-700000) WHERE ID = 1", 3349},
    };
    for (const auto& c : refused) EXPECT_EQ(errorOf([&] { db.Execute(QString::fromUtf8(c.sql)); }), c.number) << c.sql;
    for (const char* sql : {"SELECT Year(DateCreation - 1) FROM Clients WHERE ID = 20", "SELECT Format(DateCreation + 1, 'yyyy') FROM Clients WHERE ID = 21"})
        EXPECT_EQ(errorOf([&] { rowsOf(db.OpenRecordset(QString::fromUtf8(sql))); }), 3349) << sql;
    rs.MoveFirst();
    rs.Edit();
    const struct {
        QVariant value;
        int number;
    } values[] = {{QDate(10000, 1, 1), 3349}, {QDateTime(QDate(99, 12, 31), QTime(12, 0)), 3349}, {-657435.0, 3349},
                  {QStringLiteral("31/12/0099"), 3464}};
    for (const auto& v : values)
        EXPECT_EQ(errorOf([&] { rs.Fields()[QStringLiteral("DateCreation")].setValue(v.value); }), v.number) << v.value.toString().toStdString();
    rs.CancelUpdate();
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT ID, DateCreation FROM Clients ORDER BY ID"))), before);
}

TEST_F(Dialect, DuplicatesQueryOnOneTwoAndThreeFields) {
    db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, Ville, Montant) VALUES (9, 'DUPONT', 'paris', 100.5)"));
    db.Execute(QStringLiteral("INSERT INTO Clients (ID, Nom, Ville) VALUES (10, Null, 'Paris')"));
    const struct {
        const char* sql;
        QStringList ids;
    } cases[] = {
        // one field: names that differ by case only are duplicates; Null names are none
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1) ORDER BY Nom;",
         {"1", "2", "5", "9"}},
        // two fields: the second is matched with the outer record
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville] HAVING COUNT(*) > 1 AND "
         "[Ville] = [Clients].[Ville]) ORDER BY Nom, Ville;",
         {"1", "2", "9"}},
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville],[Montant] HAVING COUNT(*) > 1 "
         "AND [Ville] = [Clients].[Ville] AND [Montant] = [Clients].[Montant]) ORDER BY Nom, Ville, Montant;",
         {"1", "9"}},
        // names with blanks, every one bracketed
        {"SELECT * FROM [Ma Table] WHERE [Mon Champ] IN (SELECT [Mon Champ] FROM [Ma Table] AS tmp GROUP BY [Mon Champ],[Autre Champ] "
         "HAVING COUNT(*) > 1 AND [Autre Champ] = [Ma Table].[Autre Champ]) ORDER BY [Mon Champ], [Autre Champ];",
         {"u", "U"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs = db.OpenRecordset(QString::fromUtf8(c.sql));
        QStringList got = column(db, QString::fromUtf8(c.sql));
        EXPECT_EQ(got.size(), c.ids.size());
        got.sort(Qt::CaseInsensitive);
        QStringList want = c.ids;
        want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got.join(',').toLower(), want.join(',').toLower());
        EXPECT_TRUE(rs.Updatable()) << "one table: the duplicates can be deleted from the grid";
    }
    // The table named tmp: inside the sub-query the alias tmp hides the table, as the names of an
    // inner query always do, so [tmp].[Ville] is the grouped town and every group of the name counts.
    EXPECT_EQ(column(db, QStringLiteral("SELECT * FROM tmp WHERE Nom IN (SELECT [Nom] FROM [tmp] AS tmp GROUP BY [Nom],[Ville] HAVING "
                                        "COUNT(*) > 1 AND [Ville] = [tmp].[Ville]) ORDER BY Nom, Ville;")),
              (QStringList{"1", "2", "3"}));
    // With an alias of its own, the outer table is reached: only the true duplicates.
    EXPECT_EQ(column(db, QStringLiteral("SELECT * FROM tmp WHERE Nom IN (SELECT [Nom] FROM [tmp] AS t2 GROUP BY [Nom],[Ville] HAVING "
                                        "COUNT(*) > 1 AND [Ville] = [tmp].[Ville]) ORDER BY Nom, Ville;")),
              (QStringList{"1", "2"}));
    // The outer names of the built query are unbracketed: a name with a blank fails there.
    EXPECT_NE(errorOf([&] {
                  db.OpenRecordset(QStringLiteral("SELECT * FROM Ma Table WHERE Mon Champ IN (SELECT [Mon Champ] FROM [Ma Table] AS tmp GROUP BY "
                                                  "[Mon Champ] HAVING COUNT(*) > 1) ORDER BY Mon Champ;"));
              }),
              0);
}

TEST_F(Dialect, LinkedTablesReadAndWriteTheirSource) {
    const QString source = path(QStringLiteral("Source.mdb"));
    {
        Database s = ws().CreateDatabase(source);
        TableDef t = s.CreateTableDef(QStringLiteral("Pays"));
        addField(t, QStringLiteral("Code"), dbText, 2);
        addField(t, QStringLiteral("Nom"), dbText, 30);
        s.TableDefs().Append(t);
        s.Execute(QStringLiteral("INSERT INTO Pays VALUES ('FR', 'France')"));
        s.Execute(QStringLiteral("INSERT INTO Pays VALUES ('BE', 'Belgique')"));
        s.Close();
    }
    TableDef link = db.CreateTableDef(QStringLiteral("Nations"));
    link.setConnect(QStringLiteral(";DATABASE=") + source);
    link.setSourceTableName(QStringLiteral("Pays"));
    db.TableDefs().Append(link);

    EXPECT_EQ(column(db, QStringLiteral("SELECT Nom FROM Nations WHERE Code LIKE 'f*'")), QStringList{"France"});
    db.Execute(QStringLiteral("UPDATE Nations SET Nom = UCase(Nom) WHERE Code = 'BE'"));
    EXPECT_EQ(db.RecordsAffected(), 1);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Nations ORDER BY Code"));
    EXPECT_TRUE(rs.Updatable());
    rs.AddNew();
    rs.Fields()[QStringLiteral("Code")].setValue(QStringLiteral("LUX"));
    EXPECT_EQ(errorOf([&] { rs.Update(); }), 3163) << "the source's rules apply";
    rs.Fields()[QStringLiteral("Code")].setValue(QStringLiteral("LU"));
    rs.Update();
    db.Close();
    Database s = ws().OpenDatabase(source);
    EXPECT_EQ(rowsOf(s.OpenRecordset(QStringLiteral("SELECT * FROM Pays ORDER BY Code"))), (QStringList{"BE|BELGIQUE", "FR|France", "LU|NULL"}));
}

// The queries such users keep: the customers who placed an order (DISTINCTROW over a join: one
// record each, in a set that changes the customers), those who placed none deleted over a
// LEFT JOIN, Yes and No as truth values.
TEST_F(Dialect, DistinctRowSetsAndDeletesOverJoins) {
    Recordset rs = db.OpenRecordset(QStringLiteral(
        "SELECT DISTINCTROW Clients.* FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Clients.ID"));
    EXPECT_EQ(column(db, QStringLiteral("SELECT DISTINCTROW Clients.ID FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID "
                                        "ORDER BY Clients.ID")),
              (QStringList{"1", "3", "5"}));
    EXPECT_TRUE(rs.Updatable());
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.Edit();
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Dupond"));
    rs.Update();
    EXPECT_EQ(column(db, QStringLiteral("SELECT Nom FROM Clients WHERE ID = 5")), QStringList{"Dupond"});

    db.Execute(QStringLiteral("UPDATE Clients SET Actif = Yes WHERE Actif = No AND Ville = 'Paris'"));
    EXPECT_EQ(db.RecordsAffected(), 2);
    db.Execute(QStringLiteral("DELETE DISTINCTROW Clients.* FROM Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID "
                              "WHERE Commandes.Num Is Null"));
    EXPECT_EQ(db.RecordsAffected(), 5);
    db.Execute(QStringLiteral("DELETE Commandes.* FROM Commandes INNER JOIN Clients ON Clients.ID = Commandes.ClientID WHERE Clients.Ville = 'Lyon'"));
    EXPECT_EQ(db.RecordsAffected(), 2);
    EXPECT_EQ(column(db, QStringLiteral("SELECT ID FROM Clients ORDER BY ID")), (QStringList{"1", "3", "5"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Num FROM Commandes ORDER BY Num")), (QStringList{"1", "2", "4"}));
}

}  // namespace

namespace {

// The UPDATE that fills a field's Nulls with an expression: the expression stays one expression,
// whatever its text holds.
TEST_F(Dialect, UpdateWhereNullTakesOneExpression) {
    EXPECT_EQ(engine::dialect::updateWhereNull(QStringLiteral("Ma Table"), QStringLiteral("Mon Champ"), QStringLiteral("'x'")),
              QStringLiteral("UPDATE [Ma Table] SET [Mon Champ] = ('x') WHERE [Mon Champ] IS NULL"));
    EXPECT_EQ(engine::dialect::updateWhereNull(QStringLiteral("T]x"), QStringLiteral("C]"), QStringLiteral("1")),
              QStringLiteral("UPDATE [T]]x] SET [C]]] = (1) WHERE [C]]] IS NULL"));

    db.Execute(engine::dialect::updateWhereNull(QStringLiteral("Clients"), QStringLiteral("Ville"), QStringLiteral("'Inconnue' & \"\"")));
    EXPECT_EQ(db.RecordsAffected(), 1);
    db.Execute(engine::dialect::updateWhereNull(QStringLiteral("Clients"), QStringLiteral("Montant"), QStringLiteral("(1 + 2) * 3")));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Ville & '/' & Montant FROM Clients WHERE ID IN (4, 8) ORDER BY ID")),
              (QStringList{"Paris/9", "Inconnue/99.99"}));

    // Texts that would add a clause, an assignment or a statement, or that are no expression.
    const struct {
        const char* expression;
        int number;
    } refused[] = {
        {"'x', Nom = 'y'", 3075},
        {"'x' WHERE ID = 1", 3075},
        {"'x') WHERE (ID = 1", 3075},
        {"1; DELETE FROM Clients", 3075},
        {"1 UNION SELECT Nom FROM Clients", 3075},
        {"", 3075},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.expression);
        EXPECT_EQ(errorOf([&] { engine::dialect::updateWhereNull(QStringLiteral("Clients"), QStringLiteral("Nom"), QString::fromUtf8(r.expression)); }),
                  r.number);
    }
    EXPECT_EQ(errorOf([&] { engine::dialect::updateWhereNull(QString(), QStringLiteral("Nom"), QStringLiteral("1")); }), 3125);
    EXPECT_EQ(column(db, QStringLiteral("SELECT count(*) FROM Clients WHERE Nom = 'y'")), QStringList{"0"});
}

}  // namespace
