// The row sets of the structure windows: the user tables of the open database, the fields and the
// indexes of one table.
#include "StructureFixture.h"

using namespace structuretest;
using orv::gChamps;
using orv::gIndex;
using orv::gTables;

namespace {

class RowSets : public StructureTest {};

TEST_F(RowSets, TablesLeaveOutSystemNamesAndNumberTheRestInOrder) {
    const QString source = Source();
    const QString base = Base(QStringLiteral("Base.mdb"), [&](engine::Database& db) {
        AjouterClients(db);
        // Names beginning with MSys in any case are left out; XMSys and MSy are not system names.
        for (const char* nom : {"msysTemp", "MSYSX", "XMSys", "MSy", "Zones"})
            AjouterTable(db, QString::fromUtf8(nom), {{QStringLiteral("A"), engine::dbLong}});
        Lier(db, QStringLiteral("Lien"), source, QStringLiteral("Stock"));
    });
    Ouvrir(base, true);
    // The engine lists its system tables among the user tables: numbering must not follow it.
    QStringList ordre;
    for (const engine::TableDef t : orv::gDB.TableDefs()) ordre << t.Name();
    ASSERT_LT(ordre.indexOf(QStringLiteral("MSy")), ordre.indexOf(QStringLiteral("MSysColumns")));
    ASSERT_LT(ordre.indexOf(QStringLiteral("MSysColumns")), ordre.indexOf(QStringLiteral("XMSys")));

    gTables.ReDim(1, 2, 0, 5);
    gTables.Set(1, 5, true);  // a tick of an earlier filling
    orv::TablesCharger();
    const QStringList attendues{QStringLiteral("Clients"), QStringLiteral("Lien"), QStringLiteral("MSy"), QStringLiteral("XMSys"), QStringLiteral("Zones")};
    ASSERT_EQ(Noms(gTables), attendues);
    EXPECT_EQ(gTables.LowerBound(2), 0);
    EXPECT_EQ(gTables.UpperBound(2), 5);
    struct Ligne {
        int champs, index;
        bool liee;
    };
    const Ligne lignes[] = {{3, 2, false}, {1, 0, true}, {1, 0, false}, {1, 0, false}, {1, 0, false}};
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(attendues[r - 1].toStdString());
        EXPECT_EQ(gTables.Get(r, 0), QVariant(r));
        EXPECT_EQ(gTables.Get(r, 2), QVariant(lignes[r - 1].champs));
        EXPECT_EQ(gTables.Get(r, 3), QVariant(lignes[r - 1].index));
        EXPECT_EQ(gTables.Get(r, 4), QVariant(lignes[r - 1].liee));
        EXPECT_EQ(gTables.Get(r, 5), QVariant(false));
    }
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(RowSets, TablesWithoutUserTablesOrDatabaseGiveNoRowsAndNoMessage) {
    Ouvrir(Base(QStringLiteral("Vide.mdb"), [](engine::Database&) {}), true);
    orv::TablesCharger();
    EXPECT_EQ(gTables.UpperBound(1), 0);
    EXPECT_EQ(gTables.UpperBound(2), 5);
    Fermer();
    orv::TablesCharger();
    EXPECT_EQ(gTables.UpperBound(1), 0);
    EXPECT_EQ(gTables.UpperBound(2), 5);
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(RowSets, UnreachableLinkKeepsItsRowWithEmptyCounts) {
    const QString source = Source();
    const QString base = Base(QStringLiteral("Base.mdb"), [&](engine::Database& db) { Lier(db, QStringLiteral("Lien"), source, QStringLiteral("Stock")); });
    ASSERT_TRUE(QFile::remove(source));
    Ouvrir(base, true);
    orv::TablesCharger();
    ASSERT_EQ(gTables.UpperBound(1), 1);
    EXPECT_EQ(gTables.Get(1, 1), QVariant(QStringLiteral("Lien")));
    EXPECT_FALSE(gTables.Get(1, 2).isValid());
    EXPECT_FALSE(gTables.Get(1, 3).isValid());
    EXPECT_EQ(gTables.Get(1, 4), QVariant(true));
    EXPECT_EQ(gTables.Get(1, 5), QVariant(false));
    EXPECT_TRUE(prompts->shown.empty());

    // The fields of that link cannot be read: the information box, and no rows.
    prompts->clear();
    orv::ChampsCharger(orv::gDB.TableDefs().Item(QStringLiteral("Lien")));
    EXPECT_EQ(gChamps.UpperBound(1), 0);
    EXPECT_EQ(gChamps.UpperBound(2), 4);
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest m = prompts->messages()[0];
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Erreur 3024\r\n"))) << m.text.toStdString();
    EXPECT_EQ(m.icon, orv::MsgIcon::Information);
    EXPECT_EQ(m.buttons, orv::MsgButtons::OK);
    EXPECT_EQ(m.title, QStringLiteral("OrvaneDB"));
}

TEST_F(RowSets, FieldsCarryTheEditorsTypeLabelsSizesAndDefaults) {
    struct Cas {
        const char* nom;
        int type;
        int taille;
        const char* defaut;
        const char* libelle;  // "" when the cell stays empty
        int tailleLue;
    };
    const Cas cas[] = {
        {"Actif", engine::dbBoolean, 0, "False", "Vrai/Faux", 1},
        {"Octet", engine::dbByte, 0, "0", "", 1},
        {"Entier", engine::dbInteger, 0, "", "Entier", 2},
        {"Long", engine::dbLong, 0, "", "Entier double", 4},
        {"Prix", engine::dbCurrency, 0, "12.5", "", 8},
        {"Simple", engine::dbSingle, 0, "", "Réel", 4},
        {"Double", engine::dbDouble, 0, "", "Réel double", 8},
        {"Jour", engine::dbDate, 0, "Now()", "Date", 8},
        {"Binaire", engine::dbBinary, 0, "", "", 255},
        {"Code", engine::dbText, 20, "\" \"", "Texte", 20},
        {"Image", engine::dbLongBinary, 0, "", "", 0},
        {"Notes", engine::dbMemo, 0, "", "Mémo", 0},
        {"Grand", engine::dbBigInt, 0, "", "", 8},
    };
    std::vector<ChampModele> champs;
    for (const auto& c : cas) champs.push_back({QString::fromUtf8(c.nom), c.type, c.taille, QString::fromUtf8(c.defaut)});
    Ouvrir(Base(QStringLiteral("Base.mdb"), [&](engine::Database& db) { AjouterTable(db, QStringLiteral("Tout"), champs); }), true);
    orv::ChampsCharger(orv::gDB.TableDefs().Item(QStringLiteral("Tout")));
    ASSERT_EQ(gChamps.UpperBound(1), int(std::size(cas)));
    for (int r = 1; r <= gChamps.UpperBound(1); ++r) {
        const Cas& c = cas[r - 1];
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(gChamps.Get(r, 0), QVariant(r));
        EXPECT_EQ(gChamps.Get(r, 1), QVariant(QString::fromUtf8(c.nom)));
        if (*c.libelle) {
            EXPECT_EQ(gChamps.Get(r, 2), QVariant(QString::fromUtf8(c.libelle)));
        } else {
            EXPECT_FALSE(gChamps.Get(r, 2).isValid());
        }
        EXPECT_EQ(gChamps.Get(r, 3), QVariant(c.tailleLue));
        EXPECT_EQ(gChamps.Get(r, 4), QVariant(QString::fromUtf8(c.defaut)));
    }
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(RowSets, IndexesShowTheirFieldListAndFlags) {
    Ouvrir(Base(QStringLiteral("Base.mdb"),
                [](engine::Database& db) {
                    AjouterTable(db, QStringLiteral("T"),
                                 {{QStringLiteral("A"), engine::dbLong}, {QStringLiteral("B"), engine::dbDate}, {QStringLiteral("C"), engine::dbText, 5}},
                                 {{QStringLiteral("PrimaryKey"), QStringLiteral("+A"), true, false},
                                  {QStringLiteral("AB"), QStringLiteral("A;-B")},
                                  {QStringLiteral("C"), QStringLiteral("-C"), false, true}});
                    AjouterTable(db, QStringLiteral("SansIndex"), {{QStringLiteral("A"), engine::dbLong}});
                }),
           true);
    orv::IndexCharger(orv::gDB.TableDefs().Item(QStringLiteral("T")));
    ASSERT_EQ(gIndex.UpperBound(1), 3);
    const QVariantList attendu[] = {
        {1, QStringLiteral("PrimaryKey"), QStringLiteral("+A"), true, false},
        {2, QStringLiteral("AB"), QStringLiteral("+A;-B"), false, false},
        {3, QStringLiteral("C"), QStringLiteral("-C"), false, true},
    };
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c <= 4; ++c) EXPECT_EQ(gIndex.Get(r, c), attendu[r - 1][c]) << r << "," << c;

    orv::IndexCharger(orv::gDB.TableDefs().Item(QStringLiteral("SansIndex")));
    EXPECT_EQ(gIndex.UpperBound(1), 0);
    EXPECT_EQ(gIndex.UpperBound(2), 4);
}

TEST_F(RowSets, ANewTableNotYetAppendedIsListedFromMemory) {
    Ouvrir(Base(QStringLiteral("Base.mdb"), [](engine::Database&) {}), true);
    engine::TableDef t = orv::gDB.CreateTableDef(QStringLiteral("Essai"));
    orv::ChampsCharger(t);
    orv::IndexCharger(t);
    EXPECT_EQ(gChamps.UpperBound(1), 0);
    EXPECT_EQ(gIndex.UpperBound(1), 0);
    EXPECT_TRUE(prompts->shown.empty());

    t.Fields().Append(t.CreateField(QStringLiteral("F1"), engine::dbText, 12));
    engine::Index i = t.CreateIndex(QStringLiteral("I"));
    i.setFields(QStringLiteral("-F1"));
    t.Indexes().Append(i);
    orv::ChampsCharger(t);
    orv::IndexCharger(t);
    EXPECT_EQ(Noms(gChamps), QStringList{QStringLiteral("F1")});
    EXPECT_EQ(gChamps.Get(1, 3), QVariant(12));
    EXPECT_EQ(gIndex.Get(1, 2), QVariant(QStringLiteral("-F1")));
    EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Essai")));
}

}  // namespace
