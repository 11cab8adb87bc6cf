// Text inserted into the SQL the engine builds (values, names of tables, fields and indexes,
// default values) stays as the user wrote it, "%1", "%2" and "%3" included.
#include "QueryFixture.h"

using namespace enginetest;

namespace {

class InsertedText : public TempFolder {};

TEST_F(InsertedText, PercentSignsInValuesFunctionsAndNames) {
    const QString file = path(QStringLiteral("Pourcent.mdb"));
    Database db = ws().CreateDatabase(file, dbLangGeneral, dbVersion40);
    {
        TableDef t = db.CreateTableDef(QStringLiteral("Tarifs %1"));
        addField(t, QStringLiteral("ID"), dbLong);
        addField(t, QStringLiteral("Prix %2 TTC"), dbText, 20);
        addField(t, QStringLiteral("Notes %3"), dbMemo);
        addField(t, QStringLiteral("Qté %1"), dbLong, 0, QStringLiteral("Val('3%2')"));
        addField(t, QStringLiteral("Libellé"), dbText, 30, QStringLiteral("'50 %1 %2'"));
        addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+ID"), true, true);
        addIndex(t, QStringLiteral("Prix %1 %2"), QStringLiteral("+[Prix %2 TTC]"), false, true);
        db.TableDefs().Append(t);
    }
    const struct {
        const char* sql;
        qint64 affected;
    } statements[] = {
        {"INSERT INTO [Tarifs %1] (ID, [Prix %2 TTC]) VALUES (1, 'Zoé %1')", 1},
        {"INSERT INTO [Tarifs %1] (ID, [Prix %2 TTC], [Qté %1]) VALUES (2, '%2%3', Val('3%2') * 2)", 1},
        // a text into a memo, a number into a whole number: both converted as they are stored
        {"UPDATE [Tarifs %1] SET [Notes %3] = [Prix %2 TTC] & ' %2', [Qté %1] = [Qté %1] + Val('1%3') WHERE ID = 1", 1},
        {"UPDATE [Tarifs %1] SET [Libellé] = [Libellé] & '%3' WHERE [Prix %2 TTC] Like '%2*'", 1},
    };
    for (const auto& s : statements) {
        SCOPED_TRACE(s.sql);
        db.Execute(QString::fromUtf8(s.sql));
        EXPECT_EQ(db.RecordsAffected(), s.affected);
    }
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM [Tarifs %1] ORDER BY ID"))),
              (QStringList{"1|Zoé %1|Zoé %1 %2|4|50 %1 %2", "2|%2%3|NULL|6|50 %1 %2%3"}));

    // A record written through a record set, and the unique index under its name.
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Tarifs %1] WHERE ID = 2"));
    rs.Edit();
    rs.Fields()[QStringLiteral("Prix %2 TTC")].setValue(QStringLiteral("%1 %4"));
    rs.Update();
    EXPECT_EQ(column(db, QStringLiteral("SELECT [Prix %2 TTC] FROM [Tarifs %1] WHERE ID = 2")), QStringList{"%1 %4"});
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO [Tarifs %1] (ID, [Prix %2 TTC]) VALUES (3, '%1 %4')")); }), 3022);
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("UPDATE [Tarifs %1] SET [Prix %2 TTC] = '%2 et beaucoup trop long'")); }), 3163);

    // Later changes of the structure, and the definitions read back from the file.
    TableDef t = db.TableDefs().Item(QStringLiteral("Tarifs %1"));
    addField(t, QStringLiteral("Remise %2"), dbDouble);
    db.Execute(QStringLiteral("UPDATE [Tarifs %1] SET [Remise %2] = 0.5 WHERE ID = 1"));
    EXPECT_EQ(db.RecordsAffected(), 1);
    db.Close();
    db = ws().OpenDatabase(file);
    TableDef reread = db.TableDefs().Item(QStringLiteral("Tarifs %1"));
    EXPECT_EQ(reread.Fields().Item(QStringLiteral("Qté %1")).DefaultValue(), "Val('3%2')");
    EXPECT_TRUE(reread.Indexes().Contains(QStringLiteral("Prix %1 %2")));
    EXPECT_EQ(reread.Fields().Count(), 6);
    db.Close();
}

}  // namespace
