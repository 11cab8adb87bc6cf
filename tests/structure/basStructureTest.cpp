// Making fields and indexes and adding them to a table definition: defaults by type, size
// conversion, refusals turned into gErreurStructure.
#include "StructureFixture.h"

using namespace structuretest;
using orv::ChampAjouter;
using orv::gErreurStructure;
using orv::IndexAjouter;
using orv::Optionnel;

namespace {

class Creation : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        base = Base(QStringLiteral("Base.mdb"), [](engine::Database& db) { AjouterClients(db); });
        Ouvrir(base, true);
        gErreurStructure.clear();
    }
    engine::TableDef clients() { return orv::gDB.TableDefs().Item(QStringLiteral("Clients")); }
    QString base;
};

TEST_F(Creation, FieldDefaultsByTypeAndGivenDefaults) {
    struct Cas {
        const char* nom;
        int type;
        Optionnel taille;
        Optionnel defaut;
        const char* defautLu;
        bool zeroLongueur;
        int tailleLue;
    };
    const Cas cas[] = {
        {"Code", engine::dbText, QVariant(20), std::nullopt, "\" \"", false, 20},
        {"Notes", engine::dbMemo, std::nullopt, std::nullopt, "", true, 0},
        {"Nombre", engine::dbInteger, std::nullopt, std::nullopt, "0", false, 2},
        {"Quand", engine::dbDate, std::nullopt, std::nullopt, "0", false, 8},
        {"Actif", engine::dbBoolean, std::nullopt, std::nullopt, "0", false, 1},
        {"Taux", engine::dbDouble, std::nullopt, std::nullopt, "0", false, 8},
        // A given default goes unchanged, also an empty one (then no type default applies).
        {"Cinq", engine::dbLong, std::nullopt, QVariant(QStringLiteral("5")), "5", false, 4},
        {"Vide", engine::dbText, QVariant(10), QVariant(QString()), "", false, 10},
        {"MemoVide", engine::dbMemo, std::nullopt, QVariant(QString()), "", false, 0},
        // The size is read only for a text field.
        {"Ignoree", engine::dbLong, QVariant(QStringLiteral("abc")), std::nullopt, "0", false, 4},
        // Sizes: halves to the even neighbour, texts read as numbers.
        {"Moitie1", engine::dbText, QVariant(20.5), std::nullopt, "\" \"", false, 20},
        {"Moitie2", engine::dbText, QVariant(21.5), std::nullopt, "\" \"", false, 22},
        {"Virgule", engine::dbText, QVariant(QStringLiteral(" 12,5 ")), std::nullopt, "\" \"", false, 12},
        {"Point", engine::dbText, QVariant(QStringLiteral("13.5")), std::nullopt, "\" \"", false, 14},
    };
    engine::TableDef t = clients();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_TRUE(ChampAjouter(t, QString::fromUtf8(c.nom), c.type, c.taille, c.defaut)) << gErreurStructure.toStdString();
    }
    Fermer();
    // Read back from the file.
    Ouvrir(base, true);
    t = clients();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const engine::Field f = t.Fields().Item(QString::fromUtf8(c.nom));
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.DefaultValue(), QString::fromUtf8(c.defautLu));
        EXPECT_EQ(f.AllowZeroLength(), c.zeroLongueur);
        EXPECT_EQ(f.Size(), c.tailleLue);
        EXPECT_FALSE(f.Required());
    }
    EXPECT_TRUE(gErreurStructure.isEmpty());
}

TEST_F(Creation, RefusalsComeBackInTheErrorTextAndLeaveTheTable) {
    struct Cas {
        const char* quoi;
        const char* nom;
        int type;
        Optionnel taille;
        int numero;
    };
    const Cas cas[] = {
        {"same name", "nom", engine::dbText, QVariant(10), 3191},
        {"empty name", "", engine::dbLong, std::nullopt, 3125},
        {"size 256", "Long", engine::dbText, QVariant(256), 3259},
        {"size not a number", "Code", engine::dbText, QVariant(QStringLiteral("abc")), 13},
        {"size too large for 32 bits", "Code", engine::dbText, QVariant(3e9), 6},
        {"unknown type", "X", 13, std::nullopt, 3259},
    };
    engine::TableDef t = clients();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_FALSE(ChampAjouter(t, QString::fromUtf8(c.nom), c.type, c.taille));
        EXPECT_TRUE(gErreurStructure.startsWith(QStringLiteral("  "))) << gErreurStructure.toStdString();
        EXPECT_TRUE(gErreurStructure.endsWith(QStringLiteral(" (%1)").arg(c.numero))) << gErreurStructure.toStdString();
        EXPECT_GT(gErreurStructure.size(), 6 + QString::number(c.numero).size());
        if (c.numero == 13) {
            EXPECT_EQ(gErreurStructure, QStringLiteral("  Incompatibilité de type (13)"));
        }
        EXPECT_EQ(t.Fields().Count(), 3);
    }
    // A success keeps the text of the last failure.
    const QString echec = gErreurStructure;
    EXPECT_TRUE(ChampAjouter(t, QStringLiteral("Pays"), engine::dbText, QVariant(20)));
    EXPECT_EQ(gErreurStructure, echec);
    EXPECT_EQ(t.Fields().Count(), 4);
}

TEST_F(Creation, IndexFlagsFollowTheArguments) {
    struct Cas {
        const char* nom;
        const char* champs;
        bool primaire;
        Optionnel unique;
        bool primaireLu, uniqueLu;
    };
    const Cas cas[] = {
        {"PK", "+Id;-Nom", true, std::nullopt, true, true},
        {"Simple", "+Ville", false, std::nullopt, false, false},
        {"Unique", "-Nom", false, QVariant(true), false, true},
        {"NonZero", "+Nom;+Ville", false, QVariant(-1), false, true},
        {"Texte", "+Ville;+Nom", false, QVariant(QStringLiteral("Vrai")), false, true},
    };
    Fermer();
    base = Base(QStringLiteral("Autre.mdb"), [](engine::Database& db) {
        AjouterTable(db, QStringLiteral("Clients"),
                     {{QStringLiteral("Id"), engine::dbLong}, {QStringLiteral("Nom"), engine::dbText, 50}, {QStringLiteral("Ville"), engine::dbText, 30}});
    });
    Ouvrir(base, true);
    engine::TableDef t = clients();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_TRUE(IndexAjouter(t, QString::fromUtf8(c.nom), QString::fromUtf8(c.champs), c.primaire, c.unique)) << gErreurStructure.toStdString();
        const engine::Index i = t.Indexes().Item(QString::fromUtf8(c.nom));
        EXPECT_EQ(i.Fields(), QString::fromUtf8(c.champs));
        EXPECT_EQ(i.Primary(), c.primaireLu);
        EXPECT_EQ(i.Unique(), c.uniqueLu);
    }
    // Primary key with Unique given False: as given.
    t.Indexes().Delete(QStringLiteral("PK"));
    ASSERT_TRUE(IndexAjouter(t, QStringLiteral("PK2"), QStringLiteral("+Id"), true, QVariant(false)));
    EXPECT_TRUE(t.Indexes().Item(QStringLiteral("PK2")).Primary());
    EXPECT_FALSE(t.Indexes().Item(QStringLiteral("PK2")).Unique());

    // Refusals: an unknown field, a second primary key, a name taken.
    const int avant = t.Indexes().Count();
    EXPECT_FALSE(IndexAjouter(t, QStringLiteral("X"), QStringLiteral("+Absent"), false, QVariant(false)));
    EXPECT_TRUE(gErreurStructure.endsWith(QStringLiteral(" (3265)"))) << gErreurStructure.toStdString();
    EXPECT_FALSE(IndexAjouter(t, QStringLiteral("PK3"), QStringLiteral("+Nom"), true));
    EXPECT_TRUE(gErreurStructure.endsWith(QStringLiteral(" (3283)"))) << gErreurStructure.toStdString();
    EXPECT_FALSE(IndexAjouter(t, QStringLiteral("simple"), QStringLiteral("+Nom"), false));
    EXPECT_TRUE(gErreurStructure.endsWith(QStringLiteral(" (3284)"))) << gErreurStructure.toStdString();
    EXPECT_EQ(t.Indexes().Count(), avant);
}

TEST_F(Creation, FieldsAndIndexesOfANewTableReachTheDatabaseWithIt) {
    engine::TableDef t = orv::gDB.CreateTableDef(QStringLiteral("Essai"));
    ASSERT_TRUE(ChampAjouter(t, QStringLiteral("F1"), engine::dbText, QVariant(QStringLiteral("30"))));
    ASSERT_TRUE(ChampAjouter(t, QStringLiteral("F2"), engine::dbDate));
    ASSERT_TRUE(IndexAjouter(t, QStringLiteral("I"), QStringLiteral("+F1;-F2"), false, QVariant(true)));
    EXPECT_FALSE(ChampAjouter(t, QStringLiteral("f1"), engine::dbLong));
    EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Essai")));
    orv::gDB.TableDefs().Append(t);
    Fermer();
    Ouvrir(base, true);
    const engine::TableDef lu = orv::gDB.TableDefs().Item(QStringLiteral("Essai"));
    ASSERT_EQ(lu.Fields().Count(), 2);
    EXPECT_EQ(lu.Fields().Item(0).Size(), 30);
    EXPECT_EQ(lu.Fields().Item(1).DefaultValue(), QStringLiteral("0"));
    EXPECT_EQ(lu.Indexes().Item(QStringLiteral("I")).Fields(), QStringLiteral("+F1;-F2"));
    EXPECT_TRUE(lu.Indexes().Item(QStringLiteral("I")).Unique());
}

// Names and defaults typed by the user are values for the engine, never SQL text.
TEST_F(Creation, QuotesAndSqlInNamesAndDefaultsAreKeptAsTyped) {
    const QString defaut = QStringLiteral("'); DROP TABLE Clients; --");
    const QString nom = QStringLiteral("Prix \"TTC\"; DROP TABLE Clients");
    engine::TableDef t = clients();
    ASSERT_TRUE(ChampAjouter(t, nom, engine::dbText, QVariant(40), QVariant(defaut))) << gErreurStructure.toStdString();
    ASSERT_TRUE(ChampAjouter(t, QStringLiteral("L'été"), engine::dbText, QVariant(10), QVariant(QStringLiteral("'l''été'"))));
    ASSERT_TRUE(IndexAjouter(t, QStringLiteral("Index \"x\"; --"), QStringLiteral("+L'été;-Nom"), false, QVariant(false)));
    orv::gDB.impl()->conn().exec(QStringLiteral("INSERT INTO Clients (Id, Nom) VALUES (1, 'Dupont')"));
    Fermer();
    Ouvrir(base, true);
    t = clients();
    EXPECT_EQ(t.Fields().Item(nom).DefaultValue(), defaut);
    EXPECT_EQ(t.Indexes().Item(QStringLiteral("Index \"x\"; --")).Fields(), QStringLiteral("+L'été;-Nom"));
    EXPECT_EQ(orv::gDB.impl()->conn().scalar(QStringLiteral("SELECT \"L'été\" FROM Clients WHERE Id = 1")), QVariant(QStringLiteral("l'été")));
    EXPECT_EQ(orv::gDB.impl()->conn().scalar(QStringLiteral("SELECT count(*) FROM Clients")).toInt(), 1);
}

TEST(NombreLire, ReadsWholeAndDecimalNumbersOnly) {
    const std::pair<const char*, std::optional<double>> cas[] = {
        {"12", 12.0}, {" 12 ", 12.0}, {"12,5", 12.5}, {"12.5", 12.5}, {"+3", 3.0}, {"-1", -1.0}, {",5", 0.5},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt}, {"1e2", std::nullopt}, {"1.2.3", std::nullopt},
        {"1 000", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(orv::NombreLire(QString::fromUtf8(texte)), attendu) << texte;
}

}  // namespace
