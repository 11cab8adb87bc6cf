// The rules a written record must meet, whatever writes it, and the general sort order of texts
// in comparisons, sorts and unique indexes.
#include "EngineTestSupport.h"

#include "engine/Collation.h"

#include <sqlite3.h>

using namespace enginetest;

namespace {

class Constraints : public TempFolder {
protected:
    void SetUp() override {
        db = ws().CreateDatabase(path(QStringLiteral("Base.mdb")), dbLangGeneral, dbVersion40);
        TableDef t = db.CreateTableDef(QStringLiteral("Fiches"));
        Field id = t.CreateField(QStringLiteral("N°"), dbLong);
        id.setAttributes(dbAutoIncrField);
        t.Fields().Append(id);
        Field code = t.CreateField(QStringLiteral("Code"), dbText, 5);
        code.setRequired(true);
        t.Fields().Append(code);
        addField(t, QStringLiteral("Nom"), dbText, 10);
        Field memo = t.CreateField(QStringLiteral("Notes"), dbMemo);
        memo.setAllowZeroLength(true);
        t.Fields().Append(memo);
        addField(t, QStringLiteral("Octet"), dbByte);
        addField(t, QStringLiteral("Entier"), dbInteger);
        addField(t, QStringLiteral("Long"), dbLong);
        addField(t, QStringLiteral("Prix"), dbCurrency);
        addField(t, QStringLiteral("Le"), dbDate);
        addField(t, QStringLiteral("Oui"), dbBoolean);
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+Code"), true, false);  // unique as a key
        addIndex(t, QStringLiteral("Noms"), QStringLiteral("+Nom"), false, true);
        db.TableDefs().Append(t);
    }
    void TearDown() override { db.Close(); }
    int insert(const QString& columns, const QString& values) {
        return errorOf([&] { exec(db, QStringLiteral("INSERT INTO Fiches (%1) VALUES (%2)").arg(columns, values)); });
    }
    Database db;
};

TEST_F(Constraints, WritesBreakingARuleAreRefusedWithTheirNumber) {
    struct Case {
        const char* columns;
        const char* values;
        int number;
    };
    const Case cases[] = {
        {"Code, Nom", "'A1', 'Dupont'", 0},
        {"Code, Nom", "'ABCDE', 'éééééééééé'", 0},  // sizes count characters, not bytes
        {"Nom", "'Sans code'", 3058},                // primary key field Null
        {"Code, Nom", "'', 'Vide'", 3315},           // zero-length text where it is not allowed
        {"Code, Nom, Notes", "'A2', 'Memo', ''", 0},  // allowed in this memo
        {"Code, Nom", "'ABCDEF', 'Long'", 3163},
        {"Code, Nom", "'A3', 'onzecaractè'", 3163},
        {"Code, Octet", "'A4', 256", 3349},
        {"Code, Octet", "'A4', -1", 3349},
        {"Code, Entier", "'A4', 32768", 3349},
        {"Code, Long", "'A4', 2147483648", 3349},
        {"Code, Long", "'A4', 'douze'", 3464},
        {"Code, Long", "'A4', 12.5", 3464},
        {"Code, Prix", "'A4', 'cher'", 3464},
        {"Code, Le", "'A4', 'hier'", 3464},
        {"Code, Le", "'A4', 3000000", 3349},
        {"Code, Oui", "'A4', 'vrai'", 3464},
        {"Code, Long, Le, Oui, Prix", "'A4', '12', 36526.5, -1, 125000", 0},  // numbers given as text convert
        {"Code", "'a1'", 3022},                       // the key compares without regard to case
        {"Code, Nom", "'A5', 'DUPONT'", 3022},       // the unique index too
        {"Code, Nom", "'A6', 'Düpont'", 0},          // but accents count
    };
    for (const auto& c : cases) EXPECT_EQ(insert(QString::fromUtf8(c.columns), QString::fromUtf8(c.values)), c.number) << c.columns << " = " << c.values;
    EXPECT_EQ(count(db, QStringLiteral("Fiches")), 5);
    // Updates meet the same rules, and Required holds even without a key.
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("UPDATE Fiches SET Code = NULL WHERE Code = 'A1'")); }), 3058);
    db.TableDefs()[QStringLiteral("Fiches")].Indexes().Delete(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("UPDATE Fiches SET Code = NULL WHERE Code = 'A1'")); }), 3314);
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("UPDATE Fiches SET Nom = 'trop long pour dix'")); }), 3163);
}

TEST_F(Constraints, OneBadRecordUndoesTheWholeStatement) {
    EXPECT_EQ(insert(QStringLiteral("Code, Nom"), QStringLiteral("'B1', 'Un'), ('B2', 'Deux'), ('B3', ''")), 3315);
    EXPECT_EQ(count(db, QStringLiteral("Fiches")), 0);
    EXPECT_EQ(insert(QStringLiteral("Code, Nom"), QStringLiteral("'B1', 'Un'), ('B2', 'Deux'")), 0);
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("UPDATE Fiches SET Nom = 'un' WHERE Code = 'B2'")); }), 3022);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(Nom) FROM (SELECT Nom FROM Fiches ORDER BY Code)")).toString(), QStringLiteral("Un,Deux"));
}

TEST_F(Constraints, CounterNumbersNewRecordsWithoutReuse) {
    EXPECT_EQ(insert(QStringLiteral("Code"), QStringLiteral("'C1'), ('C2'), ('C3'")), 0);
    exec(db, QStringLiteral("DELETE FROM Fiches WHERE Code = 'C3'"));
    EXPECT_EQ(insert(QStringLiteral("Code"), QStringLiteral("'C4'")), 0);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(\"N°\") FROM Fiches")).toString(), QStringLiteral("1,2,4"));
    // A counter added to a table with records numbers them.
    TableDef t = db.CreateTableDef(QStringLiteral("Sans"));
    addField(t, QStringLiteral("X"), dbText, 5);
    db.TableDefs().Append(t);
    exec(db, QStringLiteral("INSERT INTO Sans (X) VALUES ('a'), ('b')"));
    Field n = t.CreateField(QStringLiteral("N"), dbLong);
    n.setAttributes(dbAutoIncrField);
    t.Fields().Append(n);
    exec(db, QStringLiteral("INSERT INTO Sans (X) VALUES ('c')"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(X || N) FROM Sans")).toString(), QStringLiteral("a1,b2,c3"));
    // The counter survives a rebuild of its table (a field added with a default).
    exec(db, QStringLiteral("DELETE FROM Sans WHERE X = 'c'"));
    addField(t, QStringLiteral("Y"), dbLong, 0, QStringLiteral("7"));
    exec(db, QStringLiteral("INSERT INTO Sans (X) VALUES ('d')"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(X || N || ifnull(Y, '-')) FROM Sans")).toString(),
              QStringLiteral("a1-,b2-,d47"));
}

TEST_F(Constraints, TextsSortAndCompareInTheGeneralOrder) {
    const QStringList names = {QStringLiteral("fa"), QStringLiteral("Éb"), QStringLiteral("ea"), QStringLiteral("Ea2"), QStringLiteral("éa"),
                               QStringLiteral("EB"), QStringLiteral("f")};
    int n = 0;
    for (const QString& name : names)
        ASSERT_EQ(insert(QStringLiteral("Code, Nom"), QStringLiteral("'K%1', '%2'").arg(n++).arg(name)), 0) << name.toStdString();
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(Nom, ' ') FROM (SELECT Nom FROM Fiches ORDER BY Nom)")).toString(),
              QStringLiteral("ea éa Ea2 EB Éb f fa"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM Fiches WHERE Nom = 'EA'")).toLongLong(), 1);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM Fiches WHERE Nom > 'e' AND Nom < 'f'")).toLongLong(), 5);
}

// The rules hold for every writer that goes through the engine: Execute, record sets, another
// connection to the file; the file itself keeps no check, so that another program reads and
// writes it with SQLite alone.
TEST_F(Constraints, RulesHoldForEveryWriterOfTheEngine) {
    Database other = ws().OpenDatabase(path(QStringLiteral("Base.mdb")), false);
    EXPECT_EQ(errorOf([&] { other.Execute(QStringLiteral("INSERT INTO Fiches (Code, Nom) VALUES ('Z', '')")); }), 3315);
    Recordset rs = other.OpenRecordset(QStringLiteral("SELECT Code, Nom FROM Fiches"));
    rs.AddNew();
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Sans code"));
    EXPECT_EQ(errorOf([&] { rs.Update(); }), 3058);
    rs.CancelUpdate();
    rs.Close();
    // A rule changed by one connection holds at once for the other.
    db.TableDefs()[QStringLiteral("Fiches")].Fields()[QStringLiteral("Nom")].setRequired(true);
    EXPECT_EQ(errorOf([&] { other.Execute(QStringLiteral("INSERT INTO Fiches (Code) VALUES ('Y')")); }), 3314);
    EXPECT_EQ(count(other, QStringLiteral("Fiches")), 0);
    other.Close();
    db.Close();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("Base.mdb"))).constData(), &raw), SQLITE_OK);
    engine::registerCollation(raw);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 0);
    sqlite3_finalize(s);
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO Fiches (Code, Nom) VALUES ('W', 'Autre programme')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    db = ws().OpenDatabase(path(QStringLiteral("Base.mdb")), true);
    EXPECT_EQ(count(db, QStringLiteral("Fiches")), 1);
}

// A table of 255 required texts: the checks of every field fit, and each one holds.
TEST_F(Constraints, ATableOf255RequiredTexts) {
    TableDef t = db.CreateTableDef(QStringLiteral("Large"));
    for (int n = 1; n <= 255; ++n) {
        Field f = t.CreateField(QStringLiteral("Champ%1").arg(n), dbText, 20);
        f.setRequired(true);
        t.Fields().Append(f);
    }
    db.TableDefs().Append(t);
    QStringList names, values;
    for (int n = 1; n <= 255; ++n) {
        names << QStringLiteral("Champ%1").arg(n);
        values << QStringLiteral("'v%1'").arg(n);
    }
    const auto insertWith = [&](int at, const QString& value) {
        QStringList v = values;
        v[at - 1] = value;
        return errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Large (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                        v.join(QLatin1Char(',')) + QLatin1Char(')')); });
    };
    EXPECT_EQ(insertWith(1, QStringLiteral("'ok'")), 0);
    for (const int at : {1, 128, 255}) {
        EXPECT_EQ(insertWith(at, QStringLiteral("NULL")), 3314) << at;
        EXPECT_EQ(insertWith(at, QStringLiteral("''")), 3315) << at;
        EXPECT_EQ(insertWith(at, QStringLiteral("'vingt et un caractères'")), 3163) << at;
    }
    try {
        insertWith(200, QStringLiteral("NULL"));
        db.Execute(QStringLiteral("UPDATE Large SET Champ200 = NULL"));
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.description(), errorText(Err::FieldRequired, {QStringLiteral("Champ200")}));
    }
    EXPECT_EQ(count(db, QStringLiteral("Large")), 1);
}

// A file written by an earlier version keeps its checks in triggers: they hold until the table's
// first structure change, which leaves the rules to the engine.
TEST_F(Constraints, ChecksKeptInTheFileByEarlierVersions) {
    const qint64 id = db.impl()->findTable(QStringLiteral("Fiches"))->header.id;
    exec(db, QStringLiteral("CREATE TRIGGER \"MSysChk~%1~i\" BEFORE INSERT ON Fiches WHEN NEW.Nom IS NULL "
                            "BEGIN SELECT RAISE(ABORT, 'ORV:3314:Nom'); END").arg(id));
    db.Close();
    db = ws().OpenDatabase(path(QStringLiteral("Base.mdb")), false);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Fiches (Code) VALUES ('A')")); }), 3314);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Fiches (Code, Nom) VALUES ('', 'x')")); }), 3315);
    db.TableDefs()[QStringLiteral("Fiches")].Fields()[QStringLiteral("Nom")].setAllowZeroLength(true);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'")).toInt(), 0);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Fiches (Code) VALUES ('A')")); }), 0);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Fiches (Code, Nom) VALUES ('', 'x')")); }), 3315);
}

}  // namespace
