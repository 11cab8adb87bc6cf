// The number of fields a table may have (255, refused with 3190 before the table changes), and
// fields appended together: one change of a stored table, stopped before the first refusal.
#include "EngineTestSupport.h"

using namespace enginetest;

namespace {

class FieldLimit : public TempFolder {
protected:
    // SQLite's count of the changes of the file's schema.
    qint64 schemaVersion(const Database& db) { return db.impl()->conn().scalar(QStringLiteral("PRAGMA schema_version")).toLongLong(); }
    static std::vector<Field> newFields(const TableDef& t, int from, int to, const QString& defaultValue = {}) {
        std::vector<Field> fields;
        for (int i = from; i <= to; ++i) {
            Field f = t.CreateField(QStringLiteral("F%1").arg(i), dbLong);
            if (!defaultValue.isEmpty()) f.setDefaultValue(defaultValue);
            fields.push_back(f);
        }
        return fields;
    }
};

// The 256th field is refused with 3190 and the engine's French text wherever a field joins a
// table: a stored table (nothing changed in the file), a new table in memory, a new table
// appended with too many fields.
TEST_F(FieldLimit, The256thFieldIsRefusedWith3190) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    TableDef stored = db.TableDefs()[QStringLiteral("Clients")];
    EXPECT_EQ(stored.AppendFields(newFields(stored, 4, 255, QStringLiteral("7"))), 252);
    db.Close();
    const QByteArray before = fileHash(p);
    db = ws().OpenDatabase(p, true);
    stored = db.TableDefs()[QStringLiteral("Clients")];
    ASSERT_EQ(stored.Fields().Count(), 255);
    try {
        stored.Fields().Append(stored.CreateField(QStringLiteral("Trop"), dbText, 10));
        ADD_FAILURE() << "appended";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), 3190);
        EXPECT_EQ(e.description(), QStringLiteral("Trop de champs définis : la table « Clients » ne peut pas avoir plus de 255 champs."));
    }
    EXPECT_EQ(stored.Fields().Count(), 255);
    db.Close();
    EXPECT_EQ(fileHash(p), before);

    db = ws().OpenDatabase(p, true);
    TableDef memory = db.CreateTableDef(QStringLiteral("Large"));
    for (int i = 1; i <= 255; ++i) addField(memory, QStringLiteral("C%1").arg(i), dbLong);
    EXPECT_EQ(errorOf([&] { addField(memory, QStringLiteral("C256"), dbLong); }), 3190);
    db.TableDefs().Append(memory);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Large")].Fields().Count(), 255);
    db.Close();
}

// Fields appended together go in with one change of the table, however many they are: the
// schema changes as much for 200 fields with defaults as for one. Existing records keep Null
// there, new records get the defaults; the run stops before the first refused field.
TEST_F(FieldLimit, FieldsAppendedTogetherChangeTheTableOnce) {
    const QString p = makeDatabase();
    Database db = ws().OpenDatabase(p, true);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (1, 'Dupont')"));
    TableDef t = db.TableDefs()[QStringLiteral("Clients")];

    qint64 v = schemaVersion(db);
    ASSERT_EQ(t.AppendFields(newFields(t, 1, 1, QStringLiteral("7"))), 1);
    const qint64 one = schemaVersion(db) - v;
    v = schemaVersion(db);
    ASSERT_EQ(t.AppendFields(newFields(t, 2, 201, QStringLiteral("7"))), 200);
    EXPECT_EQ(schemaVersion(db) - v, one);
    exec(db, QStringLiteral("INSERT INTO Clients (ID, Nom) VALUES (2, 'Martin')"));
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT count(F1) + count(F201) FROM Clients WHERE ID = 1")).toInt(), 0);
    EXPECT_EQ(db.impl()->conn().scalar(QStringLiteral("SELECT F1 + F201 FROM Clients WHERE ID = 2")).toInt(), 14);

    // A refused field ends the run: those before it are appended, it and those after are not.
    std::vector<Field> run = newFields(t, 202, 204);
    run[1] = t.CreateField(QStringLiteral("F1"), dbLong);  // the name is taken
    EXPECT_EQ(t.AppendFields(run), 1);
    EXPECT_TRUE(t.Fields().Contains(QStringLiteral("F202")));
    EXPECT_FALSE(t.Fields().Contains(QStringLiteral("F204")));
    // Refused first: its error, nothing changed.
    v = schemaVersion(db);
    EXPECT_EQ(errorOf([&] { t.AppendFields({run[1], run[2]}); }), 3191);
    EXPECT_FALSE(t.Fields().Contains(QStringLiteral("F204")));
    // The limit: 205 fields now, 50 more fit.
    ASSERT_EQ(t.Fields().Count(), 205);
    EXPECT_EQ(t.AppendFields(newFields(t, 300, 400)), 50);
    EXPECT_EQ(t.Fields().Count(), 255);
    EXPECT_EQ(errorOf([&] { t.AppendFields(newFields(t, 500, 501)); }), 3190);
    db.Close();

    // Appended in the file as in the model.
    db = ws().OpenDatabase(p, false);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Clients")].Fields().Count(), 255);
    db.Close();
}

// A path holding a NUL names another file for the system than for the checks before it: the
// engine refuses it (3044) and makes or opens nothing.
TEST_F(FieldLimit, APathHoldingANulIsRefused) {
    const QString existing = makeDatabase(QStringLiteral("Existante.mdb"));
    const QByteArray before = fileHash(existing);
    for (const QString& p : {existing + QChar(u'\0') + QStringLiteral("suite"), path(QStringLiteral("Nouvelle")) + QChar(u'\0') + QStringLiteral(".mdb")}) {
        EXPECT_EQ(errorOf([&] { ws().CreateDatabase(p, dbLangGeneral, dbVersion40); }), 3044);
        EXPECT_EQ(errorOf([&] { ws().OpenDatabase(p, false); }), 3044);
    }
    EXPECT_EQ(fileHash(existing), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Existante.mdb")});
}

}  // namespace
