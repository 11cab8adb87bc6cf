// Tables, fields and indexes: creation, enumeration, deletion, refusals with the engine's numbers,
// and all-or-nothing changes (a refused operation leaves the file as it was).
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

class Structure : public TempFolder {};

TEST_F(Structure, NewTableKeepsItsDefinitionAcrossReopening) {
    const QString p = path(QStringLiteral("Base.mdb"));
    {
        Database db = ws().CreateDatabase(p, dbLangGeneral, dbVersion40);
        TableDef t = db.CreateTableDef(QStringLiteral("Commandes"));
        Field code = t.CreateField(QStringLiteral("Code"), dbLong);
        code.setAttributes(dbAutoIncrField);
        t.Fields().Append(code);
        addField(t, QStringLiteral("Libellé"), dbText, 20, QStringLiteral("\" \""));
        Field montant = addField(t, QStringLiteral("Montant"), dbCurrency, 0, QStringLiteral("0"));
        addField(t, QStringLiteral("Echéance"), dbDate, 0, QStringLiteral("#01/01/2000#"));
        Field memo = t.CreateField(QStringLiteral("Notes"), dbMemo);
        memo.setAllowZeroLength(true);
        t.Fields().Append(memo);
        addField(t, QStringLiteral("Livrée"), dbBoolean, 0, QStringLiteral("False"));
        // Indexes are accepted before the table is appended, in the order fields were given.
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("Code"), true, false);
        addIndex(t, QStringLiteral("Echéances"), QStringLiteral("-[Echéance];+Libellé"), false, false);
        EXPECT_EQ(t.Fields().Count(), 6);
        EXPECT_EQ(montant.Size(), 8);
        db.TableDefs().Append(t);
        // The handles given before the append now stand for the stored objects.
        EXPECT_EQ(db.TableDefs()[QStringLiteral("commandes")].Fields()[QStringLiteral("montant")].impl(), montant.impl());
        EXPECT_EQ(errorOf([&] { montant.setSize(4); }), 3219);
        db.Close();
    }
    Database db = ws().OpenDatabase(p, true);
    TableDef t = db.TableDefs()[QStringLiteral("COMMANDES")];
    EXPECT_EQ(t.Name(), QStringLiteral("Commandes"));
    EXPECT_EQ(t.Attributes(), 0);
    EXPECT_TRUE(t.Updatable());
    struct Expected {
        const char* name;
        int type, size, attributes;
        const char* defaultValue;
        bool allowZeroLength;
    };
    const Expected fields[] = {
        {"Code", dbLong, 4, dbFixedField | dbAutoIncrField, "", false},
        {"Libellé", dbText, 20, dbVariableField, "\" \"", false},
        {"Montant", dbCurrency, 8, dbFixedField, "0", false},
        {"Echéance", dbDate, 8, dbFixedField, "#01/01/2000#", false},
        {"Notes", dbMemo, 0, dbVariableField, "", true},
        {"Livrée", dbBoolean, 1, dbFixedField, "False", false},
    };
    ASSERT_EQ(t.Fields().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const Field f = t.Fields()[i];
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(f.Name(), QString::fromUtf8(fields[i].name));
        EXPECT_EQ(f.Type(), fields[i].type);
        EXPECT_EQ(f.Size(), fields[i].size);
        EXPECT_EQ(f.Attributes(), fields[i].attributes);
        EXPECT_EQ(f.DefaultValue(), QString::fromUtf8(fields[i].defaultValue));
        EXPECT_EQ(f.AllowZeroLength(), fields[i].allowZeroLength);
        EXPECT_FALSE(f.Required());
        EXPECT_EQ(f.OrdinalPosition(), i);
    }
    ASSERT_EQ(t.Indexes().Count(), 2);
    const Index pk = t.Indexes()[0];
    EXPECT_EQ(pk.Name(), QStringLiteral("PrimaryKey"));
    EXPECT_EQ(pk.Fields(), QStringLiteral("+Code"));
    EXPECT_TRUE(pk.Primary());
    EXPECT_FALSE(pk.Unique());  // as it was given; a primary key refuses duplicates all the same
    const Index due = t.Indexes()[QStringLiteral("ECHÉANCES")];
    EXPECT_EQ(due.Fields(), QStringLiteral("-Echéance;+Libellé"));
    EXPECT_FALSE(due.Primary());
    EXPECT_FALSE(due.Unique());
    EXPECT_EQ(errorOf([&] { t.Indexes()[QStringLiteral("Absent")]; }), 3265);
    EXPECT_EQ(errorOf([&] { t.Fields()[6]; }), 3265);
    EXPECT_EQ(errorOf([&] { t.Fields()[-1]; }), 3265);
}

TEST_F(Structure, TablesAreListedInOneStableOrderWithTheSystemTables) {
    Database db = ws().CreateDatabase(path(QStringLiteral("Base.mdb")), dbLangGeneral, dbVersion40);
    for (const char* name : {"Zones", "clients", "Écoles", "Articles", "msysTemp"}) {
        TableDef t = db.CreateTableDef(QString::fromUtf8(name));
        addField(t, QStringLiteral("A"), dbLong);
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+A"), true, true);  // index names are per table
        db.TableDefs().Append(t);
    }
    QStringList names;
    int system = 0;
    for (const TableDef& t : db.TableDefs()) {
        names << t.Name();
        if (t.Attributes() != 0) ++system;
    }
    QStringList users;
    for (const QString& n : names)
        if (!db.TableDefs()[n].Attributes()) users << n;
    EXPECT_EQ(users, (QStringList{QStringLiteral("Articles"), QStringLiteral("clients"), QStringLiteral("Écoles"), QStringLiteral("msysTemp"),
                                  QStringLiteral("Zones")}));
    EXPECT_EQ(system, names.size() - 5);
    EXPECT_GT(system, 0);
    // System tables sit among user tables in the same order.
    EXPECT_LT(names.indexOf(QStringLiteral("Écoles")), names.indexOf(QStringLiteral("MSysColumns")));
    EXPECT_LT(names.indexOf(QStringLiteral("MSysColumns")), names.indexOf(QStringLiteral("Zones")));
    EXPECT_EQ(db.TableDefs()[names.indexOf(QStringLiteral("clients"))].Name(), QStringLiteral("clients"));
    EXPECT_EQ(errorOf([&] { db.TableDefs()[QStringLiteral("Absente")]; }), 3265);
}

TEST_F(Structure, DeletingTablesAndIndexes) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom, Ville) VALUES (1, 'Dupont', 'Paris'), (2, 'Martin', 'Lyon')"));
    TableDef clients = db.TableDefs()[QStringLiteral("Clients")];
    addIndex(clients, QStringLiteral("Noms"), QStringLiteral("+Nom"), false, true);
    ASSERT_EQ(clients.Indexes().Count(), 2);
    const QVariant rootBefore = db.impl()->conn().scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Clients'"));

    // The repair's way: every primary and unique index deleted by name.
    QStringList keys;
    for (const Index& i : clients.Indexes())
        if (i.Primary() || i.Unique()) keys << i.Name();
    for (const QString& k : keys) clients.Indexes().Delete(k);
    EXPECT_EQ(clients.Indexes().Count(), 0);
    EXPECT_EQ(errorOf([&] { clients.Indexes().Delete(QStringLiteral("PrimaryKey")); }), 3265);
    // The table was not rebuilt and nothing of the key stays: Null and repeated keys pass now.
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Clients'")), rootBefore);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (NULL, 'Sans clé'), (1, 'Dupont')"));
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 4);

    const int before = db.TableDefs().Count();
    db.TableDefs().Delete(QStringLiteral("clients"));
    EXPECT_EQ(db.TableDefs().Count(), before - 1);
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Clients")));
    EXPECT_EQ(errorOf([&] { clients.Fields().Count(); }), 3420);
    EXPECT_EQ(errorOf([&] { db.TableDefs().Delete(QStringLiteral("Clients")); }), 3265);
    EXPECT_EQ(errorOf([&] { db.TableDefs().Delete(QStringLiteral("MSysTables")); }), 3219);
    // The name is free again.
    TableDef again = db.CreateTableDef(QStringLiteral("Clients"));
    addField(again, QStringLiteral("Code"), dbText, 5);
    db.TableDefs().Append(again);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Clients")].Fields().Count(), 1);
    db.Close();
}

// Each refused operation raises its number and leaves the file exactly as it was.
TEST_F(Structure, RefusedOperationsChangeNothing) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom, Ville) VALUES (1, 'Dupont', 'Paris'), (2, 'DUPONT', NULL)"));
        db.Close();
    }
    using Op = std::function<void(Database&)>;
    auto table = [](Database& db) { return db.TableDefs()[QStringLiteral("Clients")]; };
    auto newTable = [](Database& db, const QString& name) {
        TableDef t = db.CreateTableDef(name);
        addField(t, QStringLiteral("A"), dbLong);
        db.TableDefs().Append(t);
    };
    auto newField = [&](Database& db, const QString& name, int type, int size = 0) {
        TableDef t = table(db);
        t.Fields().Append(t.CreateField(name, type, size));
    };
    auto newIndex = [&](Database& db, const QString& name, const QString& fields, bool primary, bool unique) {
        TableDef t = table(db);
        addIndex(t, name, fields, primary, unique);
    };
    struct Case {
        const char* what;
        Op op;
        int number;
    };
    const Case cases[] = {
        {"table name taken", [&](Database& db) { newTable(db, QStringLiteral("CLIENTS")); }, 3010},
        {"system table name", [&](Database& db) { newTable(db, QStringLiteral("MSysTables")); }, 3010},
        {"empty table name", [&](Database& db) { newTable(db, QString()); }, 3125},
        {"leading blank", [&](Database& db) { newTable(db, QStringLiteral(" Clients2")); }, 3125},
        {"65 characters", [&](Database& db) { newTable(db, QString(65, QLatin1Char('a'))); }, 3125},
        {"dot", [&](Database& db) { newTable(db, QStringLiteral("a.b")); }, 3125},
        {"exclamation", [&](Database& db) { newTable(db, QStringLiteral("a!b")); }, 3125},
        {"backquote", [&](Database& db) { newTable(db, QStringLiteral("a`b")); }, 3125},
        {"brackets", [&](Database& db) { newTable(db, QStringLiteral("a[b]")); }, 3125},
        {"control character", [&](Database& db) { newTable(db, QStringLiteral("a\tb")); }, 3125},
        {"NUL", [&](Database& db) { newTable(db, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")); }, 3125},
        {"DEL", [&](Database& db) { newTable(db, QStringLiteral("a\x7f" "b")); }, 3125},
        {"C1 control character", [&](Database& db) { newField(db, QStringLiteral("a") + QChar(0x81), dbLong); }, 3125},
        {"name of an engine index", [&](Database& db) { newTable(db, QStringLiteral("msysidx~99")); }, 3125},
        {"table without fields", [&](Database& db) { db.TableDefs().Append(db.CreateTableDef(QStringLiteral("Vide"))); }, 3264},
        {"field twice", [&](Database& db) { newField(db, QStringLiteral("nom"), dbText, 10); }, 3191},
        {"field name", [&](Database& db) { newField(db, QStringLiteral("Code]"), dbLong); }, 3125},
        {"field type 13", [&](Database& db) { newField(db, QStringLiteral("X"), 13); }, 3259},
        {"field type 99", [&](Database& db) { newField(db, QStringLiteral("X"), 99); }, 3259},
        {"text size 256", [&](Database& db) { newField(db, QStringLiteral("X"), dbText, 256); }, 3259},
        {"second counter",
         [&](Database& db) {
             TableDef t = db.CreateTableDef(QStringLiteral("Deux"));
             for (const char* n : {"A", "B"}) {
                 Field f = t.CreateField(QString::fromUtf8(n), dbLong);
                 f.setAttributes(dbAutoIncrField);
                 t.Fields().Append(f);
             }
         },
         3219},
        {"second primary key", [&](Database& db) { newIndex(db, QStringLiteral("PK2"), QStringLiteral("+Nom"), true, true); }, 3283},
        {"index name taken", [&](Database& db) { newIndex(db, QStringLiteral("primarykey"), QStringLiteral("+Nom"), false, false); }, 3284},
        {"index on unknown field", [&](Database& db) { newIndex(db, QStringLiteral("I"), QStringLiteral("+Nom;-Prénom"), false, false); }, 3265},
        {"index without fields", [&](Database& db) { newIndex(db, QStringLiteral("I"), QStringLiteral(";"), false, false); }, 3264},
        {"field twice in index", [&](Database& db) { newIndex(db, QStringLiteral("I"), QStringLiteral("+Nom;+Ville;+NOM"), false, false); }, 3191},
        {"unique index on duplicates", [&](Database& db) { newIndex(db, QStringLiteral("I"), QStringLiteral("+Nom"), false, true); }, 3022},
        {"primary key on Nulls", [&](Database& db) {
             table(db).Indexes().Delete(QStringLiteral("PrimaryKey"));
             newIndex(db, QStringLiteral("PK"), QStringLiteral("+Ville"), true, true);
         }, 3058},
        {"field in an index", [&](Database& db) { table(db).Fields().Delete(QStringLiteral("id")); }, 3280},
        {"unknown field", [&](Database& db) { table(db).Fields().Delete(QStringLiteral("Prénom")); }, 3265},
        {"required field over Nulls", [&](Database& db) { table(db).Fields()[QStringLiteral("Ville")].setRequired(true); }, 3314},
        {"zero-length texts refused where there is one",
         [&](Database& db) {
             Field nom = table(db).Fields()[QStringLiteral("Nom")];
             nom.setAllowZeroLength(true);
             exec(db, QStringLiteral("UPDATE Clients SET Nom = '' WHERE ID = 1"));
             nom.setAllowZeroLength(false);
         },
         3315},
        {"type of a stored field", [&](Database& db) { table(db).Fields()[QStringLiteral("Nom")].setType(dbMemo); }, 3219},
        {"system table field", [&](Database& db) { db.TableDefs()[QStringLiteral("MSysTables")].Fields().Append(Field(QStringLiteral("X"), dbLong)); }, 3219},
        {"rename to a taken name", [&](Database& db) {
             newTable(db, QStringLiteral("Autre"));
             table(db).setName(QStringLiteral("autre"));
         }, 3010},
    };
    const QByteArray before = fileHash(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database db = ws().OpenDatabase(p, true);
        // A refused step inside a case may follow steps that worked: run it in one transaction of
        // the test's own, so that only the refusal itself is looked at.
        int number = 0;
        try {
            detail::Transaction all(db.impl()->conn());
            number = errorOf([&] { c.op(db); });
        } catch (const EngineError& e) {
            number = -e.number();
        }
        EXPECT_EQ(number, c.number);
        db.TableDefs().Refresh();
        // The model still matches the file.
        TableDef t = db.TableDefs()[QStringLiteral("Clients")];
        EXPECT_EQ(t.Fields().Count(), 3);
        EXPECT_EQ(t.Indexes().Count(), 1);
        db.Close();
        EXPECT_EQ(fileHash(p), before);
    }
}

TEST_F(Structure, EachRefusalAloneLeavesTheFileUnchanged) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom, Ville) VALUES (1, 'Dupont', 'Paris'), (2, 'DUPONT', NULL)"));
        db.Close();
    }
    const QByteArray before = fileHash(p);
    const std::function<void(Database&)> ops[] = {
        [](Database& db) {
            TableDef t = db.TableDefs()[QStringLiteral("Clients")];
            addIndex(t, QStringLiteral("U"), QStringLiteral("+Nom"), false, true);
        },
        [](Database& db) { db.TableDefs()[QStringLiteral("Clients")].Fields()[QStringLiteral("Ville")].setRequired(true); },
        [](Database& db) {
            TableDef t = db.TableDefs()[QStringLiteral("Clients")];
            Field f = t.CreateField(QStringLiteral("Pays"), dbText, 20);
            f.setRequired(true);
            f.setDefaultValue(QStringLiteral("\"France\""));
            t.Fields().Append(f);
        },
        [](Database& db) {
            // A table whose index is refused is not created at all.
            TableDef t = db.CreateTableDef(QStringLiteral("Nouvelle"));
            addField(t, QStringLiteral("A"), dbLong);
            addIndex(t, QStringLiteral("PK"), QStringLiteral("+A"), true, true);
            t.Indexes()[0].setFields(QStringLiteral("+B"));
            db.TableDefs().Append(t);
        },
    };
    const int numbers[] = {3022, 3314, 3314, 3265};
    for (size_t i = 0; i < std::size(ops); ++i) {
        Database db = ws().OpenDatabase(p, true);
        EXPECT_EQ(errorOf([&] { ops[i](db); }), numbers[i]) << i;
        db.Close();
        EXPECT_EQ(fileHash(p), before) << i;
    }
}

TEST_F(Structure, ChangesMadeByAnotherConnectionAreSeen) {
    const QString p = makeDatabase();
    Database a = ws().OpenDatabase(p, false);
    Database b = ws().OpenDatabase(p, false);
    TableDef clientsOfA = a.TableDefs()[QStringLiteral("Clients")];
    Field nomOfA = clientsOfA.Fields()[QStringLiteral("Nom")];
    TableDef t = b.CreateTableDef(QStringLiteral("Nouvelle"));
    addField(t, QStringLiteral("X"), dbLong);
    b.TableDefs().Append(t);
    b.TableDefs()[QStringLiteral("Clients")].Fields()[QStringLiteral("Nom")].setName(QStringLiteral("NomClient"));
    EXPECT_TRUE(a.TableDefs().Contains(QStringLiteral("Nouvelle")));
    // A's objects follow: the field renamed by B keeps its new name when A changes its rules.
    nomOfA.setAllowZeroLength(true);
    EXPECT_EQ(nomOfA.Name(), QStringLiteral("NomClient"));
    EXPECT_TRUE(b.TableDefs()[QStringLiteral("Clients")].Fields()[QStringLiteral("NomClient")].AllowZeroLength());
    b.TableDefs().Delete(QStringLiteral("Clients"));
    EXPECT_EQ(errorOf([&] { clientsOfA.Fields().Append(Field(QStringLiteral("Y"), dbLong)); }), 3420);
    EXPECT_FALSE(a.TableDefs().Contains(QStringLiteral("Clients")));
    a.Close();
    b.Close();
}

TEST_F(Structure, NewTableTakesFieldsAndIndexesInMemory) {
    Database db = ws().CreateDatabase(path(QStringLiteral("Base.mdb")), dbLangGeneral, dbVersion40);
    TableDef t = db.CreateTableDef(QStringLiteral("Essai"));
    EXPECT_EQ(t.Fields().Count(), 0);
    EXPECT_TRUE(t.Updatable());
    addField(t, QStringLiteral("F1"), dbText, 10);
    addField(t, QStringLiteral("F2"), dbLong);
    EXPECT_EQ(errorOf([&] { addField(t, QStringLiteral("f1"), dbLong); }), 3191);
    EXPECT_EQ(errorOf([&] { addIndex(t, QStringLiteral("I"), QStringLiteral("+F1;+F3"), false, false); }), 3265);
    addIndex(t, QStringLiteral("I"), QStringLiteral("+F1;+F2"), false, false);
    EXPECT_EQ(t.Indexes()[0].Fields(), QStringLiteral("+F1;+F2"));
    EXPECT_EQ(errorOf([&] { t.Fields().Delete(QStringLiteral("F2")); }), 3280);
    t.Indexes().Delete(QStringLiteral("I"));
    t.Fields().Delete(QStringLiteral("F2"));
    EXPECT_EQ(t.Fields().Count(), 1);
    EXPECT_FALSE(db.TableDefs().Contains(QStringLiteral("Essai")));  // nothing written yet
    db.TableDefs().Append(t);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Essai")].Fields().Count(), 1);
    EXPECT_EQ(errorOf([&] { db.TableDefs().Append(t); }), 3219);
    db.Close();
}

TEST_F(Structure, FieldsAddedToATableWithRecords) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont'), (2, 'Martin')"));
    const auto rowids = [&] { return db.impl()->conn().scalar(QStringLiteral("SELECT group_concat(rowid || ':' || ID) FROM Clients")).toString(); };
    const QString idsBefore = rowids();
    TableDef t = db.TableDefs()[QStringLiteral("Clients")];
    struct Case {
        const char* name;
        int type;
        const char* defaultValue;
        QVariant expected;  // what a new record gets; existing records stay Null
    };
    const double today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    const Case cases[] = {
        {"Blanc", dbText, "\" \"", QStringLiteral(" ")},
        {"Apostrophes", dbText, "'l''été'", QStringLiteral("l'été")},
        {"Zéro", dbLong, "0", qint64(0)},
        {"Prix", dbCurrency, "12.5", qint64(125000)},
        {"Début", dbDate, "#01/02/2000#", 36527.0},
        {"Actif", dbBoolean, "True", qint64(-1)},
        {"Créé", dbDate, "Now()", today},
        {"Jour", dbDate, "Date()", today},
        {"Rien", dbLong, "", QVariant()},
        {"Inconnu", dbLong, "Abs(-2)", QVariant()},    // kept, not evaluated
        {"Décalé", dbLong, "\" \"", QVariant()},       // does not fit the type: kept, not evaluated
    };
    for (const auto& c : cases) {
        Field f = t.CreateField(QString::fromUtf8(c.name), c.type, c.type == dbText ? 20 : 0);
        if (*c.defaultValue) f.setDefaultValue(QString::fromUtf8(c.defaultValue));
        if (c.type == dbText) f.setAllowZeroLength(true);
        t.Fields().Append(f);
        EXPECT_EQ(t.Fields()[QString::fromUtf8(c.name)].DefaultValue(), QString::fromUtf8(c.defaultValue));
    }
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (3, 'Durand')"));
    EXPECT_EQ(rowids(), idsBefore + QStringLiteral(",3:3"));  // records and their row ids kept
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sel = QStringLiteral("SELECT \"%1\" FROM Clients WHERE ID = %2");
        EXPECT_TRUE(db.impl()->conn().scalar(sel.arg(QString::fromUtf8(c.name)).arg(1)).isNull());
        const QVariant v = db.impl()->conn().scalar(sel.arg(QString::fromUtf8(c.name)).arg(3));
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_EQ(std::floor(v.toDouble()), c.expected.toDouble());
        else
            EXPECT_EQ(v, c.expected);
    }
    // Deleting a field keeps the others and the records.
    t.Fields().Delete(QStringLiteral("Blanc"));
    EXPECT_FALSE(t.Fields().Contains(QStringLiteral("Blanc")));
    EXPECT_EQ(rowids(), idsBefore + QStringLiteral(",3:3"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT \"Prix\" FROM Clients WHERE ID = 3")), qint64(125000));
    // The last field cannot go.
    TableDef one = db.CreateTableDef(QStringLiteral("Seul"));
    addField(one, QStringLiteral("A"), dbLong);
    db.TableDefs().Append(one);
    EXPECT_EQ(errorOf([&] { one.Fields().Delete(QStringLiteral("A")); }), 3219);
    db.Close();
}

TEST_F(Structure, RenamingKeepsIndexesInStep) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')"));
    TableDef t = db.TableDefs()[QStringLiteral("Clients")];
    addIndex(t, QStringLiteral("Noms"), QStringLiteral("-Nom;+ID"), false, false);
    t.Fields()[QStringLiteral("Nom")].setName(QStringLiteral("NomClient"));
    EXPECT_EQ(t.Indexes()[QStringLiteral("Noms")].Fields(), QStringLiteral("-NomClient;+ID"));
    t.Fields()[QStringLiteral("ID")].setName(QStringLiteral("id"));  // a change of case only
    EXPECT_EQ(t.Indexes()[QStringLiteral("PrimaryKey")].Fields(), QStringLiteral("+id"));
    EXPECT_EQ(errorOf([&] { t.Fields()[QStringLiteral("id")].setName(QStringLiteral("Ville")); }), 3191);
    t.setName(QStringLiteral("Clientèle"));
    t.Indexes()[QStringLiteral("Noms")].setName(QStringLiteral("ParNom"));
    db.Close();
    db = ws().OpenDatabase(p, true);
    t = db.TableDefs()[QStringLiteral("Clientèle")];
    EXPECT_EQ(t.Indexes()[QStringLiteral("ParNom")].Fields(), QStringLiteral("-NomClient;+id"));
    EXPECT_EQ(count(db, QStringLiteral("Clientèle")), 1);
    EXPECT_EQ(errorOf([&] { exec(db, QStringLiteral("INSERT INTO \"Clientèle\" (id, NomClient) VALUES (NULL, 'x')")); }), 3058);
    db.Close();
}

// The structure of a table that another connection uses (a record set open on it, in another
// process or in this one) is not changed: 3211, the file as it was. Other tables, and the
// connection's own record sets, do not stand in the way.
TEST_F(Structure, TableInUseElsewhereKeepsItsStructure) {
    const QString p = makeDatabase();
    {
        Database db = ws().OpenDatabase(p, true);
        TableDef t = db.CreateTableDef(QStringLiteral("Articles"));
        addField(t, QStringLiteral("Réf"), dbText, 10);
        addIndex(t, QStringLiteral("Réfs"), QStringLiteral("+Réf"), false, false);
        db.TableDefs().Append(t);
        db.Close();
    }
    Holder other(p, false, QStringLiteral("SELECT * FROM Articles"));
    ASSERT_TRUE(other.ready()) << other.firstLine().toStdString();
    Database db = ws().OpenDatabase(p, false);
    Recordset own = db.OpenRecordset(QStringLiteral("Clients"));
    const QByteArray before = fileHash(p);
    TableDef articles = db.TableDefs()[QStringLiteral("Articles")];
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"add a field", [&] { addField(articles, QStringLiteral("Prix"), dbCurrency); }},
        {"delete an index", [&] { articles.Indexes().Delete(QStringLiteral("Réfs")); }},
        {"add an index", [&] { addIndex(articles, QStringLiteral("Clé"), QStringLiteral("+Réf"), true, true); }},
        {"rename a field", [&] { articles.Fields()[QStringLiteral("Réf")].setName(QStringLiteral("Code")); }},
        {"change a rule", [&] { articles.Fields()[QStringLiteral("Réf")].setRequired(true); }},
        {"rename the table", [&] { articles.setName(QStringLiteral("Produits")); }},
        {"delete the table", [&] { db.TableDefs().Delete(QStringLiteral("Articles")); }},
    };
    for (const auto& [name, change] : changes) {
        try {
            change();
            ADD_FAILURE() << name << ": changed";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), 3211) << name;
            EXPECT_EQ(e.description(), errorText(Err::TableInUse, {QStringLiteral("Articles")})) << name;
        }
        EXPECT_EQ(fileHash(p), before) << name;
    }
    EXPECT_EQ(articles.Fields().Count(), 1);
    // A table only this connection reads changes.
    TableDef clients = db.TableDefs()[QStringLiteral("Clients")];
    addField(clients, QStringLiteral("Pays"), dbText, 20);
    own.Close();

    // Another connection of this process holds it as well, until its record set closes.
    other.release();
    Database two = ws().OpenDatabase(p, false);
    Recordset rs = two.OpenRecordset(QStringLiteral("SELECT Réf FROM Articles"));
    EXPECT_EQ(errorOf([&] { addField(articles, QStringLiteral("Prix"), dbCurrency); }), 3211);
    rs.Close();
    EXPECT_EQ(errorOf([&] { addField(articles, QStringLiteral("Prix"), dbCurrency); }), 0);
    EXPECT_EQ(two.TableDefs()[QStringLiteral("Articles")].Fields().Count(), 2);
}

}  // namespace
