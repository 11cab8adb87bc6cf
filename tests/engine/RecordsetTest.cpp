// Record sets: moves, counts, fields, filters and sorts, bookmarks, reading for grids, and the
// writes through a set with the rules of the table.
#include "QueryFixture.h"
#include "engine/Storage.h"

using namespace enginetest;

namespace {

using Recordsets = QueryFixture;

TEST_F(Recordsets, MovesAndTheirLimits) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT [ID], [Nom] FROM Clients WHERE Ville = 'Paris' ORDER BY ID"), dbOpenDynaset);
    EXPECT_EQ(rs.RecordCount(), 4) << "exact at once, before any MoveLast";
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 1);
    rs.MoveLast();
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 7);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), 3021);
    EXPECT_EQ(errorOf([&] { rs.Fields().Item(0).Value(); }), 3021);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 7);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), 3021);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 1);
    rs.Move(2);
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 4);
    rs.Move(-10);
    EXPECT_TRUE(rs.Bof());
    rs.setAbsolutePosition(1);
    EXPECT_EQ(rs.Fields().Item(0).Value().toInt(), 2);
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(4); }), 3001);

    Recordset empty = db.OpenRecordset(QStringLiteral("SELECT * FROM Clients WHERE ID > 100"));
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    for (auto move : {&Recordset::MoveFirst, &Recordset::MoveLast, &Recordset::MoveNext, &Recordset::MovePrevious})
        EXPECT_EQ(errorOf([&] { (empty.*move)(); }), 3021);
    EXPECT_EQ(errorOf([&] { empty.Bookmark(); }), 3021);
}

TEST_F(Recordsets, FieldsByNameBracketsOrPositionWithTheirTypes) {
    Recordset rs = db.OpenRecordset(QStringLiteral(
        "SELECT ID, Nom, Montant, DateCreation, Actif, Montant * 2 AS Double, Nom & '!' AS Cri, Len(Nom), ID * 1.5 AS R "
        "FROM Clients WHERE ID IN (1, 4) ORDER BY ID"));
    const struct {
        const char* name;
        int type;
        int size;
    } expected[] = {{"ID", dbLong, 4},    {"Nom", dbText, 50}, {"Montant", dbCurrency, 8}, {"DateCreation", dbDate, 8}, {"Actif", dbBoolean, 1},
                    {"Double", dbCurrency, 8}, {"Cri", dbText, 0}, {"Expr1000", dbLong, 4},    {"R", dbDouble, 8}};
    ASSERT_EQ(rs.Fields().Count(), 9);
    for (int i = 0; i < 9; ++i) {
        const Field f = rs.Fields().Item(i);
        EXPECT_EQ(f.Name(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(f.Type(), expected[i].type) << expected[i].name;
        if (expected[i].size) {
            EXPECT_EQ(f.Size(), expected[i].size) << expected[i].name;
        }
    }
    Field nom = rs.Fields().Item(QStringLiteral("nom"));
    EXPECT_EQ(nom.Value(), QVariant(QStringLiteral("Dupont")));
    EXPECT_EQ(rs.Fields().Item(QStringLiteral("[Nom]")).Value(), QVariant(QStringLiteral("Dupont")));
    EXPECT_EQ(rs.Fields()[QStringLiteral("Montant")].Value().toDouble(), 100.5);
    EXPECT_EQ(rs.Fields()[QStringLiteral("DateCreation")].Value().toDateTime(), storage::wallClock(QDate(2000, 12, 25), QTime(0, 0)));
    EXPECT_EQ(rs.Fields()[QStringLiteral("Actif")].Value(), QVariant(true));
    EXPECT_EQ(rs.Fields()[QStringLiteral("Double")].Value().toDouble(), 201.0);
    EXPECT_EQ(rs.Fields()[QStringLiteral("Cri")].Value(), QVariant(QStringLiteral("Dupont!")));
    rs.MoveNext();
    // The same field handle follows the current record; empty values are Null.
    EXPECT_EQ(nom.Value(), QVariant(QStringLiteral("Martin")));
    EXPECT_TRUE(rs.Fields()[QStringLiteral("Montant")].Value().isNull());
    EXPECT_TRUE(rs.Fields()[QStringLiteral("DateCreation")].Value().isNull());
    EXPECT_EQ(rs.Fields()[QStringLiteral("Actif")].Value(), QVariant(false));
    EXPECT_TRUE(rs.Fields()[QStringLiteral("Double")].Value().isNull());
    EXPECT_EQ(errorOf([&] { rs.Fields().Item(QStringLiteral("Prenom")); }), 3265);
    EXPECT_EQ(errorOf([&] { rs.Fields().Item(9); }), 3265);
    EXPECT_EQ(errorOf([&] { nom.setName(QStringLiteral("Autre")); }), 3219);
}

TEST_F(Recordsets, FilterAndSortMakeNewSets) {
    Recordset base = db.OpenRecordset(QStringLiteral("SELECT [ID], [Nom], [Ville], [Montant], [DateCreation] FROM Clients"));
    const struct {
        const char* filter;
        const char* sort;
        const char* ids;
    } cases[] = {
        {"Nom LIKE 'Dup*'", "", "1,2,5"},
        {"Nom LIKE 'O''B*' AND Ville Is Null", "", "8"},
        {"([DateCreation] = #12/25/2000 00:00:00#)", "", "1"},
        {"([DateCreation] BETWEEN #12/25/2000# AND #12/31/2000#)", "", "1,3"},
        {" NOT ([Nom] = 'dupont')", "", "3,4,6,8"},
        {"(([Montant] < 20) OR ([Montant] > 500))", "[Montant] DESC", "5,7,6"},
        {"([Nom] IN ('martin', 'Éric'))", "", "4,6"},
        {"([Ville] IS NULL)", "", "8"},
        {"", "[Ville] ASC ,[Nom] DESC", "8,3,5,6,4,1,2,7"},
        {"[Ville] = 'Paris'", "[Nom] DESC ,[ID] DESC", "4,2,1,7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        base.setFilter(QString::fromUtf8(c.filter));
        base.setSort(QString::fromUtf8(c.sort));
        Recordset rs = base.OpenRecordset();
        QStringList ids;
        for (const QString& r : rowsOf(rs)) ids << r.section('|', 0, 0);
        EXPECT_EQ(ids.join(','), QString::fromUtf8(c.ids));
        EXPECT_EQ(rs.RecordCount(), ids.size());
    }
    // A set opened from a filtered set keeps its filter and adds its own; its sort replaces the
    // earlier one only when given.
    base.setFilter(QStringLiteral("Ville = 'Paris'"));
    base.setSort(QStringLiteral("[ID] DESC"));
    Recordset paris = base.OpenRecordset();
    EXPECT_EQ(paris.Filter(), "");
    paris.setFilter(QStringLiteral("Montant > 50"));
    Recordset riches = paris.OpenRecordset();
    EXPECT_EQ(rowsOf(riches).join(';').count("Paris"), 2);
    riches.MoveFirst();
    EXPECT_EQ(riches.Fields()[QStringLiteral("ID")].Value().toInt(), 2);
    // The base set itself does not change.
    EXPECT_EQ(base.RecordCount(), 8);
    // A filter or sort the engine cannot read fails when the set is opened.
    for (const auto& [filter, sort, number] : std::vector<std::tuple<QString, QString, int>>{
             {QStringLiteral("[Prenom] = 'x'"), {}, 3061}, {QStringLiteral("Nom = "), {}, 3075}, {{}, QStringLiteral("[Nom] ASC DESC"), 3138}}) {
        base.setFilter(filter);
        base.setSort(sort);
        EXPECT_EQ(errorOf([&] { base.OpenRecordset(); }), number) << filter.toStdString() << sort.toStdString();
    }
}

TEST_F(Recordsets, BookmarksAndReadingForGrids) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY Nom DESC"));
    rs.MoveNext();
    rs.MoveNext();
    const QVariant mark = rs.Bookmark();
    const QString name = rs.Fields()[QStringLiteral("Nom")].Value().toString();
    rs.MoveLast();
    rs.setBookmark(mark);
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Value().toString(), name);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(QVariant(qint64(999))); }), 3159);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(QVariant()); }), 3159);

    // Rows by position without moving the current record; keys and positions.
    const auto rows = rs.ReadRows(1, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].at(1), QVariant(name));
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs.ReadRows(6, 64).size(), 2u);
    EXPECT_TRUE(rs.ReadRows(8, 5).empty());
    for (qint64 p = 0; p < rs.RecordCount(); ++p) EXPECT_EQ(rs.PositionOf(rs.BookmarkAt(p)), p);
    EXPECT_EQ(rs.PositionOf(QVariant(qint64(999))), -1);
    EXPECT_TRUE(rs.BookmarkAt(8).isNull());
    // A bookmark names the same record in a clone, and in a set opened from this one.
    Recordset copy = rs.Clone();
    copy.setBookmark(mark);
    EXPECT_EQ(copy.Fields()[QStringLiteral("Nom")].Value().toString(), name);
    rs.setSort(QStringLiteral("ID"));
    Recordset byId = rs.OpenRecordset();
    byId.setBookmark(mark);
    EXPECT_EQ(byId.Fields()[QStringLiteral("Nom")].Value().toString(), name);
}

TEST_F(Recordsets, ReadOnlySetsStillHavePositionsCountsAndBookmarks) {
    const struct {
        const char* sql;
        QStringList firstColumn;
    } cases[] = {
        {"SELECT Clients.Nom, Commandes.Total FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Commandes.Num",
         {"Dupont", "Dupont", "Durand", "DUPONT"}},
        {"SELECT Ville, Count(*) AS N FROM Clients GROUP BY Ville ORDER BY Count(*) DESC, Ville", {"Paris", "Lyon", "NULL", "Nice"}},
        {"SELECT DISTINCT Ville FROM Clients WHERE Ville Is Not Null ORDER BY Ville", {"Lyon", "Nice", "Paris"}},
        {"SELECT Nom FROM tmp WHERE ID IN (1, 4) UNION SELECT Ville FROM tmp ORDER BY 1", {"a", "b", "x", "y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs = db.OpenRecordset(QString::fromUtf8(c.sql));
        EXPECT_FALSE(rs.Updatable());
        EXPECT_EQ(rs.RecordCount(), c.firstColumn.size());
        QStringList first;
        for (const QString& r : rowsOf(rs)) first << r.section('|', 0, 0);
        EXPECT_EQ(first, c.firstColumn);
        rs.MoveLast();
        const QVariant mark = rs.Bookmark();
        rs.MoveFirst();
        rs.setBookmark(mark);
        EXPECT_EQ(rs.AbsolutePosition(), rs.RecordCount() - 1);
        EXPECT_EQ(rs.ReadRows(0, 64).size(), size_t(c.firstColumn.size()));
        for (int code : {errorOf([&] { rs.Edit(); }), errorOf([&] { rs.AddNew(); }), errorOf([&] { rs.Delete(); })}) EXPECT_EQ(code, 3326);
    }
    // A filter and a sort on a grouped set apply to its groups.
    Recordset groups = db.OpenRecordset(QStringLiteral("SELECT Ville, Count(*) AS N FROM Clients GROUP BY Ville"));
    groups.setFilter(QStringLiteral("N > 1"));
    groups.setSort(QStringLiteral("[N] ASC"));
    EXPECT_EQ(rowsOf(groups.OpenRecordset()), (QStringList{"Lyon|2", "Paris|4"}));
    // HAVING without GROUP BY: one group of every record, which the filter keeps or leaves out.
    Recordset total = db.OpenRecordset(QStringLiteral("SELECT Count(*) AS N, Max(ID) AS M FROM Clients HAVING Count(*) > 1"));
    total.setFilter(QStringLiteral("N > 5"));
    total.setSort(QStringLiteral("[M] DESC"));
    EXPECT_EQ(rowsOf(total.OpenRecordset()), QStringList{"8|8"});
    total.setFilter(QStringLiteral("N > 50"));
    EXPECT_EQ(total.OpenRecordset().RecordCount(), 0);
}

TEST_F(Recordsets, EditAndAddNewWriteTheRecordThroughTheTable) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Clients WHERE Ville = 'Lyon' ORDER BY ID"));
    EXPECT_TRUE(rs.Updatable());
    rs.Edit();
    EXPECT_EQ(rs.EditMode(), dbEditInProgress);
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Durand-Martin"));
    rs.Fields()[QStringLiteral("Montant")].setValue(QStringLiteral("12,5"));
    rs.Fields()[QStringLiteral("DateCreation")].setValue(QStringLiteral("03/04/2005"));
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Value(), QVariant(QStringLiteral("Durand-Martin"))) << "the edited value shows before Update";
    rs.Update();
    EXPECT_EQ(rs.EditMode(), dbEditNone);
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT Nom, Montant, DateCreation FROM Clients WHERE ID = 3"))),
              QStringList{"Durand-Martin|12.5|03/04/2005"});

    rs.MoveFirst();
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), dbEditAdd);
    rs.Fields()[QStringLiteral("ID")].setValue(20);
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Nouveau"));
    rs.Fields()[QStringLiteral("Actif")].setValue(true);
    rs.Update();
    // The new record joins the set at its end; the current record stays.
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 3);
    rs.MoveLast();
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Value(), QVariant(QStringLiteral("Nouveau")));
    EXPECT_TRUE(rs.Fields()[QStringLiteral("Ville")].Value().isNull()) << "not part of the filter, not set";
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 9);

    // A counter is given by the engine; Fields with no column of the table cannot be set.
    Recordset fiches = db.OpenRecordset(QStringLiteral("SELECT [N°], Code, Libelle & '' AS Copie FROM Fiches"));
    fiches.AddNew();
    EXPECT_EQ(errorOf([&] { fiches.Fields()[QStringLiteral("N°")].setValue(7); }), 3164);
    EXPECT_EQ(errorOf([&] { fiches.Fields()[QStringLiteral("Copie")].setValue(QStringLiteral("x")); }), 3164);
    fiches.Fields()[QStringLiteral("Code")].setValue(QStringLiteral("C3"));
    fiches.Update();
    fiches.MoveLast();
    EXPECT_EQ(fiches.Fields()[QStringLiteral("N°")].Value().toInt(), 3);
    EXPECT_EQ(errorOf([&] { fiches.Update(); }), 3020);
    EXPECT_EQ(errorOf([&] { fiches.CancelUpdate(); }), 3020);
    EXPECT_EQ(errorOf([&] { fiches.Fields()[QStringLiteral("Code")].setValue(QStringLiteral("X")); }), 3020);
}

TEST_F(Recordsets, WritesBreakingARuleLeaveNothingWritten) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY Code"));
    const QStringList before = rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM Fiches")));
    const struct {
        bool addNew;
        const char* field;
        QVariant value;
        int atSet;     // error when the value is given
        int atUpdate;  // error at Update
    } cases[] = {
        {false, "Code", QStringLiteral("B2"), 0, 3022},
        {false, "Code", QVariant(), 0, 3314},
        {false, "Libelle", QStringLiteral(""), 0, 3315},
        {false, "Libelle", QStringLiteral("onze lettres"), 0, 3163},
        {false, "Qte", 40000, 3349, 0},
        {false, "Qte", QStringLiteral("beaucoup"), 3464, 0},
        {true, "Libelle", QStringLiteral("Sans code"), 0, 3314},
        {true, "Code", QStringLiteral("A1"), 0, 3022},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        rs.MoveFirst();
        if (c.addNew) rs.AddNew(); else rs.Edit();
        EXPECT_EQ(errorOf([&] { rs.Fields()[QString::fromUtf8(c.field)].setValue(c.value); }), c.atSet);
        EXPECT_EQ(errorOf([&] { rs.Update(); }), c.atUpdate);
        // The edit stays pending after a refused Update, until it is cancelled.
        if (c.atUpdate) {
            EXPECT_NE(rs.EditMode(), dbEditNone);
        }
        if (rs.EditMode() != dbEditNone) rs.CancelUpdate();
        EXPECT_EQ(rs.EditMode(), dbEditNone);
        EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM Fiches"))), before);
    }
    EXPECT_EQ(rs.RecordCount(), 2);
    // Moving drops a pending edit.
    rs.MoveFirst();
    rs.Edit();
    rs.Fields()[QStringLiteral("Libelle")].setValue(QStringLiteral("Perdu"));
    rs.MoveNext();
    EXPECT_EQ(rs.EditMode(), dbEditNone);
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM Fiches"))), before);
}

// A set keeps the statement of its last Update: a rule changed since (by this connection: another
// one may not change a table in use) holds for the next Update of the same fields.
TEST_F(Recordsets, AnUpdateAfterARuleChangeIsHeldToTheRuleInForce) {
    // One field of the current record set through Edit and Update: the error, or 0.
    const auto setField = [](Recordset& set, const char* field, const QVariant& value) {
        set.Edit();
        set.Fields()[QLatin1String(field)].setValue(value);
        const int code = errorOf([&] { set.Update(); });
        if (set.EditMode() != dbEditNone) set.CancelUpdate();
        return code;
    };
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Commandes ORDER BY Num"));
    const auto setTotal = [&](const QVariant& value) { return setField(rs, "Total", value); };
    EXPECT_EQ(setTotal(7), 0);

    Field total = db.TableDefs()[QStringLiteral("Commandes")].Fields()[QStringLiteral("Total")];
    total.setRequired(true);
    EXPECT_EQ(setTotal(QVariant()), 3314) << "the rule set since";
    EXPECT_EQ(setTotal(8), 0);
    total.setRequired(false);
    EXPECT_EQ(setTotal(QVariant()), 0) << "the rule removed since";
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT Total FROM Commandes WHERE Num = 1"))), QStringList{"NULL"});

    // A connection makes its checks at its first write of a table; a rollback takes them away,
    // and the next Update makes them again.
    Database other = ws().OpenDatabase(file, false);
    Recordset fiches = other.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY Code"));
    const auto setLibelle = [&](const QString& value) { return setField(fiches, "Libelle", value); };
    ws().BeginTrans();
    EXPECT_EQ(setLibelle(QStringLiteral("Dix")), 0);
    ws().Rollback();
    EXPECT_EQ(setLibelle(QStringLiteral("onze lettres")), 3163);
    EXPECT_EQ(rowsOf(other.OpenRecordset(QStringLiteral("SELECT Libelle FROM Fiches WHERE Code = 'A1'"))), QStringList{"Un"});
}

// A rollback takes the checks made in its transaction away and puts the version of the
// connection's temporary schema back; two temporary tables made since (two sets read into one)
// bring that version where it was when the set's statement of Update was compiled. That
// statement is compiled again all the same, with the checks.
TEST_F(Recordsets, AnUpdateAfterARollbackIsCheckedAlthoughTheTemporarySchemaCameBackToItsVersion) {
    Database other = ws().OpenDatabase(file, false);
    Recordset fiches = other.OpenRecordset(QStringLiteral("SELECT * FROM Fiches ORDER BY Code"));
    const auto setLibelle = [&](const QString& value) {
        fiches.Edit();
        fiches.Fields()[QStringLiteral("Libelle")].setValue(value);
        const int code = errorOf([&] { fiches.Update(); });
        if (fiches.EditMode() != dbEditNone) fiches.CancelUpdate();
        return code;
    };
    ws().BeginTrans();
    EXPECT_EQ(setLibelle(QStringLiteral("Dix")), 0);
    ws().Rollback();
    Recordset one = other.OpenRecordset(QStringLiteral("SELECT DISTINCT Libelle FROM Fiches"));
    Recordset two = other.OpenRecordset(QStringLiteral("SELECT DISTINCT Code FROM Fiches"));
    EXPECT_EQ(setLibelle(QStringLiteral("onze lettres")), 3163);
    EXPECT_EQ(rowsOf(other.OpenRecordset(QStringLiteral("SELECT Libelle FROM Fiches WHERE Code = 'A1'"))), QStringList{"Un"});
}

// A selection deleted at once: every record of it, in one transaction, or none when one fails
// (the set as it was); in a workspace transaction, a part of it that a rollback undoes.
TEST_F(Recordsets, ASelectionIsDeletedWhollyOrNotAtAll) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Num FROM Commandes ORDER BY Total DESC, Num"));
    const QStringList before = rowsOf(db.OpenRecordset(QStringLiteral("SELECT Num FROM Commandes ORDER BY Total DESC, Num")));
    ASSERT_GE(before.size(), 4);
    const qint64 n = rs.RecordCount();
    const QVariantList three = {rs.BookmarkAt(3), rs.BookmarkAt(0), rs.BookmarkAt(2)};
    // One of them deleted meanwhile by another user: none goes.
    Database other = ws().OpenDatabase(file, false);
    other.Execute(QStringLiteral("DELETE FROM Commandes WHERE Num = %1").arg(before[2]));
    other.Close();
    rs.setAbsolutePosition(1);
    EXPECT_EQ(errorOf([&] { rs.DeleteBookmarks(three); }), 3167);
    EXPECT_EQ(rs.RecordCount(), n);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT Num FROM Commandes ORDER BY Total DESC, Num"))).size(), before.size() - 1);
    // The others, and a bookmark the set does not hold: passed over. The current record stays.
    EXPECT_EQ(rs.DeleteBookmarks({rs.BookmarkAt(3), rs.BookmarkAt(0), QVariant(qint64(1) << 40)}), (std::vector<qint64>{0, 3}));
    EXPECT_EQ(rs.RecordCount(), n - 2);
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    EXPECT_EQ(rs.Fields()[QStringLiteral("Num")].Value().toString(), before[1]);
    // Inside a workspace transaction, rolled back with it.
    ws().BeginTrans();
    EXPECT_EQ(rs.DeleteBookmarks({rs.BookmarkAt(0)}).size(), 1u);
    rs.setAbsolutePosition(0);
    EXPECT_EQ(errorOf([&] { rs.Delete(); }), 3167) << "the record at 0 now reads as deleted in the file";
    ws().Rollback();
    EXPECT_EQ(rowsOf(db.OpenRecordset(QStringLiteral("SELECT Num FROM Commandes"))).size(), before.size() - 3);
}

TEST_F(Recordsets, DeletedRecordsReadAsDeleted) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY ID"));
    Recordset other = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY ID"));
    other.MoveLast();
    rs.ReadRows(0, 8);  // the rows are in its cache now

    // Deleted through the set: the set counts one record less, the current record reads as
    // deleted until the set moves, and the next one follows.
    rs.setAbsolutePosition(2);
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 7);
    EXPECT_EQ(errorOf([&] { rs.Fields()[QStringLiteral("Nom")].Value(); }), 3167);
    EXPECT_EQ(errorOf([&] { rs.Delete(); }), 3167);
    EXPECT_FALSE(rs.Eof());
    rs.MoveNext();
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 4);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 2);

    // Another set of the same database still holds the key: the record reads as deleted there.
    EXPECT_TRUE(other.IsDeletedAt(2));
    EXPECT_FALSE(other.IsDeletedAt(3));
    const auto rows = other.ReadRows(1, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(0).toInt(), 2);
    EXPECT_EQ(rows[1].size(), 2);
    EXPECT_TRUE(rows[1].at(0).isNull() && rows[1].at(1).isNull());
    other.setAbsolutePosition(2);
    EXPECT_EQ(errorOf([&] { other.Fields()[QStringLiteral("Nom")].Value(); }), 3167);
    EXPECT_EQ(errorOf([&] { other.Edit(); }), 3167);
    EXPECT_EQ(errorOf([&] { other.Delete(); }), 3167);
    other.MoveNext();
    EXPECT_EQ(other.Fields()[QStringLiteral("ID")].Value().toInt(), 4);

    // Deleted by another connection: seen as deleted at the next reading.
    Database second = ws().OpenDatabase(file);
    second.Execute(QStringLiteral("DELETE FROM Clients WHERE ID = 8"));
    EXPECT_TRUE(rs.IsDeletedAt(6));
    rs.MoveLast();
    EXPECT_EQ(errorOf([&] { rs.Fields()[QStringLiteral("Nom")].Value(); }), 3167);
    second.Close();

    // Deleted by an action query of the same database while an edit is pending: Update says so,
    // the edit can still be cancelled, and the set keeps its count.
    other.MoveFirst();
    other.Edit();
    other.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Perdu"));
    db.Execute(QStringLiteral("DELETE FROM Clients WHERE ID = 1"));
    EXPECT_EQ(errorOf([&] { other.Update(); }), 3167);
    EXPECT_EQ(other.EditMode(), dbEditInProgress);
    other.CancelUpdate();
    EXPECT_EQ(errorOf([&] { other.Fields()[QStringLiteral("Nom")].Value(); }), 3167);
    EXPECT_EQ(other.RecordCount(), 8);
    EXPECT_EQ(count(db, QStringLiteral("Clients")), 5);

    // Deleting every record in a loop.
    Recordset all = db.OpenRecordset(QStringLiteral("SELECT * FROM tmp"));
    int deleted = 0;
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        all.Delete();
        ++deleted;
    }
    EXPECT_EQ(deleted, 6);
    EXPECT_EQ(all.RecordCount(), 0);
    EXPECT_EQ(count(db, QStringLiteral("tmp")), 0);
}

TEST_F(Recordsets, FindMovesToTheMatchingRecordInTheSetsOrder) {
    Recordset base = db.OpenRecordset(QStringLiteral("SELECT ID, Nom, Ville, Montant * 2 AS Double FROM Clients"));
    base.setSort(QStringLiteral("[Nom] DESC"));
    base.setFilter(QStringLiteral("Ville Is Not Null"));
    Recordset rs = base.OpenRecordset();  // O'Brien (no town) left out; Martin, Éric, Durand, Dupont..., Null
    auto id = [&] { return rs.Fields()[QStringLiteral("ID")].Value().toInt(); };
    rs.FindFirst(QStringLiteral("Nom LIKE 'dup*'"));
    EXPECT_FALSE(rs.NoMatch());
    const int first = id();
    EXPECT_TRUE(first == 1 || first == 2 || first == 5);
    rs.FindNext(QStringLiteral("Nom LIKE 'dup*'"));
    rs.FindNext(QStringLiteral("Nom LIKE 'dup*'"));
    const int third = id();
    rs.FindNext(QStringLiteral("Nom LIKE 'dup*'"));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(id(), third) << "no match: the current record stays";
    rs.FindPrevious(QStringLiteral("[Nom] LIKE 'Dup*'"));
    EXPECT_NE(id(), third);
    rs.FindLast(QStringLiteral("Nom LIKE 'dup*'"));
    EXPECT_EQ(id(), third);
    // On the set's own names, expression columns included; records outside the set are never found.
    rs.FindFirst(QStringLiteral("[Double] > 1000"));
    EXPECT_EQ(id(), 5);
    rs.FindFirst(QStringLiteral("Nom = 'O''Brien'"));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(id(), 5);
    rs.FindFirst(QStringLiteral("[Montant] > 150 AND Ville = 'Paris'"));
    EXPECT_EQ(id(), 2);
    EXPECT_EQ(errorOf([&] { rs.FindFirst(QStringLiteral("Prenom = 'x'")); }), 3061);
    EXPECT_EQ(errorOf([&] { rs.FindFirst(QStringLiteral("Nom = ")); }), 3075);

    // The same on a read-only set, over its output names.
    Recordset groups = db.OpenRecordset(QStringLiteral("SELECT Ville, Count(*) AS N FROM Clients GROUP BY Ville ORDER BY Ville"));
    groups.FindFirst(QStringLiteral("N = 2"));
    EXPECT_EQ(groups.Fields()[QStringLiteral("Ville")].Value(), QVariant(QStringLiteral("Lyon")));
    groups.FindNext(QStringLiteral("N >= 1"));
    EXPECT_EQ(groups.Fields()[QStringLiteral("Ville")].Value(), QVariant(QStringLiteral("Nice")));
    groups.FindFirst(QStringLiteral("Ville Is Null"));
    EXPECT_EQ(groups.AbsolutePosition(), 0);
    groups.FindFirst(QStringLiteral("N > 10"));
    EXPECT_TRUE(groups.NoMatch());

    // A search across many pages of keys, from the end of the set.
    db.Execute(QStringLiteral("INSERT INTO Commandes (Num, ClientID, Total) SELECT c.ID * 10000 + d.ID * 10 + k.Num, c.ID, k.Total "
                              "FROM Clients AS c, Clients AS d, Commandes AS k"));
    Recordset big = db.OpenRecordset(QStringLiteral("SELECT Num, Total FROM Commandes ORDER BY Num DESC"));
    ASSERT_EQ(big.RecordCount(), 325);
    big.FindLast(QStringLiteral("Num > 80000"));
    EXPECT_EQ(big.Fields()[QStringLiteral("Num")].Value().toInt(), 80011);
    big.FindPrevious(QStringLiteral("Num < 10"));
    EXPECT_TRUE(big.NoMatch());
    big.FindFirst(QStringLiteral("Num < 10"));
    EXPECT_EQ(big.AbsolutePosition(), 320);
    big.FindNext(QStringLiteral("Total = 100"));
    EXPECT_EQ(big.Fields()[QStringLiteral("Num")].Value().toInt(), 1);
}

TEST_F(Recordsets, ABigSetAcrossPagesAndTheRowCache) {
    // 100,000 more orders (Num 100 to 100099 after Num 1 to 5), written straight into the file.
    exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 100099) "
                            "INSERT INTO Commandes (Num, ClientID, Total) SELECT i, i % 7, i * 10000 FROM n"));
    auto numAt = [](qint64 p) { return p < 5 ? p + 1 : p + 95; };
    auto num = [](const Recordset& r) { return r.Fields()[0].Value().toLongLong(); };
    Recordset up = db.OpenRecordset(QStringLiteral("SELECT Num, Total FROM Commandes ORDER BY Num"));
    ASSERT_EQ(up.RecordCount(), 100005);
    const qint64 last = up.RecordCount() - 1;

    // Every record in turn: far more pages than the cache keeps.
    qint64 wrong = 0;
    for (up.MoveFirst(); !up.Eof(); up.MoveNext()) wrong += num(up) != numAt(up.AbsolutePosition());
    EXPECT_EQ(wrong, 0);
    // The edges of pages and the end, by position, by Move, by bookmark.
    for (const qint64 p : {qint64(63), qint64(64), qint64(127), qint64(128), last - 64, last - 63, last - 1, last}) {
        SCOPED_TRACE(p);
        up.setAbsolutePosition(p);
        EXPECT_EQ(num(up), numAt(p));
        const QVariant mark = up.Bookmark();
        up.MoveFirst();
        up.Move(p);
        EXPECT_EQ(num(up), numAt(p));
        up.MoveFirst();
        up.setBookmark(mark);
        EXPECT_EQ(up.AbsolutePosition(), p);
        EXPECT_EQ(up.ReadRows(p - 1, 3).at(1).at(0).toLongLong(), numAt(p));
    }
    up.FindLast(QStringLiteral("Num Mod 1000 = 0"));
    EXPECT_EQ(num(up), 100000);
    up.FindNext(QStringLiteral("Total > 100097"));
    EXPECT_EQ(up.AbsolutePosition(), last - 1);
    up.FindNext(QStringLiteral("Total > 100097"));
    EXPECT_EQ(up.AbsolutePosition(), last);
    up.FindNext(QStringLiteral("Total > 100097"));
    EXPECT_TRUE(up.NoMatch());

    // Records deleted by a clone at the edges of pages of a set in the other order: the set's own
    // rows keep their places, the deleted ones read as deleted.
    Recordset down = db.OpenRecordset(QStringLiteral("SELECT Num FROM Commandes ORDER BY Num DESC"));
    Recordset clone = down.Clone();
    for (const qint64 p : {qint64(63), qint64(64), qint64(127)}) {
        clone.setAbsolutePosition(p);
        clone.Delete();  // the positions after it move up in the clone, not in the set
    }
    const auto rows = down.ReadRows(60, 72);
    ASSERT_EQ(rows.size(), 72u);
    for (int i = 0; i < 72; ++i) {
        const qint64 p = 60 + i;
        const bool deleted = p == 63 || p == 65 || p == 129;
        EXPECT_EQ(rows[size_t(i)].at(0).isNull(), deleted) << p;
        if (!deleted) {
            EXPECT_EQ(rows[size_t(i)].at(0).toLongLong(), numAt(last - p)) << p;
        }
    }
    down.setAbsolutePosition(65);
    EXPECT_EQ(errorOf([&] { down.Fields()[0].Value(); }), 3167);
    down.MoveNext();
    EXPECT_EQ(num(down), numAt(last - 66));
    EXPECT_EQ(down.RecordCount(), 100005);
    EXPECT_EQ(clone.RecordCount(), 100002);

    // Deleting the last records through the set.
    up.MoveLast();
    up.Delete();
    up.MoveNext();
    EXPECT_TRUE(up.Eof());
    up.MovePrevious();
    EXPECT_EQ(num(up), 100098);
    up.Delete();
    up.MovePrevious();
    EXPECT_EQ(num(up), 100097);
    EXPECT_EQ(up.RecordCount(), 100003);
    EXPECT_EQ(count(db, QStringLiteral("Commandes")), 100000);
}

TEST_F(Recordsets, TextsReadIntoPagesUsedAgainAreTheirOwn) {
    // 5,000 records of texts of every kind, far more than the pages the cache keeps: the memory
    // of each page is used again for the next, the texts' included.
    TableDef def = db.CreateTableDef(QStringLiteral("Textes"));
    addField(def, QStringLiteral("ID"), dbLong);
    Field t = def.CreateField(QStringLiteral("T"), dbText, 255);
    t.setAllowZeroLength(true);
    def.Fields().Append(t);
    addField(def, QStringLiteral("M"), dbMemo);
    db.TableDefs().Append(def);
    exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                            "INSERT INTO Textes (ID, T, M) SELECT i, CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN '' "
                            "WHEN 2 THEN substr(printf('%.200c', 'x'), 1, i % 200) WHEN 3 THEN replace(substr(printf('%.40c', 'e'), 1, i % 40), 'e', 'é') "
                            "WHEN 4 THEN 'Ω' || i || '😀' ELSE CAST(x'61c3' AS TEXT) || i END, "
                            "CASE WHEN i % 700 = 0 THEN printf('%.20000c', 'm') ELSE 'court' || i END FROM n"));
    auto text = [](qint64 i) -> QVariant {
        switch (i % 6) {
            case 0: return {};
            case 1: return QString(QLatin1String(""));
            case 2: return QString(int(i % 200), QLatin1Char('x'));
            case 3: return QString(int(i % 40), QChar(0xE9));
            case 4: return QStringLiteral("Ω") + QString::number(i) + QStringLiteral("😀");
            default: return QString::fromUtf8("a\xc3" + QByteArray::number(i));
        }
    };
    auto memo = [](qint64 i) { return i % 700 == 0 ? QString(20000, QLatin1Char('m')) : QStringLiteral("court") + QString::number(i); };

    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, T, M FROM Textes ORDER BY ID"));
    std::vector<QVariant> held;  // values kept by the reader while the set reads on
    qint64 wrong = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const qint64 i = rs.Fields()[0].Value().toLongLong();
        const QVariant t = rs.Fields()[1].Value(), m = rs.Fields()[2].Value();
        wrong += t != text(i) || t.isNull() != text(i).isNull() || m.toString() != memo(i);
        if (i < 12 || i % 700 == 0) {
            held.push_back(t);
            held.push_back(m);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Backward, through pages read the other way.
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {
        const qint64 i = rs.AbsolutePosition();
        wrong += rs.Fields()[1].Value() != text(i) || rs.Fields()[2].Value().toString() != memo(i);
    }
    EXPECT_EQ(wrong, 0);
    size_t h = 0;
    for (qint64 i = 0; i < 5000; ++i)
        if (i < 12 || i % 700 == 0) {
            EXPECT_EQ(held[h++], text(i)) << i;
            EXPECT_EQ(held[h++].toString(), memo(i)) << i;
        }
}

TEST_F(Recordsets, ClonesShareTheKeysNotTheCurrentRecord) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY ID"));
    rs.MoveLast();
    Recordset copy = rs.Clone();
    EXPECT_EQ(copy.RecordCount(), rs.RecordCount());
    EXPECT_EQ(copy.Fields()[QStringLiteral("ID")].Value().toInt(), 1) << "a clone starts at the first record";
    EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), 8);
    copy.MoveNext();
    copy.Edit();
    copy.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Modifié"));
    copy.Update();
    rs.setBookmark(copy.Bookmark());
    EXPECT_EQ(rs.Fields()[QStringLiteral("Nom")].Value(), QVariant(QStringLiteral("Modifié"))) << "the original sees the write";
    copy.Delete();
    EXPECT_EQ(errorOf([&] { rs.Fields()[QStringLiteral("Nom")].Value(); }), 3167);
    EXPECT_EQ(rs.RecordCount(), 8);
    EXPECT_EQ(copy.RecordCount(), 7);
    // Clones of a read-only set share its copied result.
    Recordset grouped = db.OpenRecordset(QStringLiteral("SELECT Ville, Count(*) AS N FROM Clients GROUP BY Ville"));
    Recordset second = grouped.Clone();
    grouped.Close();
    second.MoveLast();
    EXPECT_EQ(second.RecordCount(), 4);
    EXPECT_EQ(rowsOf(second).size(), 4);
}

// Sets of many pages, read to the end and back whatever the form of their keys.
class LongRecordsets : public QueryFixture {
protected:
    static constexpr int kRows = 3000;
    void SetUp() override {
        QueryFixture::SetUp();
        addGrand(db, kRows);
    }
    // The IDs of a set read forward to the end, checking every field of every record.
    static std::vector<int> readForward(Recordset& rs) {
        std::vector<int> ids;
        const Field id = rs.Fields()[QStringLiteral("ID")], nom = rs.Fields()[QStringLiteral("Nom")], montant = rs.Fields()[QStringLiteral("Montant")];
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const int n = id.Value().toInt();
            EXPECT_EQ(nom.Value(), QVariant(QStringLiteral("Nom%1").arg(n))) << "at " << ids.size();
            EXPECT_EQ(montant.Value(), QVariant(n * 1.5)) << "at " << ids.size();
            ids.push_back(n);
        }
        return ids;
    }
};

TEST_F(LongRecordsets, EveryRecordComesOnceInTheSetsOrder) {
    std::vector<int> all(kRows), thirds, down;
    for (int i = 0; i < kRows; ++i) all[size_t(i)] = i + 1;
    for (int i = 3; i <= kRows; i += 3) thirds.push_back(i);
    down.assign(all.rbegin(), all.rend());
    const struct {
        const char* sql;
        const std::vector<int>& ids;
    } cases[] = {
        {"SELECT * FROM Grand", all},                                   // every row of the table
        {"SELECT * FROM Grand WHERE ID Mod 3 = 0", thirds},            // keys with gaps
        {"SELECT * FROM Grand ORDER BY ID DESC", down},                 // keys descending
        {"SELECT DISTINCT ID, Nom, Montant FROM Grand ORDER BY ID", all},  // a copied result
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs = db.OpenRecordset(QString::fromUtf8(c.sql));
        EXPECT_EQ(rs.RecordCount(), qint64(c.ids.size()));
        EXPECT_EQ(readForward(rs), c.ids);
        // Backward from the end, and rows by position for a grid.
        std::vector<int> back;
        for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) back.push_back(rs.Fields()[QStringLiteral("ID")].Value().toInt());
        EXPECT_EQ(back, std::vector<int>(c.ids.rbegin(), c.ids.rend()));
        for (qint64 p : {qint64(c.ids.size()) - 1, qint64(0), qint64(c.ids.size()) / 2, qint64(65)}) {
            const auto rows = rs.ReadRows(p, 1);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].at(0).toInt(), c.ids[size_t(p)]);
            EXPECT_EQ(rs.PositionOf(rs.BookmarkAt(p)), p);
        }
    }
}

TEST_F(LongRecordsets, AWholeTableListsItsRowsInTheTablesOrder) {
    // Rows deleted and one added with a small ID: the set lists the rows that are left, the new
    // one last, as the table holds them.
    db.Execute(QStringLiteral("DELETE FROM Grand WHERE ID = 1 OR ID BETWEEN 100 AND 199"));
    db.Execute(QStringLiteral("INSERT INTO Grand (ID, Nom, Montant) VALUES (0, 'Nom0', 0)"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Grand"));
    std::vector<int> expected;
    for (int i = 2; i <= kRows; ++i)
        if (i < 100 || i > 199) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(rs.RecordCount(), qint64(expected.size()));
    EXPECT_EQ(readForward(rs), expected);
}

TEST_F(LongRecordsets, WritesWhileReadingAWholeTable) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Grand"));
    Recordset other = rs.Clone();
    const Field id = rs.Fields()[QStringLiteral("ID")], nom = rs.Fields()[QStringLiteral("Nom")];
    // Deleted through the set, at its ends and in its middle; the positions follow.
    rs.MoveFirst();
    rs.Delete();
    rs.MoveLast();
    rs.Delete();
    rs.setAbsolutePosition(1499);
    EXPECT_EQ(id.Value().toInt(), 1501);
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(id.Value().toInt(), 1502);
    EXPECT_EQ(rs.AbsolutePosition(), 1499);
    EXPECT_EQ(rs.RecordCount(), kRows - 3);
    const QVariant mark = rs.Bookmark();
    rs.MoveFirst();
    rs.setBookmark(mark);
    EXPECT_EQ(id.Value().toInt(), 1502);
    rs.FindFirst(QStringLiteral("[ID] = 2500"));
    EXPECT_EQ(rs.AbsolutePosition(), 2497);
    // The clone kept every key: the records deleted read as deleted there.
    EXPECT_EQ(other.RecordCount(), kRows);
    for (qint64 p : {0, 1500, kRows - 1}) EXPECT_TRUE(other.IsDeletedAt(p)) << p;
    EXPECT_FALSE(other.IsDeletedAt(1501));
    // A record added joins the end of the set.
    rs.AddNew();
    rs.Fields()[QStringLiteral("ID")].setValue(kRows + 1);
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Nouveau"));
    rs.Update();
    rs.MoveLast();
    EXPECT_EQ(nom.Value(), QVariant(QStringLiteral("Nouveau")));
    EXPECT_EQ(rs.RecordCount(), kRows - 2);

    // Another connection writes while the set is read forward: the records not read yet show the
    // writes, a record deleted reads as deleted at its place.
    Recordset loop = db.OpenRecordset(QStringLiteral("SELECT * FROM Grand"));
    const Field loopNom = loop.Fields()[QStringLiteral("Nom")];
    loop.MoveFirst();
    for (int i = 0; i < 100; ++i) {
        loopNom.Value();
        loop.MoveNext();
    }
    Database second = ws().OpenDatabase(file);
    second.Execute(QStringLiteral("UPDATE Grand SET Nom = 'Changé' WHERE ID = 2000"));
    second.Execute(QStringLiteral("DELETE FROM Grand WHERE ID = 2600"));
    second.Close();
    int changed = 0, deleted = 0;
    for (; !loop.Eof(); loop.MoveNext()) {
        if (errorOf([&] { changed += loopNom.Value() == QVariant(QStringLiteral("Changé")); }) == 3167) ++deleted;
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Recordsets, ClosingTheDatabaseClosesItsSets) {
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Clients"));
    Recordset grouped = db.OpenRecordset(QStringLiteral("SELECT Ville, Count(*) FROM Clients GROUP BY Ville"));
    Field nom = rs.Fields()[QStringLiteral("Nom")];
    rs.Edit();
    db.Close();
    EXPECT_FALSE(rs.IsOpen());
    Field orphan;
    {
        Database again = ws().OpenDatabase(file);
        orphan = again.OpenRecordset(QStringLiteral("SELECT * FROM Clients")).Fields()[QStringLiteral("Nom")];
    }
    EXPECT_EQ(errorOf([&] { orphan.Value(); }), 3420) << "a field outliving its set";
    const std::vector<std::function<void()>> calls = {
        [&] { rs.MoveNext(); },   [&] { rs.RecordCount(); },      [&] { nom.Value(); },          [&] { rs.Update(); },
        [&] { rs.Fields(); },     [&] { rs.ReadRows(0, 10); },    [&] { rs.OpenRecordset(); },   [&] { grouped.MoveLast(); },
        [&] { rs.Bookmark(); },   [&] { rs.FindFirst(QStringLiteral("ID = 1")); }, [&] { rs.Clone(); }, [&] { rs.Eof(); },
    };
    for (const auto& call : calls) EXPECT_EQ(errorOf(call), 3420);
    // Closing a set alone closes only that set.
    db = ws().OpenDatabase(file);
    Recordset a = db.OpenRecordset(QStringLiteral("SELECT * FROM Clients"));
    Recordset b = a.Clone();
    a.Close();
    EXPECT_EQ(errorOf([&] { a.MoveFirst(); }), 3420);
    b.MoveLast();
    EXPECT_EQ(b.Fields()[QStringLiteral("ID")].Value().toInt(), 8);
}

}  // namespace
