// The Jet dialect checked by the rows each statement returns on the fixture (never by the text
// it translates to).

#include "JetFixture.h"
#include "engine/ZoneGuard.h"

#include <gtest/gtest.h>

using namespace jettest;

namespace {

struct Case {
    const char* sql;
    QStringList expected;
    bool anyOrder = false;  // compare as sets (rows that tie in the ORDER BY)
};

void checkCases(const Fixture& f, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            QStringList rows = f.query(QString::fromUtf8(c.sql));
            QStringList expected = c.expected;
            if (c.anyOrder) {
                rows.sort();
                expected.sort();
            }
            EXPECT_EQ(rows.join(QStringLiteral(" / ")).toStdString(), expected.join(QStringLiteral(" / ")).toStdString());
        } catch (const engine::EngineError& e) {
            ADD_FAILURE() << e.number() << " " << e.description().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The first column of each row (the ID) of a SELECT *.
QStringList ids(const QStringList& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.section(QLatin1Char('|'), 0, 0);
    return out;
}

}  // namespace

TEST(JetDialect, NamesLiteralsAndOperators) {
    Fixture f;
    checkCases(f, {
        // names in brackets, qualified, aliases, T.*
        {"SELECT [ID] FROM [Clients] WHERE [Ville] = 'Lyon' ORDER BY [ID]", {"3", "5", "8", "13"}},
        {"SELECT [Clients].[ID] FROM Clients WHERE Clients.Code > 100 ORDER BY Clients!ID", {"11", "12", "13"}},
        {"SELECT c.ID FROM Clients AS c WHERE c.Nom = 'Martin'", {"4"}},
        {"SELECT c.ID FROM Clients c WHERE [c].[Nom] = 'Martin'", {"4"}},
        {"SELECT c.* FROM Clients c WHERE c.ID = 4", {"4|Martin|Paris|75001|NULL|NULL|0|NULL"}},
        {"SELECT [Mon Champ] FROM [Ma Table] WHERE [Ma Table].ID = 4", {"z"}},
        // strings in both quotes; text compared without regard to case, accents kept
        {"SELECT ID FROM Clients WHERE Nom = \"O'Brien\" OR Nom = 'O''Brien'", {"8"}},
        {"SELECT ID FROM Clients WHERE Nom = 'DUPONT' ORDER BY ID", {"1", "2", "5", "10"}},
        {"SELECT ID FROM Clients WHERE Nom = 'eric'", {}},
        {"SELECT ID FROM Clients WHERE Nom = 'ÉRIC'", {"6"}},
        // dates
        {"SELECT ID FROM Clients WHERE DateCreation = #12/25/2000# ORDER BY ID", {"1", "10"}},
        {"SELECT ID FROM Clients WHERE DateCreation = #12/25/2000 10:30:00#", {"3"}},
        {"SELECT ID FROM Clients WHERE DateCreation > #01/01/2001# ORDER BY ID", {"6", "7", "8", "9"}},
        {"SELECT ID FROM Clients WHERE DateCreation = '25/12/2000' ORDER BY ID", {"1", "10"}},
        {"SELECT ID FROM Clients WHERE DateCreation = #25/12/2000# OR DateCreation = #2010-07-14# ORDER BY ID", {"1", "6", "10"}},
        {"SELECT ID FROM Clients WHERE DateCreation + 7 = #01/01/2001# ORDER BY ID", {"1", "10"}},
        // True / False
        {"SELECT ID FROM Clients WHERE Actif = True ORDER BY ID", {"1", "3", "5", "7", "9", "10"}},
        {"SELECT ID FROM Clients WHERE Actif AND Ville = 'Nice'", {"9"}},
        {"SELECT ID FROM Clients WHERE NOT Actif AND Ville = 'Nice'", {"6"}},
        {"SELECT ID FROM Clients WHERE Actif = False AND Code < 50 ORDER BY ID", {"2"}},
        {"SELECT True, False, Actif FROM Clients WHERE ID = 1", {"-1|0|-1"}},
        // & concatenation: Null only when both sides are; each type in its text form
        {"SELECT Nom & '-' & Ville FROM Clients WHERE ID IN (1, 7, 11) ORDER BY ID", {"Dupont-Paris", "-Paris", "Petit-"}},
        {"SELECT Code & '', DateCreation & '', Montant & '', Actif & '' FROM Clients WHERE ID = 3",
         {"30|25/12/2000 10:30:00|50.25|Vrai"}},
        {"SELECT Nom & Ville FROM Clients WHERE ID = 13", {"Lyon"}},
        {"SELECT Nom + Ville FROM Clients WHERE ID IN (1, 13) ORDER BY ID", {"DupontParis", "NULL"}},
        // Mod, \, ^ and Jet's precedence
        {"SELECT 17 Mod 5, 17 \\ 5, 7.6 \\ 2, -7 Mod 3, 2 + 3 * 4, -2 ^ 2, 2 ^ 3 ^ 2, 10 - 2 - 3, 'a' & 1 + 2",
         {"2|3|4|-1|14|-4.0|64.0|5|a3"}},
        {"SELECT ID FROM Clients WHERE NOT Ville = 'Paris' AND Actif ORDER BY ID", {"3", "5", "9"}},
        {"SELECT ID FROM Clients WHERE Ville = 'Nice' OR Ville = 'Lyon' AND Actif ORDER BY ID", {"3", "5", "6", "9"}},
        {"SELECT ID FROM Clients WHERE NOT Nom IS NULL AND NOT Nom Like 'd*' ORDER BY ID", {"4", "6", "8", "9", "11", "12"}},
        // currency: compared and computed on the amount
        {"SELECT ID FROM Clients WHERE Montant > 100 ORDER BY ID", {"1", "2", "5", "10"}},
        {"SELECT ID FROM Clients WHERE Montant = 100.5", {"1"}},
        {"SELECT ID FROM Clients WHERE Montant BETWEEN 50 AND 100 ORDER BY ID", {"3", "8"}},
        {"SELECT ID FROM Clients WHERE Montant + 1 > 101 ORDER BY ID", {"1", "2", "5", "10"}},
        {"SELECT Montant * 2, Montant / 2, Montant + Montant FROM Clients WHERE ID = 1", {"2010000|50.25|2010000"}},
        // keywords in any case, any white space, a trailing ;
        {"select id\n  from\tclients   where id=1 ;  ", {"1"}},
        {"SeLeCt ID FrOm Clients WhErE ID = 2;", {"2"}},
    });
}

TEST(JetDialect, LikePatterns) {
    Fixture f;
    checkCases(f, {
        {"SELECT ID FROM Clients WHERE Nom Like 'du*' ORDER BY ID", {"1", "2", "3", "5", "10"}},
        {"SELECT ID FROM Clients WHERE Nom LIKE 'D?pont' ORDER BY ID", {"1", "2", "5", "10"}},
        {"SELECT ID FROM Clients WHERE Nom Like '*%*'", {"9"}},
        {"SELECT ID FROM Clients WHERE Nom Like '*_*'", {"9"}},
        {"SELECT ID FROM Clients WHERE Nom Like '%'", {}},
        {"SELECT ID FROM Clients WHERE Nom Like '[!d]*' ORDER BY ID", {"4", "6", "8", "9", "11", "12"}},
        {"SELECT ID FROM Clients WHERE Nom Like '[a-e]*' ORDER BY ID", {"1", "2", "3", "5", "10"}},
        {"SELECT ID FROM Clients WHERE Nom Like '[mp]*' ORDER BY ID", {"4", "11", "12"}},
        {"SELECT ID FROM Clients WHERE Nom Like '#*'", {"9"}},
        {"SELECT ID FROM Clients WHERE Nom Like 'é*'", {"6"}},
        {"SELECT ID FROM Clients WHERE Nom Like 'e*'", {}},
        {"SELECT ID FROM Clients WHERE Nom Like '*['']*'", {"8"}},
        {"SELECT ID FROM Clients WHERE Nom Not Like 'd*' ORDER BY ID", {"4", "6", "8", "9", "11", "12"}},
        // numbers, dates, currency and booleans match their text form
        {"SELECT ID FROM Clients WHERE Code Like '1*' ORDER BY ID", {"1", "10", "11", "12", "13"}},
        {"SELECT ID FROM Clients WHERE DateCreation Like '25/12/2000*' ORDER BY ID", {"1", "3", "10"}},
        {"SELECT ID FROM Clients WHERE Montant Like '100*' ORDER BY ID", {"1", "5"}},
        {"SELECT ID FROM Clients WHERE Actif Like 'V*' AND Code < 40 ORDER BY ID", {"1", "3"}},
        // a pattern from a column, compiled per row (a Null name leaves the pattern "*")
        {"SELECT ID FROM Clients WHERE 'Dupont et fils' Like Nom & '*' ORDER BY ID", {"1", "2", "5", "7", "10", "13"}},
    });
}

TEST(JetDialect, PredicatesAndClauses) {
    Fixture f;
    checkCases(f, {
        {"SELECT ID FROM Clients WHERE Ville IN ('paris', 'NICE') ORDER BY ID", {"1", "2", "4", "6", "7", "9", "10"}},
        {"SELECT ID FROM Clients WHERE ID NOT IN (1, 2, 3) AND ID < 6 ORDER BY ID", {"4", "5"}},
        {"SELECT ID FROM Clients WHERE DateCreation IN (#12/25/2000#) ORDER BY ID", {"1", "10"}},
        {"SELECT ID FROM Clients WHERE ID IN (SELECT ClientID FROM Commandes) ORDER BY ID", {"1", "3", "5"}},
        {"SELECT ID FROM Clients WHERE ID BETWEEN 3 AND 5 ORDER BY ID", {"3", "4", "5"}},
        {"SELECT ID FROM Clients WHERE Nom BETWEEN 'd' AND 'e' ORDER BY ID", {"1", "2", "3", "5", "10"}},
        {"SELECT ID FROM Clients WHERE ID NOT BETWEEN 2 AND 12 ORDER BY ID", {"1", "13"}},
        {"SELECT ID FROM Clients WHERE Nom IS NULL ORDER BY ID", {"7", "13"}},
        {"SELECT Count(*) FROM Clients WHERE Nom IS NOT NULL", {"11"}},
        {"SELECT DISTINCT Ville FROM Clients WHERE Ville IS NOT NULL ORDER BY Ville", {"Lyon", "Nice", "Paris"}},
        {"SELECT DISTINCTROW Ville FROM Clients WHERE ID < 3", {"Paris", "Paris"}},
        {"SELECT DISTINCT Nom AS Champ FROM Clients ORDER BY Nom",
         {"NULL", "100%_x", "Dupont", "Durand", "Éric", "Martin", "O'Brien", "Petit"}},
        {"SELECT TOP 2 ID FROM Clients ORDER BY Code DESC", {"13", "12"}},
        {"SELECT TOP 25 PERCENT ID FROM Clients ORDER BY ID", {"1", "2", "3", "4"}},
        // grouping
        {"SELECT Ville, Count(*) FROM Clients WHERE Ville IS NOT NULL GROUP BY Ville HAVING Count(*) > 2 ORDER BY Ville",
         {"Lyon|4", "Paris|5"}},
        {"SELECT Sum(Montant), Count(Montant), Max(Montant) FROM Clients WHERE Ville = 'Lyon'", {"11572400|4|10000000"}},
        {"SELECT Avg(Code), Min(Nom), Max(Nom) FROM Clients WHERE ID IN (1, 3)", {"20.0|Dupont|Durand"}},
        {"SELECT Min(Nom), Max(Nom) FROM Clients", {"100%_x|Petit"}},
        {"SELECT First(Nom), Last(Nom) FROM Clients WHERE ID IN (1, 2, 3)", {"Dupont|Durand"}},
        {"SELECT Ville, Sum(Code) AS Total FROM Clients GROUP BY Ville HAVING Ville = 'Nice'", {"Nice|150"}},
        // HAVING without GROUP BY: all the rows make one group, even none, whatever the list holds
        {"SELECT Count(*) FROM Clients HAVING Count(*) > 12", {"13"}},
        {"SELECT Count(*) FROM Clients HAVING Count(*) > 13", {}},
        {"SELECT 'plusieurs', 1 + 1 FROM Clients WHERE Ville = 'Nice' HAVING Count(*) > 1", {"plusieurs|2"}},
        {"SELECT 'aucun' FROM Clients WHERE ID > 100 HAVING Count(*) = 0", {"aucun"}},
        {"SELECT UCase(Ville), Count(*) FROM Clients GROUP BY UCase(Ville) ORDER BY UCase(Ville)",
         {"NULL|2", "LYON|4", "NICE|2", "PARIS|5"}},
        // sub-queries: correlated, scalar, in FROM
        {"SELECT ID FROM Clients WHERE EXISTS (SELECT * FROM Commandes WHERE Commandes.ClientID = Clients.ID) ORDER BY ID",
         {"1", "3", "5"}},
        {"SELECT ID, (SELECT Count(*) FROM Commandes WHERE ClientID = Clients.ID) FROM Clients WHERE ID <= 3 ORDER BY ID",
         {"1|2", "2|0", "3|1"}},
        {"SELECT q.ID FROM (SELECT ID, Nom FROM Clients WHERE Ville = 'Nice') AS q ORDER BY q.ID", {"6", "9"}},
        // joins
        {"SELECT Clients.Nom, Commandes.Num FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Commandes.Num",
         {"Dupont|1", "Dupont|2", "Durand|3", "DUPONT|5"}},
        {"SELECT c.ID, o.Num FROM Clients c LEFT JOIN Commandes o ON c.ID = o.ClientID WHERE c.ID <= 3 ORDER BY c.ID, o.Num",
         {"1|1", "1|2", "2|NULL", "3|3"}},
        {"SELECT o.Num, c.Nom FROM Clients AS c RIGHT OUTER JOIN Commandes AS o ON c.ID = o.ClientID WHERE o.Num >= 4 ORDER BY o.Num",
         {"4|NULL", "5|DUPONT"}},
        {"SELECT Commandes.Num, c2.Ville FROM (Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID) "
         "INNER JOIN Clients AS c2 ON c2.ID = Clients.ID WHERE Commandes.Num = 3",
         {"3|Lyon"}},
        {"SELECT Count(*) FROM Clients, Commandes WHERE Clients.ID = Commandes.ClientID", {"4"}},
        // unions
        {"SELECT Nom FROM tmp UNION SELECT Nom FROM tmp ORDER BY Nom", {"a", "b"}},
        {"SELECT Count(*) FROM (SELECT Nom FROM tmp UNION ALL SELECT Nom FROM tmp)", {"8"}},
        {"SELECT ID FROM tmp WHERE ID = 1 UNION SELECT Num FROM Commandes WHERE Num = 5 ORDER BY ID DESC", {"5", "1"}},
        // a saved query used as a table, a linked table
        {"SELECT ID FROM ClientsParis ORDER BY ID", {"1", "2", "4", "7", "10"}},
        {"SELECT Libelle FROM Lien WHERE ID = 2", {"deux"}},
        // an output alias used in the WHERE clause and the sort
        {"SELECT Code * 2 AS Dbl FROM Clients WHERE Dbl > 200 ORDER BY Dbl DESC", {"260", "240", "220"}},
        // SELECT without FROM
        {"SELECT 1 + 1, 'a' & 'b'", {"2|ab"}},
    });
}

// TOP n over a sorted query also returns every row that ties with the n-th in that order
// (Nulls sort first ascending, texts tie without regard to case); without a sort, n rows.
TEST(JetDialect, TopKeepsTheRowsThatTieWithTheLast) {
    Fixture f;
    checkCases(f, {
        // ties at the cut, ascending and descending, on a column not in the list
        {"SELECT TOP 2 ID FROM Clients WHERE DateCreation IS NOT NULL ORDER BY DateCreation", {"5", "1", "10"}, true},
        {"SELECT TOP 1 ID FROM Clients ORDER BY Ville DESC", {"1", "2", "4", "7", "10"}, true},
        {"SELECT TOP 6 ID FROM Clients ORDER BY Ville DESC", {"1", "2", "4", "7", "10", "6", "9"}, true},
        {"SELECT TOP 3 ID FROM Clients WHERE Ville = 'Lyon' ORDER BY Code DESC", {"13", "8", "5"}},
        // two keys: the second splits the ties of the first, or ties as well
        {"SELECT TOP 2 ID FROM Clients ORDER BY Ville, Code", {"11", "12"}},
        {"SELECT TOP 3 ID FROM Clients ORDER BY Ville DESC, Nom", {"7", "1", "2", "10"}, true},
        // Nulls at the cut: first when ascending, last when descending
        {"SELECT TOP 1 ID FROM Clients ORDER BY DateCreation", {"4", "11", "12", "13"}, true},
        {"SELECT TOP 12 ID FROM Clients ORDER BY Ville DESC", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}, true},
        // more than there are rows; no sort: exactly n rows
        {"SELECT TOP 50 ID FROM Clients WHERE Ville = 'Nice' ORDER BY ID", {"6", "9"}},
        {"SELECT Count(*) FROM (SELECT TOP 3 Ville FROM Clients WHERE Ville = 'Paris')", {"3"}},
        // PERCENT: the count rounded up (2 of 13), then the ties
        {"SELECT TOP 10 PERCENT ID FROM Clients ORDER BY Ville DESC", {"1", "2", "4", "7", "10"}, true},
        {"SELECT TOP 10 PERCENT ID FROM Clients ORDER BY ID DESC", {"13", "12"}},
        // DISTINCT counts the distinct rows
        {"SELECT DISTINCT TOP 2 Ville FROM Clients ORDER BY Ville DESC", {"Paris", "Nice"}},
        {"SELECT DISTINCT TOP 1 Ville FROM Clients ORDER BY Ville", {"NULL"}},
        // grouped, sorted by an aggregate; sorted by an output alias, by a column number
        {"SELECT TOP 1 Ville, Count(*) FROM Clients GROUP BY Ville ORDER BY Count(*)", {"NULL|2", "Nice|2"}, true},
        {"SELECT TOP 1 Nom AS N FROM Clients WHERE ID < 4 ORDER BY N", {"Dupont", "dupont"}, true},
        {"SELECT TOP 1 ID, Ville FROM Clients WHERE Ville IS NOT NULL ORDER BY 2", {"3|Lyon", "5|Lyon", "8|Lyon", "13|Lyon"}, true},
        // inside another query, even one that refers to the enclosing row
        {"SELECT ID FROM Clients WHERE ID IN (SELECT TOP 1 c2.ID FROM Clients AS c2 WHERE c2.Ville = Clients.Ville ORDER BY c2.Actif) "
         "ORDER BY ID",
         {"1", "3", "5", "7", "9", "10"}},
        {"SELECT q.ID FROM (SELECT TOP 1 ID, Actif FROM Clients WHERE Ville = 'Nice' ORDER BY Ville) AS q ORDER BY q.ID", {"6", "9"}},
        // a TOP in a union's part takes its n rows
        {"SELECT Count(*) FROM (SELECT TOP 1 ID FROM Clients UNION ALL SELECT TOP 2 ID FROM tmp)", {"3"}},
    });

    // A record set's filter and sort apply to the rows of the TOP, ties included.
    const jet::Translation filtered = jet::translateFiltered(QStringLiteral("SELECT TOP 1 ID, Ville FROM Clients ORDER BY Ville DESC"),
                                                             QStringLiteral("ID > 2"), QStringLiteral("ID DESC"), f.schema);
    EXPECT_EQ(f.run(filtered.sql), (QStringList{"10|paris", "7|Paris", "4|Paris"}));
    // The keys of an updatable TOP query are those of the same rows.
    const jet::Translation keyed = jet::translate(QStringLiteral("SELECT TOP 3 * FROM Clients ORDER BY DateCreation DESC"), f.schema);
    EXPECT_EQ(keyed.baseTable, "Clients");
    QStringList keys = f.run(keyed.keysSql);
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"6", "7", "8", "9"}));
}

TEST(JetDialect, Functions) {
    Fixture f;
    checkCases(f, {
        {"SELECT IIf(Actif, 'oui', 'non'), Nz(Code, -1), UCase(Nom), LCase(Nom), Left(Nom, 3), Right(Nom, 2), Mid(Nom, 2, 3), "
         "Len(Nom), Trim('  a  ') & '|' & LTrim(' b ') & '|' & RTrim(' c ') FROM Clients WHERE ID = 3",
         {"oui|30|DURAND|durand|Dur|nd|ura|6|a|b | c"}},
        {"SELECT Year(DateCreation), Month(DateCreation), Day(DateCreation), Hour(DateCreation), Minute(DateCreation), "
         "CStr(Code), CLng(2.5), CInt(3.5), CDbl('12,5'), Val('12.5 kg'), Abs(-3), Int(-2.5), Fix(-2.5) FROM Clients WHERE ID = 3",
         {"2000|12|25|10|30|30|2|4|12.5|12.5|3|-3.0|-2.0"}},
        {"SELECT Nz(Code, -1), Nz(Nom), Nz(Montant, 0), IIf(Code Is Null, 'vide', 'plein') FROM Clients WHERE ID = 4",
         {"-1|Martin|0|vide"}},
        {"SELECT IIf(Nom Is Null, Null, Len(Nom)) FROM Clients WHERE ID IN (7, 8) ORDER BY ID", {"NULL", "7"}},
        {"SELECT InStr(Nom, 'PO'), InStr(3, 'abcabc', 'a'), UCase('éric') FROM Clients WHERE ID = 1", {"3|4|ÉRIC"}},
        {"SELECT Format(DateCreation, 'dd/mm/yyyy'), Format(Montant, '0.00'), Format(DateCreation, 'yyyy-mm-dd hh:nn'), "
         "Format(1234.5, '#,##0.00'), Format(0.256, '0.0%'), Format(DateCreation, 'Short Date') FROM Clients WHERE ID = 3",
         {QStringLiteral("25/12/2000|50,25|2000-12-25 10:30|1") + QChar(0x00A0) + QStringLiteral("234,50|25,6%|25/12/2000")}},
        {"SELECT Format(DateCreation, 'dddd d mmmm yyyy') FROM Clients WHERE ID = 1", {"lundi 25 décembre 2000"}},
        {"SELECT ID FROM Clients WHERE DateCreation < Date() AND DateCreation < Now() AND ID = 1", {"1"}},
        {"SELECT DateAdd('m', 1, DateCreation), DateDiff('d', #12/01/2000#, DateCreation), CDate('01/02/2003') FROM Clients WHERE ID = 1",
         {QString::number(day(2001, 1, 25), 'f', 1) + "|24|" + QString::number(day(2003, 2, 1), 'f', 1)}},
        {"SELECT Count(*) FROM Clients WHERE Year(DateCreation) = 2000", {"3"}},
    });
}

// Dates have no zone: clock times are taken as written and hours add and count as the clock
// reads, even over the nights when a local zone moves its clocks (in Paris from 02:00 to 03:00 on
// 28/03/2021 and 31/03/2024, back from 03:00 to 02:00 on 27/10/2024).
TEST(JetDialect, ClockTimesWhereTheLocalZoneMovesItsClocks) {
    const enginetest::ZoneGuard paris("Europe/Paris");
    Fixture f;
    checkCases(f, {
        {"SELECT Format(#03/28/2021 02:30#, 'dd/mm/yyyy hh:nn'), Hour(#03/28/2021 02:30#), "
         "Format(DateAdd('h', 1, #03/28/2021 01:30#), 'hh:nn'), DateDiff('h', #03/27/2021 12:00#, #03/28/2021 12:00#)",
         {"28/03/2021 02:30|2|02:30|24"}},
        {"SELECT Format(DateAdd('h', 1, #03/31/2024 01:30#), 'dd/mm/yyyy hh:nn'), DateDiff('h', #03/31/2024 01:00#, #03/31/2024 04:00#), "
         "Format(DateAdd('n', 90, #10/27/2024 01:30#), 'hh:nn'), Format(#03/31/2024 02:30#, 'hh:nn') FROM Clients WHERE ID = 1",
         {"31/03/2024 02:30|3|03:00|02:30"}},
    });
    const QVariant stored = storage::toStorage(QDateTime(QDate(2021, 3, 28), QTime(2, 30)), dbDate);
    EXPECT_EQ(storage::dateText(storage::daysToDate(stored.toDouble())).toStdString(), "28/03/2021 02:30:00");
    EXPECT_EQ(storage::toStorage(QStringLiteral("28/03/2021 02:30"), dbDate), stored);
}

TEST(JetDialect, DuplicatesQuery) {
    Fixture f;
    const struct {
        const char* sql;
        QStringList ids;
    } cases[] = {
        // one field: case differences group together; the two Null names are no duplicates
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1) ORDER BY Nom;",
         {"1", "2", "5", "10", "11", "12"}},
        // two fields: the second one is matched with the outer row; Null towns match nothing
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville] HAVING COUNT(*) > 1 "
         "AND [Ville] = [Clients].[Ville]) ORDER BY Nom, Ville;",
         {"1", "2", "10"}},
        {"SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville],[CP] HAVING COUNT(*) > 1 "
         "AND [Ville] = [Clients].[Ville] AND [CP] = [Clients].[CP]) ORDER BY Nom, Ville, CP;",
         {"1", "10"}},
        // a table named tmp, with another inner alias
        {"SELECT * FROM [tmp] WHERE [Nom] IN (SELECT [Nom] FROM [tmp] AS tmp1 GROUP BY [Nom],[Ville] HAVING COUNT(*) > 1 "
         "AND [Ville] = [tmp].[Ville]) ORDER BY [Nom], [Ville];",
         {"1", "2"}},
        // names with blanks, every one bracketed
        {"SELECT * FROM [Ma Table] WHERE [Mon Champ] IN (SELECT [Mon Champ] FROM [Ma Table] AS tmp GROUP BY [Mon Champ],[Autre Champ] "
         "HAVING COUNT(*) > 1 AND [Autre Champ] = [Ma Table].[Autre Champ]) ORDER BY [Mon Champ], [Autre Champ];",
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList got = ids(f.query(QString::fromUtf8(c.sql)));
        QStringList want = c.ids;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    // The sort by the selected fields groups the duplicates together.
    const QStringList rows = f.query(QStringLiteral(
        "SELECT * FROM Clients WHERE Nom IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1) ORDER BY Nom;"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows.last().contains(QStringLiteral("Petit")));
}

TEST(JetDialect, OutputColumnsNamesAndTypes) {
    Fixture f;
    const jet::Translation t = jet::translate(QStringLiteral("SELECT Nom, Code + 1, Ville AS V, Len(Nom), Nom & 'x', Code > 1, "
                                                             "Montant, Montant * 1.5, DateCreation + 1, Count(*) FROM Clients GROUP BY Nom, Code, Ville, Montant, DateCreation"),
                                              f.schema);
    const struct {
        const char* name;
        int type;
    } want[] = {{"Nom", dbText}, {"Expr1000", dbLong}, {"V", dbText}, {"Expr1001", dbLong}, {"Expr1002", dbText},
                {"Expr1003", dbBoolean}, {"Montant", dbCurrency}, {"Expr1004", dbDouble}, {"Expr1005", dbDate}, {"Expr1006", dbLong}};
    ASSERT_EQ(t.columns.size(), std::size(want));
    for (size_t i = 0; i < t.columns.size(); ++i) {
        EXPECT_EQ(t.columns[i].name.toStdString(), want[i].name);
        EXPECT_EQ(t.columns[i].type, want[i].type) << want[i].name;
    }
    EXPECT_EQ(t.columns[0].baseTable, "Clients");
    EXPECT_EQ(t.columns[0].baseColumn, "Nom");
    EXPECT_EQ(t.columns[0].size, 50);
    EXPECT_TRUE(t.columns[1].baseColumn.isEmpty());
    EXPECT_TRUE(t.baseTable.isEmpty()) << "a grouped query is not updatable";

    // A join whose tables share field names: the output names are qualified.
    const jet::Translation j = jet::translate(QStringLiteral("SELECT * FROM Clients INNER JOIN tmp ON Clients.ID = tmp.ID"), f.schema);
    QStringList names;
    for (const auto& c : j.columns) names << c.name;
    EXPECT_EQ(names.join(","), "Clients.ID,Clients.Nom,Clients.Ville,CP,Montant,DateCreation,Actif,Code,tmp.ID,tmp.Nom,tmp.Ville");
    EXPECT_EQ(f.run(j.sql).size(), 4);
}

// Yes, No, On and Off are the Boolean constants, as True and False; in brackets, or as the field
// of a named table, they stay names.
TEST(JetDialect, YesNoOnOffAreBooleanConstants) {
    Fixture f;
    f.exec("CREATE TABLE Options (ID INTEGER PRIMARY KEY, \"Yes\" TEXT COLLATE JETGEN, \"No\" INTEGER, \"On\" INTEGER)");
    f.exec("INSERT INTO Options VALUES (1, 'oui', 7, 1), (2, 'non', 8, 0)");
    f.schema.add({QStringLiteral("Options"), QStringLiteral("main"), {}, {
        {QStringLiteral("ID"), dbLong, 0, true, {}},
        {QStringLiteral("Yes"), dbText, 10, false, {}},
        {QStringLiteral("No"), dbLong, 0, false, {}},
        {QStringLiteral("On"), dbLong, 0, false, {}},
    }});
    checkCases(f, {
        {"SELECT ID FROM Clients WHERE Actif = Yes ORDER BY ID", {"1", "3", "5", "7", "9", "10"}},
        {"SELECT ID FROM Clients WHERE Actif = no AND Code < 50 ORDER BY ID", {"2"}},
        {"SELECT ID FROM Clients WHERE Actif = ON AND Ville = 'Nice'", {"9"}},
        {"SELECT ID FROM Clients WHERE Actif <> Off AND Ville = 'Nice'", {"9"}},
        {"SELECT Yes, No, On, Off, Yes = True, IIf(No, 'a', 'b')", {"-1|0|-1|0|-1|b"}},
        {"SELECT Count(*) FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID AND Clients.Actif = On", {"4"}},
        // names
        {"SELECT [Yes], [No] FROM Options WHERE [On] = 1", {"oui|7"}},
        {"SELECT Options.No, o.Yes FROM Options, Options AS o WHERE o.[No] = 8 AND Options.[On] = 0", {"8|non"}},
        {"SELECT ID FROM Options ORDER BY [Yes]", {"2", "1"}},
        {"SELECT No, [No] FROM Options WHERE ID = 1", {"0|7"}},
    });
    EXPECT_EQ(f.execute(QStringLiteral("UPDATE Clients SET Actif = No WHERE Actif = Yes AND Ville = 'Lyon'")), 2);
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients WHERE Ville = 'Lyon' AND Actif = Off")), QStringList{"4"});
}

// DISTINCTROW over several tables whose fields come from some of them: one row per record of
// those, however many rows of the others it meets (the customers who placed an order, once
// each), unlike DISTINCT, which compares the values. Over one table, or with fields of every
// table, it changes nothing.
TEST(JetDialect, DistinctRowOverJoinsGivesOneRowPerRecordOfTheListedTables) {
    Fixture f;
    checkCases(f, {
        {"SELECT DISTINCTROW Clients.* FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Clients.ID",
         {"1|Dupont|Paris|75001|1005000|36885.0|-1|10", "3|Durand|Lyon|69001|502500|36885.4375|-1|30",
          "5|DUPONT|Lyon|69002|10000000|36234.0|-1|50"}},
        // Dupont and DUPONT are two records; DISTINCT makes them one value
        {"SELECT DISTINCTROW Nom FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID", {"Dupont", "Durand", "DUPONT"}, true},
        {"SELECT DISTINCT Nom FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID", {"Dupont", "Durand"}, true},
        {"SELECT DISTINCTROW c.ID FROM Commandes AS o, Clients AS c WHERE c.ID = o.ClientID AND o.Total > 0", {"1", "3", "5"}, true},
        {"SELECT DISTINCTROW Commandes.Num FROM Clients RIGHT JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Num < 3",
         {"1", "2"}, true},
        {"SELECT DISTINCTROW Clients.ID FROM Clients LEFT JOIN Commandes ON Clients.ID = Commandes.ClientID WHERE Clients.ID <= 3",
         {"1", "2", "3"}, true},
        // sorted on the other table's field, two listed tables of three: grouped by their records
        {"SELECT DISTINCTROW Clients.ID FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Commandes.Total",
         {"1", "3", "5"}, true},
        {"SELECT DISTINCTROW c.ID, c2.Nom FROM (Clients AS c INNER JOIN Commandes AS o ON c.ID = o.ClientID) "
         "INNER JOIN Clients AS c2 ON c2.ID = c.ID",
         {"1|Dupont", "3|Durand", "5|DUPONT"}, true},
        // every table listed, one table, a TOP: as without DISTINCTROW
        {"SELECT DISTINCTROW Clients.ID, Commandes.Num FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID",
         {"1|1", "1|2", "3|3", "5|5"}, true},
        {"SELECT DISTINCTROW Ville FROM Clients WHERE ID IN (1, 2)", {"Paris", "Paris"}},
        {"SELECT DISTINCTROW TOP 2 Clients.ID FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Clients.ID DESC",
         {"5", "3"}},
    });
    // One listed table: a query of that table, whose records a record set can change.
    const jet::Translation t = jet::translate(
        QStringLiteral("SELECT DISTINCTROW Clients.Nom FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID "
                       "ORDER BY Clients.ID DESC"),
        f.schema);
    EXPECT_EQ(t.baseTable, "Clients");
    EXPECT_EQ(f.run(t.keysSql), (QStringList{"5", "3", "1"}));
    // Fields of both tables, or the grouped form: no keys of one table.
    for (const char* sql : {"SELECT DISTINCTROW * FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID",
                            "SELECT DISTINCTROW Clients.ID FROM Clients INNER JOIN Commandes ON Clients.ID = Commandes.ClientID ORDER BY Total"})
        EXPECT_TRUE(jet::translate(QString::fromUtf8(sql), f.schema).baseTable.isEmpty()) << sql;
}
