// Action queries run all-or-nothing with an exact count; statements that are not one action query
// are refused and leave the database as it was; saved queries are stored at once.
#include "QueryFixture.h"
#include "engine/Dialect.h"

using namespace enginetest;

namespace {

class Execute : public QueryFixture {
protected:
    // Everything a statement could have changed: the records of every table and the catalogue.
    QStringList state() {
        QStringList s;
        for (const char* t : {"Clients", "Commandes", "Fiches", "tmp", "MSysTables", "MSysColumns", "MSysQueries"})
            s << rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(t))));
        return s;
    }
};

TEST_F(Execute, ActionQueriesReportTheExactNumberOfRecords) {
    const struct {
        const char* sql;
        qint64 affected;
    } cases[] = {
        {"UPDATE Clients SET Montant = Montant * 2 WHERE Ville = 'Paris'", 4},
        {"update clients set Actif = not Actif where Nom like 'dup*'", 3},
        {"DELETE FROM Commandes WHERE ClientID NOT IN (SELECT ID FROM Clients)", 1},
        {"DELETE * FROM Commandes WHERE Total > 1000", 0},
        {"INSERT INTO Commandes (Num, ClientID, Total) SELECT ID + 100, ID, Montant FROM Clients WHERE Ville = 'Lyon'", 2},
        {"INSERT INTO Commandes VALUES (50, 2, '12,5');", 1},
        {"  DELETE\r\nFROM tmp\r\nWHERE Nom Is Null  ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        db.Execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(db.RecordsAffected(), c.affected);
    }
    EXPECT_EQ(column(db, QStringLiteral("SELECT Montant FROM Clients WHERE Ville = 'Paris' ORDER BY ID")), (QStringList{"201", "400", "NULL", "20"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Num FROM Commandes ORDER BY Num")), (QStringList{"1", "2", "3", "5", "50", "103", "105"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Total FROM Commandes WHERE Num = 50")), QStringList{"12.5"});
}

TEST_F(Execute, ARecordBreakingARuleUndoesTheWholeStatement) {
    const QStringList before = state();
    const struct {
        const char* sql;
        int number;
    } cases[] = {
        // Every Fiche gets the same code: the second one breaks the unique index.
        {"UPDATE Fiches SET Code = 'ZZ'", 3022},
        // The third record of the SELECT has no name: the required field refuses it.
        {"INSERT INTO Fiches (Code, Libelle) SELECT Left(Nom, 5), Ville FROM Clients WHERE ID IN (1, 3, 7)", 3314},
        {"UPDATE Fiches SET Libelle = 'beaucoup trop long' WHERE Code = 'B2'", 3163},
        {"UPDATE Fiches SET Qte = Qte * 20000", 3349},
        {"UPDATE Fiches SET Libelle = ''", 3315},
        {"INSERT INTO Clients (ID, Nom) VALUES (1, 'Doublon')", 3022},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorOf([&] { db.Execute(QString::fromUtf8(c.sql)); }), c.number);
        EXPECT_EQ(db.RecordsAffected(), 0);
        EXPECT_EQ(state(), before);
    }
}

TEST_F(Execute, WhatIsNotOneActionQueryIsRefusedAndChangesNothing) {
    const QStringList before = state();
    const QByteArray fileBefore = fileHash(file);
    const struct {
        const char* sql;
        int number;
    } cases[] = {
        {"SELECT * FROM Clients", 3065},
        {"select Nom from Clients where ID = 1;", 3065},
        {"DELETE FROM Clients; DELETE FROM Commandes", 3142},
        {"UPDATE Clients SET Nom = 'x'; DROP TABLE Commandes", 3142},
        {"PRAGMA writable_schema = 1", 3129},
        {"ATTACH DATABASE '/tmp/x.db' AS x", 3129},
        {"DROP TABLE Clients", 3129},
        {"CREATE TABLE T (A INTEGER)", 3129},
        {"VACUUM", 3129},
        {"DELETE FROM MSysTables", 3219},
        {"UPDATE MSysColumns SET Size = 1", 3219},
        {"DELETE FROM Inconnue", 3078},
        {"UPDATE Clients SET Prenom = 'x'", 3061},
        {"", 3129},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorOf([&] { db.Execute(QString::fromUtf8(c.sql)); }), c.number);
    }
    // An action query given to OpenRecordset is refused the same way.
    for (const char* sql : {"DELETE FROM Clients", "UPDATE Clients SET Nom = 'x'", "INSERT INTO tmp (ID) VALUES (9)",
                            "SELECT * INTO Copie FROM Clients"})
        EXPECT_EQ(errorOf([&] { db.OpenRecordset(QString::fromUtf8(sql)); }), 3219) << sql;
    EXPECT_EQ(state(), before);
    EXPECT_EQ(fileHash(file), fileBefore);
}

TEST_F(Execute, ReadOnlyAndClosedDatabases) {
    db.Close();
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("DELETE FROM tmp")); }), 3420);
    EXPECT_EQ(errorOf([&] { db.RecordsAffected(); }), 3420);
    const QString other = path(QStringLiteral("Autre.mdb"));
    ws().CreateDatabase(other, dbLangGeneral, dbVersion40).Close();
    const QByteArray fileBefore = fileHash(file);
    db = ws().OpenDatabase(file, false, true);
    const QStringList before = state();

    // Record sets read, grouped ones too, but none writes: a set of one table says the database
    // is read-only.
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Clients ORDER BY ID"));
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Attributes() & dbUpdatableField, 0);
    for (int code : {errorOf([&] { rs.Edit(); }), errorOf([&] { rs.AddNew(); }), errorOf([&] { rs.Delete(); })}) EXPECT_EQ(code, 3027);
    EXPECT_EQ(rs.EditMode(), dbEditNone);
    EXPECT_EQ(rs.Clone().RecordCount(), 8);
    EXPECT_EQ(errorOf([&] { rs.Clone().Delete(); }), 3027);
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT Ville, Count(*) FROM Clients WHERE Ville > 'M' GROUP BY Ville"))),
              (QStringList{"Nice|1", "Paris|4"}));

    // Action queries and stored changes fail with nothing written, here or in another file.
    for (const QString& sql : {QStringLiteral("DELETE FROM tmp"), QStringLiteral("UPDATE Clients SET Nom = 'x'"),
                               QStringLiteral("INSERT INTO tmp VALUES (9, 'a', 'b')"), QStringLiteral("SELECT * INTO Copie FROM Clients"),
                               QStringLiteral("SELECT * INTO Copie IN '%1' FROM Clients").arg(other)}) {
        EXPECT_EQ(errorOf([&] { db.Execute(sql); }), 3027) << sql.toStdString();
        EXPECT_EQ(db.RecordsAffected(), 0);
    }
    EXPECT_EQ(errorOf([&] { db.CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT * FROM Clients")); }), 3027);
    EXPECT_EQ(state(), before);
    db.Close();
    EXPECT_EQ(fileHash(file), fileBefore);
    Database target = ws().OpenDatabase(other);
    EXPECT_FALSE(target.TableDefs().Contains(QStringLiteral("Copie")));
}

// --- saved queries -------------------------------------------------------------------------------

TEST_F(Execute, SavedQueriesAreStoredAtOnceWithTheirTextAsGiven) {
    const QString text = QStringLiteral("SELECT Nom, Ville\r\nFROM Clients\r\n  WHERE Ville = 'Paris'\r\n");
    QueryDef q = db.CreateQueryDef(QStringLiteral("Parisiens"), text);
    EXPECT_EQ(q.Name(), "Parisiens");
    EXPECT_EQ(q.SQL(), text);
    // Seen by another connection at once, and after reopening.
    Database other = ws().OpenDatabase(file);
    EXPECT_EQ(other.QueryDefs().Item(QStringLiteral("parisiens")).SQL(), text);
    other.Close();
    db.Close();
    db = ws().OpenDatabase(file);
    ASSERT_EQ(db.QueryDefs().Count(), 1);
    EXPECT_EQ(db.QueryDefs().Item(0).SQL(), text);

    // Used as a table, by its name, and run by name when it is an action query.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Nom FROM Parisiens ORDER BY Nom")), (QStringList{"NULL", "Dupont", "dupont", "Martin"}));
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("Parisiens")).RecordCount(), 4);
    db.CreateQueryDef(QStringLiteral("Menage"), QStringLiteral("DELETE FROM tmp WHERE Nom Is Null"));
    db.Execute(QStringLiteral("Menage"));
    EXPECT_EQ(db.RecordsAffected(), 2);

    // A new text is checked and stored at once.
    QueryDef stored = db.QueryDefs().Item(QStringLiteral("Parisiens"));
    EXPECT_EQ(errorOf([&] { stored.setSQL(QStringLiteral("SELECT * FROM Nulle")); }), 3078);
    stored.setSQL(QStringLiteral("SELECT * FROM Clients WHERE Ville = 'Lyon'"));
    EXPECT_EQ(db.QueryDefs().Item(QStringLiteral("Parisiens")).SQL(), "SELECT * FROM Clients WHERE Ville = 'Lyon'");
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT * FROM Parisiens")).RecordCount(), 2);

    db.QueryDefs().Delete(QStringLiteral("PARISIENS"));
    EXPECT_FALSE(db.QueryDefs().Contains(QStringLiteral("Parisiens")));
    EXPECT_EQ(errorOf([&] { db.OpenRecordset(QStringLiteral("SELECT * FROM Parisiens")); }), 3078);
    EXPECT_EQ(errorOf([&] { db.QueryDefs().Delete(QStringLiteral("Parisiens")); }), 3265);
}

TEST_F(Execute, CreateQueryDefRefusesTakenNamesAndTextsTheEngineCannotRun) {
    db.CreateQueryDef(QStringLiteral("Liste"), QStringLiteral("SELECT * FROM Clients"));
    const struct {
        const char* name;
        const char* sql;
        int number;
    } cases[] = {
        {"LISTE", "SELECT * FROM Commandes", 3012},    // a query's name, whatever the case
        {"clients", "SELECT * FROM Commandes", 3012},  // a table's name
        {"Vide", "SELECT * FROM Nulle", 3078},
        {"Param", "SELECT * FROM Clients WHERE Prenom = 'x'", 3061},
        {"Deux", "SELECT 1; SELECT 2", 3142},
        {"Syntaxe", "SELECT FROM WHERE", 3141},
        {"Pragma", "PRAGMA user_version", 3129},
        {"", "SELECT * FROM Clients", 3125},
        {"Mauvais.Nom", "SELECT * FROM Clients", 3125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { db.CreateQueryDef(QString::fromUtf8(c.name), QString::fromUtf8(c.sql)); }), c.number);
    }
    EXPECT_EQ(db.QueryDefs().Count(), 1);
    // Tables cannot take a query's name either.
    TableDef t = db.CreateTableDef(QStringLiteral("liste"));
    addField(t, QStringLiteral("A"), dbLong);
    EXPECT_EQ(errorOf([&] { db.TableDefs().Append(t); }), 3012);
    EXPECT_EQ(errorOf([&] { db.TableDefs().Item(QStringLiteral("tmp")).setName(QStringLiteral("Liste")); }), 3012);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("SELECT * INTO Liste FROM Clients")); }), 3012);
    // Action queries and SELECT ... INTO may be saved; nothing runs when they are.
    db.CreateQueryDef(QStringLiteral("Purge"), QStringLiteral("DELETE FROM Clients"));
    db.CreateQueryDef(QStringLiteral("Copie"), QStringLiteral("SELECT * INTO Copie FROM Clients"));
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 8);
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Copie")));
}

}  // namespace

// --- SELECT ... INTO -----------------------------------------------------------------------------

namespace {

class SelectInto : public QueryFixture {
protected:
    QString transfer;
    Database transferDb;  // open elsewhere in the program, shared, as the transfer database is

    void SetUp() override {
        QueryFixture::SetUp();
        transfer = path(QStringLiteral("Base Temporaire.mdb"));
        transferDb = ws().CreateDatabase(transfer, dbLangGeneral, dbVersion40);
    }
    void TearDown() override {
        if (transferDb.IsOpen()) transferDb.Close();
        QueryFixture::TearDown();
    }
    QString into(const QString& select, const QString& table) {
        QString s = select;
        const int at = s.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive);
        return s.replace(at, 6, QStringLiteral(" INTO %1 IN '%2' FROM ").arg(table, transfer));
    }
};

TEST_F(SelectInto, MakesATableWithItsDefinitionInThisDatabase) {
    db.Execute(QStringLiteral("SELECT [Nom], [Ville], Montant * 2 AS Double, DateCreation, Actif, ID INTO Copie FROM Clients WHERE Ville = 'Paris'"));
    EXPECT_EQ(db.RecordsAffected(), 4);
    TableDef copie = db.TableDefs().Item(QStringLiteral("Copie"));
    EXPECT_EQ(copie.Attributes(), 0);
    const struct {
        const char* name;
        int type;
        int size;
    } fields[] = {{"Nom", dbText, 50}, {"Ville", dbText, 30}, {"Double", dbCurrency, 8}, {"DateCreation", dbDate, 8}, {"Actif", dbBoolean, 1}, {"ID", dbLong, 4}};
    ASSERT_EQ(copie.Fields().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(copie.Fields().Item(i).Name(), QString::fromUtf8(fields[i].name));
        EXPECT_EQ(copie.Fields().Item(i).Type(), fields[i].type) << fields[i].name;
        EXPECT_EQ(copie.Fields().Item(i).Size(), fields[i].size) << fields[i].name;
    }
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM Copie ORDER BY ID"))),
              (QStringList{"Dupont|Paris|201|25/12/2000|1|1", "dupont|Paris|400|01/01/2001|0|2", "Martin|Paris|NULL|NULL|0|4",
                           "NULL|Paris|20|01/02/2001|1|7"}));
    // An ordinary table: its records can be changed, and the name is taken now.
    db.Execute(QStringLiteral("UPDATE Copie SET Nom = 'x' WHERE ID = 4"));
    EXPECT_EQ(db.RecordsAffected(), 1);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("SELECT * INTO Copie FROM Clients")); }), 3010);
    EXPECT_EQ(count(db, QStringLiteral("Copie")), 4);
}

TEST_F(SelectInto, TopCopiesTheRowsThatTieWithTheLast) {
    db.Execute(QStringLiteral("SELECT TOP 1 ID, Nom INTO Copie FROM Clients ORDER BY Ville DESC"));
    EXPECT_EQ(db.RecordsAffected(), 4);
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT ID FROM Copie ORDER BY ID"))), (QStringList{"1", "2", "4", "7"}));
}

TEST_F(SelectInto, ExportsIntoAnotherDatabaseOpenElsewhere) {
    const QString duplicates = QStringLiteral(
        "SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1) ORDER BY Nom;");
    db.Execute(into(duplicates, QStringLiteral("TableTemp")));
    EXPECT_EQ(db.RecordsAffected(), 3);
    db.Execute(into(QStringLiteral("SELECT [Nom], [Ville] FROM Clients"), QStringLiteral("Noms")));
    EXPECT_EQ(db.RecordsAffected(), 8);

    // The other database sees ordinary tables with their catalogue rows.
    ASSERT_TRUE(transferDb.TableDefs().Contains(QStringLiteral("TableTemp")));
    TableDef t = transferDb.TableDefs().Item(QStringLiteral("TableTemp"));
    EXPECT_EQ(t.Attributes(), 0);
    EXPECT_EQ(t.Fields().Count(), 6);
    EXPECT_EQ(t.Fields().Item(QStringLiteral("Montant")).Type(), dbCurrency);
    EXPECT_EQ(column(transferDb, QStringLiteral("SELECT ID FROM TableTemp ORDER BY ID")), (QStringList{"1", "2", "5"}));
    transferDb.Close();
    Database reopened = ws().OpenDatabase(transfer);
    EXPECT_EQ(count(reopened, QStringLiteral("Noms")), 8);
    reopened.Close();

    // Its tables linked into the database read as any table.
    TableDef link = db.CreateTableDef(QStringLiteral("TableTemp"));
    link.setConnect(QStringLiteral(";DATABASE=") + transfer);
    link.setSourceTableName(QStringLiteral("TableTemp"));
    db.TableDefs().Append(link);
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT * FROM TableTemp")).RecordCount(), 3);

    // A transfer database made anew at the same path receives the next export.
    db.TableDefs().Delete(QStringLiteral("TableTemp"));
    ASSERT_TRUE(QFile::remove(transfer));
    transferDb = ws().CreateDatabase(transfer, dbLangGeneral, dbVersion40);
    db.Execute(into(QStringLiteral("SELECT [ID] FROM Clients WHERE ID < 3"), QStringLiteral("Deux")));
    EXPECT_EQ(column(transferDb, QStringLiteral("SELECT ID FROM Deux")), (QStringList{"1", "2"}));
    EXPECT_EQ(transferDb.TableDefs().Count(), 6) << "the five system tables and Deux";
}

TEST_F(SelectInto, AFailureLeavesNoTableBehind) {
    const struct {
        QString sql;
        int number;
    } cases[] = {
        // the fourth record fails the conversion, after three were copied
        {into(QStringLiteral("SELECT ID, CLng(Mid(Nom, 2)) AS N FROM Clients WHERE ID > 0"), QStringLiteral("Mauvais")), 3464},
        {QStringLiteral("SELECT ID, CLng(Mid(Nom, 2)) AS N INTO Mauvais FROM Clients WHERE ID > 0"), 3464},
        // a name that no field may take
        {into(QStringLiteral("SELECT Nom, Ville AS [Ville.Nom] FROM Clients"), QStringLiteral("Mauvais")), 3125},
        {into(QStringLiteral("SELECT Nom, Ville FROM Inconnue"), QStringLiteral("Mauvais")), 3078},
        {QStringLiteral("SELECT Nom INTO Table Temp FROM Clients"), -1},
        {QStringLiteral("SELECT Nom INTO Mauvais IN '%1' FROM Clients").arg(path(QStringLiteral("Absente.mdb"))), 3024},
        {QStringLiteral("SELECT Nom INTO MSysTables FROM Clients"), 3010},
    };
    db.Execute(QStringLiteral("UPDATE Clients SET Nom = 'x' & ID WHERE ID < 4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const int number = errorOf([&] { db.Execute(c.sql); });
        if (c.number < 0) EXPECT_NE(number, 0);
        else EXPECT_EQ(number, c.number);
        EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Mauvais")));
        EXPECT_FALSE(transferDb.TableDefs().Contains(QStringLiteral("Mauvais")));
    }
    EXPECT_EQ(transferDb.TableDefs().Count(), 5);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Absente.mdb"))));
}

}  // namespace

// --- SELECT ... INTO made from a SELECT by the dialect ---------------------------------------------

namespace {

// The INTO clause goes before the outer FROM as the dialect reads the text; "@" in an expected
// text stands for "INTO [TableTemp] IN '<transfer database>' ".
TEST_F(SelectInto, TheDialectPlacesTheIntoClauseBeforeTheOuterFrom) {
    const QString clause = QStringLiteral("INTO [TableTemp] IN '") + transfer + QStringLiteral("' ");
    // The duplicates query of the query builder, on Nom and Ville.
    const char* duplicates =
        "SELECT * FROM [Clients] WHERE [Nom] IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville] HAVING COUNT(*) > 1 "
        "AND [Ville] = [Clients].[Ville]) ORDER BY [Nom], [Ville];";
    const struct {
        const char* select;
        const char* expected;
    } cases[] = {
        {"SELECT [Nom], [Ville] FROM Clients", "SELECT [Nom], [Ville] @FROM Clients"},
        {duplicates,
         "SELECT * @FROM [Clients] WHERE [Nom] IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville] HAVING COUNT(*) > 1 "
         "AND [Ville] = [Clients].[Ville]) ORDER BY [Nom], [Ville];"},
        {"SELECT [Nom] AS [Nom FROM x], ' FROM ' & Ville AS [ FROM ] FROM Clients WHERE Nom <> ' FROM '",
         "SELECT [Nom] AS [Nom FROM x], ' FROM ' & Ville AS [ FROM ] @FROM Clients WHERE Nom <> ' FROM '"},
        {"SELECT ID, (SELECT Count(*) FROM Commandes WHERE ClientID = Clients.ID) AS N FROM Clients",
         "SELECT ID, (SELECT Count(*) FROM Commandes WHERE ClientID = Clients.ID) AS N @FROM Clients"},
        {"SELECT q.Nom FROM (SELECT Nom FROM Clients) AS q", "SELECT q.Nom @FROM (SELECT Nom FROM Clients) AS q"},
        {"SELECT Nom,\nVille\nFROM Clients\nWHERE ID < 3", "SELECT Nom,\nVille\n@FROM Clients\nWHERE ID < 3"},
        {"SELECT Nom\tfrom\tClients", "SELECT Nom\t@from\tClients"},
        {"SELECT [Nom]FROM[Clients]", "SELECT [Nom] @FROM[Clients]"},
        {"SELECT Nom FROM Clients UNION SELECT Nom FROM tmp", "SELECT Nom @FROM Clients UNION SELECT Nom FROM tmp"},
        {"select distinct top 3 Ville from Clients order by Ville", "select distinct top 3 Ville @from Clients order by Ville"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(dialect::selectInto(QString::fromUtf8(c.select), QStringLiteral("TableTemp"), transfer),
                  QString::fromUtf8(c.expected).replace(QLatin1Char('@'), clause));
    }
    // Names and paths stay one name and one text, whatever they hold.
    EXPECT_EQ(dialect::selectInto(QStringLiteral("SELECT Nom FROM Clients"), QStringLiteral("Table ] FROM x; --"), QStringLiteral("/a/L'export.mdb")),
              "SELECT Nom INTO [Table ]] FROM x; --] IN '/a/L''export.mdb' FROM Clients");
    EXPECT_EQ(dialect::selectInto(QStringLiteral("SELECT Nom FROM Clients"), QStringLiteral("Table Temp"), QStringLiteral("x' FROM y")),
              "SELECT Nom INTO [Table Temp] IN 'x'' FROM y' FROM Clients");

    // What is not one SELECT with an outer FROM and no INTO, as Execute would judge it.
    const struct {
        const char* select;
        const char* table;
        int number;
    } refused[] = {
        {"SELECT 1 + 1", "T", 3129},
        {"SELECT 1 UNION SELECT Nom FROM Clients", "T", 3129},
        {"SELECT * INTO Copie FROM Clients", "T", 3129},
        {"UPDATE Clients SET Nom = 'x'", "T", 3129},
        {"SELECT Nom FROM", "T", 3131},
        {"SELECT * FROM Clients; DELETE FROM Clients", "T", 3142},
        {"SELECT Nom FROM Clients", "", 3125},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.select);
        EXPECT_EQ(errorOf([&] { dialect::selectInto(QString::fromUtf8(r.select), QString::fromUtf8(r.table), transfer); }), r.number);
    }

    // Run: the table made in the transfer database, under its name as given.
    db.Execute(dialect::selectInto(QString::fromUtf8(duplicates), QStringLiteral("TableTemp"), transfer));
    EXPECT_EQ(db.RecordsAffected(), 2);
    EXPECT_EQ(column(transferDb, QStringLiteral("SELECT ID FROM TableTemp ORDER BY ID")), (QStringList{"1", "2"}));
    db.Execute(dialect::selectInto(QStringLiteral("SELECT [Nom], [Ville]\nFROM Clients\nWHERE Ville = 'Lyon'"), QStringLiteral("Table Temp"), transfer));
    EXPECT_EQ(column(transferDb, QStringLiteral("SELECT Nom FROM [Table Temp] ORDER BY Nom")), (QStringList{"DUPONT", "Durand"}));
    const QString quoted = path(QStringLiteral("L'export.mdb"));
    ws().CreateDatabase(quoted, dbLangGeneral, dbVersion40).Close();
    db.Execute(dialect::selectInto(QStringLiteral("SELECT ID FROM Clients WHERE ID < 4"), QStringLiteral("Ids"), quoted));
    EXPECT_EQ(db.RecordsAffected(), 3);
    Database other = ws().OpenDatabase(quoted);
    EXPECT_EQ(column(other, QStringLiteral("SELECT ID FROM Ids ORDER BY ID")), (QStringList{"1", "2", "3"}));
    other.Close();
    // A name that no table may take is refused as a name; nothing is made.
    EXPECT_EQ(errorOf([&] { db.Execute(dialect::selectInto(QStringLiteral("SELECT Nom FROM Clients"), QStringLiteral("T]x"), transfer)); }), 3125);
    EXPECT_EQ(transferDb.TableDefs().Count(), 7) << "the five system tables, TableTemp and Table Temp";
}

// Copied records meet the rules of their new fields: a text made by an expression longer than a
// text field takes, a number past the range of its type, are refused.
TEST_F(SelectInto, ExpressionsThatBreakTheNewFieldsRulesAreRefused) {
    const QString longText = QStringLiteral("SELECT ID, Space(300) & 'x' AS Long FROM Clients WHERE ID = 3");
    EXPECT_EQ(errorOf([&] { db.Execute(dialect::selectInto(longText, QStringLiteral("Mauvais"), transfer)); }), 3163);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("SELECT ID, Space(300) & 'x' AS Long INTO Mauvais FROM Clients")); }), 3163);
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Mauvais")));
    EXPECT_FALSE(transferDb.TableDefs().Contains(QStringLiteral("Mauvais")));
    // Fields copied as they are, and expressions that fit, go in with their values.
    db.Execute(dialect::selectInto(QStringLiteral("SELECT ID, Nom, Left(Nom, 3) & '.' AS Court FROM Clients WHERE ID < 4"), QStringLiteral("Bon"),
                                   transfer));
    EXPECT_EQ(rowsOf(transferDb.OpenRecordset(QStringLiteral("SELECT * FROM Bon ORDER BY ID"))),
              (QStringList{"1|Dupont|Dup.", "2|dupont|dup.", "3|Durand|Dur."}));
}

}  // namespace
