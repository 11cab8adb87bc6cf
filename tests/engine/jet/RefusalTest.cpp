// What the translator refuses, with the engine's numbers: anything but one SELECT, INSERT,
// UPDATE or DELETE statement, unknown names and tables, syntax errors. The database is left as
// it was.

#include "JetFixture.h"

#include <gtest/gtest.h>

using namespace jettest;

namespace {

struct Refusal {
    const char* sql;
    int number;
    const char* inDescription = "";  // a part of the description, when it matters
};

void checkRefusals(const Fixture& f, const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            const jet::Translation t = jet::translate(QString::fromUtf8(c.sql), f.schema);
            ADD_FAILURE() << "translated to " << t.sql.toStdString();
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.inDescription))) << e.description().toStdString();
        }
    }
}

QString snapshot(const Fixture& f) {
    return f.run(QStringLiteral("SELECT * FROM Clients ORDER BY ID")).join('\n') + f.run(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")).join(',');
}

}  // namespace

TEST(JetRefusals, OneStatementOfFourKinds) {
    Fixture f;
    const QString before = snapshot(f);
    checkRefusals(f, {
        {"SELECT * FROM Clients; DELETE FROM Clients", 3142},
        {"DELETE FROM Clients WHERE ID = 1; DROP TABLE Clients", 3142},
        {"SELECT * FROM Clients;;", 3142},
        {"PRAGMA table_info(Clients)", 3129},
        {"ATTACH 'autre.db' AS x", 3129},
        {"DETACH x", 3129},
        {"DROP TABLE Clients", 3129},
        {"CREATE TABLE x (a INTEGER)", 3129},
        {"ALTER TABLE Clients ADD COLUMN x TEXT", 3129},
        {"VACUUM", 3129},
        {"BEGIN", 3129},
        {"TRANSFORM Count(*) SELECT Nom FROM Clients GROUP BY Nom PIVOT Ville", 3129},
        {"(SELECT * FROM Clients)", 3129},
        {"", 3129},
        {"   ", 3129},
        // text that tries to leave its quotes or brackets stays a value or a name
        {"SELECT [Nom\"; DROP TABLE Clients; --] FROM Clients", 3061},
        {"SELECT * FROM Clients WHERE Nom = 'x' -- '", 3075},
    });
    EXPECT_TRUE(f.query(QStringLiteral("SELECT ID FROM Clients WHERE Nom = 'x'' OR 1=1 --'")).isEmpty());
    EXPECT_EQ(snapshot(f), before);
}

TEST(JetRefusals, UnknownNamesAndSyntax) {
    Fixture f;
    checkRefusals(f, {
        {"SELECT Nom FROM Clients WHERE Prenom = 'x'", 3061, "Trop peu de paramètres. 1 attendu."},
        {"SELECT Prenom, Age FROM Clients WHERE Prenom = 'x'", 3061, "2 attendu."},
        {"SELECT Clients.Prenom FROM Clients", 3061},
        {"SELECT x.Nom FROM Clients", 3061},
        {"UPDATE Clients SET Prenom = 'x'", 3061},
        {"DELETE FROM Clients WHERE Prenom = 'x'", 3061},
        {"SELECT * FROM Inconnue", 3078, "'Inconnue'"},
        {"DELETE FROM Inconnue", 3078},
        {"SELECT * FROM Boucle", 3103},
        {"SELECT Nom Ville FROM Clients", 3075, "'Nom Ville'"},
        {"SELECT * FROM Clients WHERE Nom = = 'x'", 3075},
        {"SELECT * FROM Clients WHERE (Nom = 'x'", 3075},
        {"SELECT * FROM Clients WHERE Nom = 'x", 3075},
        {"SELECT * FROM Clients WHERE DateCreation = #31/31/2000#", 3075},
        {"SELECT * FROM Clients WHERE Nom @ 1", 3075},
        {"SELECT * FROM Clients WHERE ([Code] IN ())", 3075},
        {"SELECT * FROM Clients WHERE ([Montant] = 1,5)", 3075},
        {"SELECT * FROM", 3131},
        {"SELECT * FROM Clients INNER JOIN Commandes", 3135},
        {"SELECT FROM Clients", 3141},
        {"SELECT * FROM Clients ORDER Nom", 3138},
        {"INSERT Clients VALUES (1)", 3134},
        {"INSERT INTO Clients (ID) VALUES (1, 2)", 3346},
        {"INSERT INTO Clients (Prenom) VALUES (1)", 3127, "'Prenom'"},
        {"UPDATE Clients Nom = 'x'", 3144},
        {"DELETE Clients", 3128},
        {"UPDATE ClientsParis SET Nom = 'x'", 3073},
        {"SELECT Nom FROM Clients, tmp", 3079},
        {"SELECT Foo(Nom) FROM Clients", 3085},
        {"SELECT Left(Nom) FROM Clients", 3075},
        {"SELECT ID FROM Clients WHERE ID IN (SELECT ID, Nom FROM Clients)", 3306},
        {"SELECT ID FROM Clients UNION SELECT ID, Nom FROM Clients", 3307},
        // grouping
        {"SELECT Nom, Count(*) FROM Clients", 3122, "'Nom'"},
        {"SELECT Nom FROM Clients GROUP BY Ville", 3122},
        {"SELECT Nom FROM Clients HAVING Count(*) > 1", 3122},
        {"SELECT * FROM Clients GROUP BY Nom", 3120},
        {"SELECT Nom FROM Clients WHERE Count(*) > 1", 3096},
        {"SELECT Sum(Count(*)) FROM Clients", 3096},
        {"SELECT Nom FROM Clients GROUP BY Count(*)", 3096},
        // literals that cannot be compared with or written to their column
        {"SELECT * FROM Clients WHERE Code = 'abc'", 3464},
        {"SELECT * FROM Clients WHERE DateCreation = 'pas une date'", 3464},
        {"INSERT INTO Types (ID, Octet) VALUES (1, 300)", 3349},
        {"INSERT INTO Types (ID, Jour) VALUES (1, 'pas une date')", 3464},
        {"UPDATE Types SET Entier = 40000", 3349},
    });
}

// Long chains are written flat; nesting beyond what SQLite's parser takes is "too complex"
// (3360) rather than a failure to prepare.
TEST(JetRefusals, LongChainsRunAndDeepNestingIsRefused) {
    Fixture f;
    QStringList ors, parts;
    for (int i = 1; i <= 120; ++i) {
        ors << QStringLiteral("([ID] = %1)").arg(i);
        parts << QStringLiteral("'x'");
    }
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients WHERE (") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")")),
              QStringList{"13"});
    EXPECT_EQ(f.query(QStringLiteral("SELECT Len(") + parts.join(QStringLiteral(" & ")) + QStringLiteral(" & Nom) FROM Clients WHERE ID = 1")),
              QStringList{"126"});
    EXPECT_EQ(f.query(QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(200) + QStringLiteral(" - 2 * 3")), QStringList{"195"});
    // Sub-queries nested four deep, functions ten deep, are ordinary.
    QString nested = QStringLiteral("(1)");
    for (int i = 0; i < 4; ++i) nested = QStringLiteral("(SELECT ClientID FROM Commandes WHERE ClientID IN %1)").arg(nested);
    EXPECT_EQ(f.query(QStringLiteral("SELECT ID FROM Clients WHERE ID IN ") + nested), QStringList{"1"});
    EXPECT_EQ(f.query(QStringLiteral("SELECT ") + QStringLiteral("Trim(Left(").repeated(5) + QStringLiteral("Nom") +
                      QStringLiteral(", 5))").repeated(5) + QStringLiteral(" FROM Clients WHERE ID = 1")),
              QStringList{"Dupon"});
    // A text literal holding NUL characters stays one value.
    EXPECT_EQ(f.query(QStringLiteral("SELECT Len('a") + QString(300, QChar(0)) + QStringLiteral("b')")), QStringList{"302"});
    // A negative constant in ORDER BY or GROUP BY is no column number.
    EXPECT_EQ(f.query(QStringLiteral("SELECT ID FROM Clients WHERE ID < 3 ORDER BY -4, --1, ID")), (QStringList{"1", "2"}));
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients GROUP BY -2")), QStringList{"13"});
    const std::string minus = "SELECT " + std::string(80, '-') + "Code FROM Clients";
    std::string calls = "SELECT ";
    for (int i = 0; i < 40; ++i) calls += "Abs(";
    calls += "1" + std::string(40, ')');
    const std::string parens = "SELECT " + std::string(300, '(') + "1" + std::string(300, ')');
    checkRefusals(f, {{minus.c_str(), 3360}, {calls.c_str(), 3360}, {parens.c_str(), 3360}});
}

TEST(JetRefusals, FunctionErrorsComeBackWithTheirNumbers) {
    Fixture f;
    const Refusal cases[] = {
        {"SELECT Left(Nom, -1) FROM Clients", 5},
        {"SELECT Mid(Nom, 0) FROM Clients", 5},
        {"SELECT CInt(Code * 1000) FROM Clients", 3349},
        {"SELECT CLng(Nom) FROM Clients WHERE ID = 1", 3464},
        {"SELECT ID FROM Clients WHERE Nom Like '[a'", 93},
        {"SELECT ID FROM Clients WHERE Code = Nom", 3464},
        {"INSERT INTO Types (ID, Entier) SELECT ID, Code * 1000 FROM Clients WHERE ID = 13", 3349},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            f.query(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    EXPECT_TRUE(f.run(QStringLiteral("SELECT * FROM Types")).isEmpty()) << "nothing written by the failed INSERT";
    EXPECT_FALSE(jet::errorFromSqliteMessage("no such table: x").has_value());
}

// A run of one operator is one level of the expression however long it is: a chain of AND or OR
// runs whatever its length (written in balanced groups for SQLite), so do long & chains; a chain
// that SQLite could only take as deep as it is long (+, comparisons), or an expression nested
// past the limit, is refused as too complex (3071), never a crash.
TEST(JetRefusals, LongChainsAndDeepExpressions) {
    Fixture f;
    auto chain = [](int n, const char* op, const char* term) {
        QStringList terms;
        for (int i = 0; i < n; ++i) terms << QString::fromLatin1(term).arg(i % 1000 + 20);
        return terms.join(QLatin1String(op));
    };
    // 5,000 and 200,000 terms: the customers whose ID is none of 20 to 1019
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients WHERE ") + chain(5000, " AND ", "ID <> %1")), QStringList{"13"});
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients WHERE Ville = 'Nice' AND ") + chain(200000, " AND ", "[ID] <> %1")),
              QStringList{"2"});
    EXPECT_EQ(f.query(QStringLiteral("SELECT Count(*) FROM Clients WHERE ID = 13 OR ") + chain(5000, " OR ", "ID = %1")), QStringList{"1"});
    const QString parts = chain(5000, " & ", "'%1'");
    const qsizetype length = parts.size() - 4999 * 3 - 5000 * 2 + 6;  // without the " & " and quotes, with "Dupont"
    EXPECT_EQ(f.query(QStringLiteral("SELECT Len(") + parts + QStringLiteral(" & Nom) FROM Clients WHERE ID = 1")),
              QStringList{QString::number(length)});
    // Long runs of Xor, And, Or of whole numbers (bit by bit) and of truth values: 41 times the
    // code, 41 times a true value
    auto times41 = [](const char* term, const char* op) { return QStringList(41, QString::fromLatin1(term)).join(QLatin1String(op)); };
    EXPECT_EQ(f.query(QStringLiteral("SELECT ") + times41("Code", " XOR ") + QStringLiteral(", ") + times41("Code", " AND ") +
                      QStringLiteral(", ") + times41("Code", " OR ") + QStringLiteral(", ") + times41("Actif", " XOR ") +
                      QStringLiteral(", ") + times41("(Code < 5)", " XOR ") + QStringLiteral(" FROM Clients WHERE ID = 1")),
              QStringList{"10|10|10|-1|0"});
    // Whole numbers combined bit by bit until a truth value comes in, as read from the left.
    EXPECT_EQ(f.query(QStringLiteral("SELECT 12 AND 10 AND 8, 1 AND 2 AND True, 1 OR 2 OR 4 FROM Clients WHERE ID = 1")),
              QStringList{"8|0|7"});

    // Chains that SQLite would have to nest as deep as they are long: either they run, or they
    // are refused as too complex, around its limit of 1000 levels.
    bool ran = false, refused = false;
    for (int n = 900; n <= 1100; n += 25) {
        for (const char* op : {" + ", " * ", " - "}) {
            const QString sql = QStringLiteral("SELECT ID FROM Clients WHERE ") + chain(n, op, "Code") + QStringLiteral(" > 0");
            SCOPED_TRACE((QString::number(n) + QLatin1String(op)).toStdString());
            try {
                f.query(sql);
                ran = true;
            } catch (const engine::EngineError& e) {
                EXPECT_EQ(e.number(), 3071) << e.description().toStdString();
                refused = true;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
    EXPECT_TRUE(ran && refused);
    // Past SQLite's limit at once, or nested past the limit of the dialect.
    const std::string plus = "SELECT " + chain(200000, " + ", "%1").toStdString();
    const std::string compared = "SELECT ID FROM Clients WHERE " + chain(400, " = ", "Code").toStdString();
    std::string isNull = "SELECT ID FROM Clients WHERE Nom";
    for (int i = 0; i < 300; ++i) isNull += " IS NULL";
    checkRefusals(f, {{plus.c_str(), 3071, "trop complexe"}, {compared.c_str(), 3071}, {isNull.c_str(), 3071}});
}
