// Writing structure files (Ctrl+C of the table list): the bytes of the file, the name the save
// dialog gives, what the format cannot hold left out and listed, and the failures that leave an
// earlier file as it was.
#include "FichiersFixture.h"
#include "support/FileSizeLimit.h"

using namespace structuretest;

namespace {

class Ecriture : public FichiersTest {
protected:
    // Exemple.mdb: the table Clients with a counter Code, a text Nom that accepts empty texts, a
    // primary key on Code and an index Nom on two fields.
    QString Exemple() {
        return Base(QStringLiteral("Exemple.mdb"), [](engine::Database& db) {
            engine::TableDef t = db.CreateTableDef(QStringLiteral("Clients"));
            engine::Field code = t.CreateField(QStringLiteral("Code"), engine::dbLong);
            code.setAttributes(engine::dbAutoIncrField);
            t.Fields().Append(code);
            engine::Field nom = t.CreateField(QStringLiteral("Nom"), engine::dbText, 50);
            nom.setAllowZeroLength(true);
            t.Fields().Append(nom);
            engine::Index pk = t.CreateIndex(QStringLiteral("PrimaryKey"));
            pk.setFields(QStringLiteral("+Code"));
            pk.setPrimary(true);
            pk.setUnique(true);
            t.Indexes().Append(pk);
            engine::Index noms = t.CreateIndex(QStringLiteral("Nom"));
            noms.setFields(QStringLiteral("+Nom;+Code"));
            t.Indexes().Append(noms);
            db.TableDefs().Append(t);
        });
    }
};

TEST_F(Ecriture, TheExampleFileByteForByte) {
    Ouvrir(Exemple(), true);
    liste().Show();
    liste().TDBGrid1->view()->setFocus();
    prompts->fileAnswers.push_back(Programme(QStringLiteral("DAOExemple.str")));
    QTest::keyClick(liste().TDBGrid1->view(), Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(Octets(Programme(QStringLiteral("DAOExemple.str"))), QByteArray("<BASE>Exemple.mdb\r\n"
                                                                              "<TABLE>Clients\r\n"
                                                                              "<FIELD>Code;4;4;;Faux;Faux;17\r\n"
                                                                              "<FIELD>Nom;10;50;;Faux;Vrai;2\r\n"
                                                                              "<INDEX>PrimaryKey;+Code;Vrai;Vrai\r\n"
                                                                              "<INDEX>Nom;+Nom\xA4+Code;Faux;Faux\r\n"
                                                                              "<\\BASE>\r\n"));
    EXPECT_EQ(orv::gFichierStructure, QStringLiteral("DAOExemple.str"));
    // The save dialog: its filter, the proposal, the program folder, no question on replacing.
    ASSERT_EQ(prompts->shown.size(), 2u);
    const orv::FileRequest& dialogue = prompts->shown[0].file;
    EXPECT_EQ(dialogue.kind, orv::FileRequest::Kind::Save);
    EXPECT_EQ(dialogue.filter, QStringLiteral("Fichiers de structures|DAO*.str|Tous les fichiers|*.*"));
    EXPECT_EQ(dialogue.fileName, QStringLiteral("DAOExemple"));
    EXPECT_EQ(dialogue.directory, orv::programFolder());
    EXPECT_FALSE(dialogue.confirmOverwrite);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Fichier généré"));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
}

TEST_F(Ecriture, LocalTablesOnlyWithAccentsDefaultsAndEmptyTables) {
    const QString source = Source();
    const QString base = Base(QStringLiteral("Base.mdb"), [&](engine::Database& db) {
        AjouterTable(db, QStringLiteral("Zébu"),
                     {{QStringLiteral("Prénom"), engine::dbText, 30, QStringLiteral("\"Élise\"")},
                      {QStringLiteral("Âge"), engine::dbInteger, 0, QStringLiteral("18")},
                      {QStringLiteral("Notes"), engine::dbMemo}},
                     {{QStringLiteral("Identité"), QStringLiteral("+Prénom;-Âge"), false, true}});
        // A table without index: its field lines only.
        AjouterTable(db, QStringLiteral("Arbres"), {{QStringLiteral("Espèce"), engine::dbText, 40}});
        Lier(db, QStringLiteral("Lien"), source, QStringLiteral("Stock"));
    });
    Ouvrir(base, true);
    Ecrire(Programme(QStringLiteral("DAOBase.str")));
    // In the engine's order of tables; linked and system tables are left out.
    EXPECT_EQ(Octets(Programme(QStringLiteral("DAOBase.str"))), Lignes({
                                                                    "<BASE>Base.mdb",
                                                                    "<TABLE>Arbres",
                                                                    "<FIELD>Esp\xE8" "ce;10;40;;Faux;Faux;2",
                                                                    "<TABLE>Z\xE9" "bu",
                                                                    "<FIELD>Pr\xE9nom;10;30;\"\xC9lise\";Faux;Faux;2",
                                                                    "<FIELD>\xC2ge;3;2;18;Faux;Faux;1",
                                                                    "<FIELD>Notes;12;0;;Faux;Faux;2",
                                                                    "<INDEX>Identit\xE9;+Pr\xE9nom\xA4-\xC2ge;Faux;Vrai",
                                                                    "<\\BASE>",
                                                                }));

    // A database without local tables: the base line and the end line.
    Fermer();
    Ouvrir(Base(QStringLiteral("Vide.mdb"), [&](engine::Database& db) { Lier(db, QStringLiteral("Lien"), source, QStringLiteral("Stock")); }),
           true);
    Ecrire(Programme(QStringLiteral("DAOVide.str")));
    EXPECT_EQ(Octets(Programme(QStringLiteral("DAOVide.str"))), QByteArray("<BASE>Vide.mdb\r\n<\\BASE>\r\n"));
}

TEST_F(Ecriture, TheSaveDialogsAnswerNamesAFileOfTheProgramFolder) {
    Ouvrir(Base(QStringLiteral("Base.mdb"), [](engine::Database& db) { AjouterClients(db); }), true);
    const QString ailleurs = dir.filePath(QStringLiteral("Ailleurs"));
    QDir().mkpath(ailleurs);
    struct Cas {
        QString reponse;
        const char* fichier;  // "" for none
    };
    const Cas cas[] = {
        {Programme(QStringLiteral("Sans")), "Sans.str"},
        // Another folder: only the name is kept.
        {ailleurs + QStringLiteral("/Copie.str"), "Copie.str"},
        {QStringLiteral("C:\\Dossier\\Windows"), "Windows.str"},
        // ".str" compared with its case.
        {Programme(QStringLiteral("Grand.STR")), "Grand.STR.str"},
        {Programme(QStringLiteral("Deux.str.str")), "Deux.str.str"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse.toStdString());
        prompts->clear();
        Ecrire(c.reponse);
        EXPECT_EQ(orv::gFichierStructure, QString::fromUtf8(c.fichier));
        EXPECT_TRUE(QFile::exists(Programme(QString::fromUtf8(c.fichier))));
        EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Fichier généré"));
    }
    EXPECT_TRUE(QDir(ailleurs).isEmpty());

    // Writing again under an existing name replaces the file without a question.
    EcrireOctets(Programme(QStringLiteral("Sans.str")), "ancien");
    prompts->clear();
    Ecrire(Programme(QStringLiteral("Sans.str")));
    EXPECT_TRUE(Octets(Programme(QStringLiteral("Sans.str"))).startsWith("<BASE>Base.mdb\r\n<TABLE>Clients\r\n"));
    EXPECT_EQ(prompts->messages().size(), 1u);

    // Cancel: no file, no message, no file chosen.
    const QStringList avant = Dossier();
    prompts->clear();
    Ecrire(QString());
    EXPECT_TRUE(orv::gFichierStructure.isEmpty());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(Dossier(), avant);
}

TEST_F(Ecriture, TheProposalFollowsTheDatabaseName) {
    struct Cas {
        const char* base;
        const char* proposition;
    };
    const Cas cas[] = {
        {"/data/Base.mdb", "DAOBase"},         {"/data/QuenlarDb01.MDB", "DAOQuenlarDb01"}, {"/data/Base.accdb", "DAOBase.a"},
        {"/data/x.mdb", "DAOx"},               {"/data/.mdb", "DAO"},                       {"/data/abc", "DAOabc"},
        {"C:\\Bases\\Ventes.mdb", "DAOVentes"},
    };
    for (const auto& c : cas) EXPECT_EQ(orv::StructureProposition(QString::fromUtf8(c.base)), QString::fromUtf8(c.proposition)) << c.base;
}

// What the format cannot hold (a character outside the code page, a line break, a ";" in a value
// readers cut, a "¤" in an index's field list) is left out, item by item, and every item is listed
// after "Fichier généré"; all the rest is written, so that the indexes that a repair removes can
// come back.
TEST_F(Ecriture, WhatTheFileCannotHoldIsLeftOutAndListed) {
    const QString base = Base(QStringLiteral("Base.mdb"), [](engine::Database& db) {
        AjouterTable(db, QStringLiteral("Météo"), {{QStringLiteral("Température ☀"), engine::dbDouble}, {QStringLiteral("Vent"), engine::dbLong}});
        AjouterTable(db, QStringLiteral("Ωmega"), {{QStringLiteral("A"), engine::dbLong}});
        AjouterTable(db, QStringLiteral("Notes"),
                     {{QStringLiteral("N"), engine::dbText, 10, QStringLiteral("\"𝄞\"")},
                      {QStringLiteral("L"), engine::dbText, 10, QStringLiteral("\"a\r\n<TABLE>Autre\"")},
                      {QStringLiteral("P"), engine::dbText, 10, QStringLiteral("\"a;b\"")},
                      {QStringLiteral("N;2"), engine::dbLong},
                      {QStringLiteral("Ok"), engine::dbLong}},
                     {{QStringLiteral("PrimaryKey"), QStringLiteral("+Ok"), true, true}, {QStringLiteral("Pidx"), QStringLiteral("+P")}});
        AjouterTable(db, QStringLiteral("Prix"), {{QStringLiteral("¤HT"), engine::dbCurrency}},
                     {{QStringLiteral("Montant"), QStringLiteral("+¤HT")}});
    });
    Ouvrir(base, true);
    EcrireOctets(Programme(QStringLiteral("DAOBase.str")), "ancien");
    Ecrire(Programme(QStringLiteral("DAOBase.str")));
    EXPECT_EQ(Octets(Programme(QStringLiteral("DAOBase.str"))), Lignes({
                                                                    "<BASE>Base.mdb",
                                                                    "<TABLE>M\xE9t\xE9o",
                                                                    "<FIELD>Vent;4;4;;Faux;Faux;1",
                                                                    "<TABLE>Notes",
                                                                    "<FIELD>Ok;4;4;;Faux;Faux;1",
                                                                    "<INDEX>PrimaryKey;+Ok;Vrai;Vrai",
                                                                    "<INDEX>Pidx;+P;Faux;Faux",
                                                                    "<TABLE>Prix",
                                                                    "<FIELD>\xA4HT;5;8;;Faux;Faux;1",
                                                                    "<\\BASE>",
                                                                }));
    EXPECT_EQ(orv::gFichierStructure, QStringLiteral("DAOBase.str"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Fichier généré\r\n\r\n"
                                                          "Éléments non écrits (le fichier de structure ne peut pas les contenir) :\r\n"
                                                          "Table : Météo - Champ : Température ☀ - Le nom contient le caractère « ☀ »\r\n"
                                                          "Table : Notes - Champ : N - La valeur par défaut contient le caractère « 𝄞 »\r\n"
                                                          "Table : Notes - Champ : L - La valeur par défaut contient un retour à la ligne\r\n"
                                                          "Table : Notes - Champ : P - La valeur par défaut contient le caractère « ; »\r\n"
                                                          "Table : Notes - Champ : N;2 - Le nom contient le caractère « ; »\r\n"
                                                          "Table : Prix - Index : Montant - La liste des champs contient le caractère « ¤ »\r\n"
                                                          "Table : Ωmega - Le nom contient le caractère « Ω »"));

    // The way back after a repair: the primary key of Notes, removed, comes back from the file.
    orv::gDB.TableDefs().Item(QStringLiteral("Notes")).Indexes().Delete(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(orv::StructureControler(), QStringLiteral("<TABLE>Notes\r\n<INDEX>PrimaryKey;+Ok;Vrai;Vrai\r\n"));
    orv::StructureCorriger();
    EXPECT_TRUE(orv::gDB.TableDefs().Item(QStringLiteral("Notes")).Indexes().Item(QStringLiteral("PrimaryKey")).Primary());
    EXPECT_EQ(orv::StructureControler(), QString());

    // A database file name the format cannot hold: the base line goes without it.
    Fermer();
    Ouvrir(Base(QStringLiteral("Base☀.mdb"), [](engine::Database& db) { AjouterClients(db); }), true);
    prompts->clear();
    Ecrire(Programme(QStringLiteral("DAOSoleil.str")));
    EXPECT_TRUE(Octets(Programme(QStringLiteral("DAOSoleil.str"))).startsWith("<BASE>\r\n<TABLE>Clients\r\n"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Fichier généré\r\n\r\n"
                                                     "Éléments non écrits (le fichier de structure ne peut pas les contenir) :\r\n"
                                                     "Base : Base☀.mdb - Le nom contient le caractère « ☀ »"));
}

// A disk that takes not the whole file: error 61 "Disque plein" (as the CSV export says), and
// an earlier file of that name stays as it was.
TEST_F(Ecriture, AFullDiskIsReportedAsError61AndChangesNothing) {
    Ouvrir(Base(QStringLiteral("Base.mdb"), [](engine::Database& db) {
               AjouterClients(db);
               AjouterTable(db, QStringLiteral("Zones"), {{QStringLiteral("Code"), engine::dbText, 5}});
           }),
           true);
    EcrireOctets(Programme(QStringLiteral("DAOBase.str")), "ancien");
    orv::gFichierStructure = QStringLiteral("Avant.str");
    // The system refuses to grow a file past 64 bytes while the file is written.
    {
        const orvtest::FileSizeLimit limite(64);
        ASSERT_TRUE(limite.ok());
        Ecrire(Programme(QStringLiteral("DAOBase.str")));
    }

    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 61\r\nDisque plein ("))) << prompts->messages()[0].text.toStdString();
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Fichier de structure"));
    EXPECT_EQ(Octets(Programme(QStringLiteral("DAOBase.str"))), QByteArray("ancien"));
    EXPECT_EQ(Dossier(), QStringList{"DAOBase.str"});
    EXPECT_EQ(orv::gFichierStructure, QStringLiteral("Avant.str"));
}

TEST_F(Ecriture, AFileThatCannotBeWrittenIsReportedAndChangesNothing) {
    Ouvrir(Base(QStringLiteral("Base.mdb"), [](engine::Database& db) { AjouterClients(db); }), true);
    // A folder holds the name: the file cannot be made there.
    QDir().mkpath(Programme(QStringLiteral("Occupe.str")));
    orv::gFichierStructure = QStringLiteral("Avant.str");
    Ecrire(Programme(QStringLiteral("Occupe.str")));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Fichier de structure"));
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 75\r\nErreur d'accès au chemin/fichier")));
    EXPECT_EQ(orv::gFichierStructure, QStringLiteral("Avant.str"));
    EXPECT_EQ(Dossier(), QStringList{"Occupe.str"});
}

}  // namespace
