// Linked tables: definitions taken from another database of ours, listed without reaching the
// source, used through it, deleted as links only.
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

class Linked : public TempFolder {
protected:
    void SetUp() override {
        transferPath = path(QStringLiteral("Base Temporaire.mdb"));
        transfer = ws().CreateDatabase(transferPath, dbLangGeneral, dbVersion40);
        TableDef t = transfer.CreateTableDef(QStringLiteral("TableTemp"));
        addField(t, QStringLiteral("Nom"), dbText, 20);
        addField(t, QStringLiteral("Montant"), dbCurrency);
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+Nom"), true, true);
        transfer.TableDefs().Append(t);
        exec(transfer, QStringLiteral("INSERT INTO TableTemp VALUES ('Dupont', 10000), ('Martin', 25000)"));
        mainPath = makeDatabase();
    }
    // Links a table of the transfer database into db, as the table list's attach does.
    void link(Database& db, const QString& name, const QString& connect, const QString& source) {
        TableDef t = db.CreateTableDef(name);
        t.setConnect(connect);
        t.setSourceTableName(source);
        db.TableDefs().Append(t);
    }
    QString connect() const { return QStringLiteral(";DATABASE=") + transferPath; }

    QString transferPath, mainPath;
    Database transfer;  // kept open shared, as the program keeps its transfer database
};

TEST_F(Linked, DefinitionComesFromTheSource) {
    Database db = ws().OpenDatabase(mainPath, true);
    link(db, QStringLiteral("TableTemp"), connect(), QStringLiteral("tabletemp"));
    TableDef t = db.TableDefs()[QStringLiteral("TableTemp")];
    EXPECT_NE(t.Attributes(), 0);
    EXPECT_FALSE(t.Updatable());
    EXPECT_EQ(t.Connect(), connect());
    EXPECT_EQ(t.SourceTableName(), QStringLiteral("tabletemp"));
    ASSERT_EQ(t.Fields().Count(), 2);
    EXPECT_EQ(t.Fields()[1].Name(), QStringLiteral("Montant"));
    EXPECT_EQ(t.Fields()[1].Type(), int(dbCurrency));
    ASSERT_EQ(t.Indexes().Count(), 1);
    EXPECT_TRUE(t.Indexes()[0].Primary());
    // Its structure is the source's business.
    EXPECT_EQ(errorOf([&] { t.Fields().Append(t.CreateField(QStringLiteral("X"), dbLong)); }), 3057);
    EXPECT_EQ(errorOf([&] { t.Indexes().Delete(QStringLiteral("PrimaryKey")); }), 3057);

    // SQL reaches its records through the attached source, which is then in use.
    const auto where = db.impl()->locateTable(QStringLiteral("tabletemp"));
    ASSERT_TRUE(where.has_value());
    EXPECT_NE(where->schema, QStringLiteral("main"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT sum(Montant) FROM \"%1\".\"%2\"").arg(where->schema, where->sqliteName)).toLongLong(), 35000);
    EXPECT_EQ(openInOtherProcess(transferPath, true), 3045);

    // Deleting the link leaves the source's table alone.
    db.TableDefs().Delete(QStringLiteral("TableTemp"));
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("TableTemp")));
    EXPECT_EQ(count(transfer, QStringLiteral("TableTemp")), 2);
    db.Close();
    EXPECT_EQ(transfer.TableDefs()[QStringLiteral("TableTemp")].Fields().Count(), 2);
}

TEST_F(Linked, UnreachableSourceFailsWhenUsedNotWhenListed) {
    {
        Database db = ws().OpenDatabase(mainPath, true);
        link(db, QStringLiteral("Lien"), connect(), QStringLiteral("TableTemp"));
        db.Close();
    }
    transfer.Close();
    ASSERT_TRUE(QFile::rename(transferPath, path(QStringLiteral("Ailleurs.mdb"))));
    Database db = ws().OpenDatabase(mainPath, true);
    QStringList names;
    for (const TableDef& t : db.TableDefs()) names << t.Name();
    EXPECT_TRUE(names.contains(QStringLiteral("Lien")));
    TableDef lien = db.TableDefs()[QStringLiteral("Lien")];
    EXPECT_NE(lien.Attributes(), 0);
    EXPECT_EQ(errorOf([&] { lien.Fields().Count(); }), 3024);
    EXPECT_EQ(errorOf([&] { lien.Indexes().Count(); }), 3024);
    EXPECT_EQ(errorOf([&] { db.impl()->locateTable(QStringLiteral("Lien")); }), 3024);
    // The source back in place: the link works again.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Ailleurs.mdb")), transferPath));
    EXPECT_EQ(lien.Fields().Count(), 2);
    db.TableDefs().Delete(QStringLiteral("Lien"));
    db.Close();
}

TEST_F(Linked, SourceHeldExclusivelyElsewhere) {
    Database db = ws().OpenDatabase(mainPath, true);
    link(db, QStringLiteral("Lien"), connect(), QStringLiteral("TableTemp"));
    db.Close();
    transfer.Close();
    Holder other(transferPath, true);
    ASSERT_TRUE(other.ready());
    db = ws().OpenDatabase(mainPath, true);
    EXPECT_EQ(errorOf([&] { db.TableDefs()[QStringLiteral("Lien")].Fields().Count(); }), 3045);
    db.Close();
}

TEST_F(Linked, AppendRefusesWhatCannotBeLinked) {
    Database db = ws().OpenDatabase(mainPath, true);
    const QByteArray before = fileHash(mainPath);
    struct Case {
        const char* name;
        QString connect;
        const char* source;
        int number;
    };
    const Case cases[] = {
        {"Lien", QStringLiteral(";DATABASE=") + path(QStringLiteral("Absente.mdb")), "TableTemp", 3024},
        {"Lien", QStringLiteral(";DATABASE=") + path(QStringLiteral("absent/X.mdb")), "TableTemp", 3044},
        {"Lien", connect(), "Inconnue", 3011},
        {"Lien", connect(), "", 3011},
        {"Lien", QStringLiteral("ODBC;DSN=Base"), "TableTemp", 3170},
        {"Lien", QStringLiteral(";PWD=x"), "TableTemp", 3170},
        {"Clients", connect(), "TableTemp", 3010},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { link(db, QString::fromUtf8(c.name), c.connect, QString::fromUtf8(c.source)); }), c.number)
            << c.connect.toStdString() << " " << c.source;
    }
    db.Close();
    EXPECT_EQ(fileHash(mainPath), before);
}

}  // namespace
