// The check of the open database against a structure file and its correction, through the table
// list's "&Contrôler" and Ctrl+S, the choice dialog and the correction window.
#include "FichiersFixture.h"

#include <QComboBox>

#include <sqlite3.h>

using namespace structuretest;

namespace {

class Controle : public FichiersTest {
protected:
    // Base.mdb: Clients (Id Long, Nom Text 50, Ville Text 30; primary key, index Noms) with three
    // records, and Zones (Code Text 5).
    QString BaseAvecLignes() {
        return Base(QStringLiteral("Base.mdb"), [](engine::Database& db) {
            AjouterClients(db);
            AjouterTable(db, QStringLiteral("Zones"), {{QStringLiteral("Code"), engine::dbText, 5}});
            for (const char* sql : {"INSERT INTO Clients (Id, Nom) VALUES (1, 'Alice')", "INSERT INTO Clients (Id, Nom) VALUES (2, 'Bruno')",
                                    "INSERT INTO Clients (Id, Nom) VALUES (3, 'Chloé')"})
                db.Execute(QString::fromUtf8(sql));
        });
    }
    // Records of a SELECT on gDB, fields joined by "|" (Null as NULL).
    QStringList Enregistrements(const QString& sql) {
        QStringList out;
        engine::Recordset rs = orv::gDB.OpenRecordset(sql);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList champs;
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                const QVariant v = rs.Fields().Item(i).Value();
                champs << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << champs.join(QLatin1Char('|'));
        }
        return out;
    }
    // Writes a structure file of the program folder and makes it the current one.
    void Fichier(const QString& nom, const QByteArray& octets) {
        EcrireOctets(Programme(nom), octets);
        orv::gFichierStructure = nom;
    }
    // Opens the table list and clicks "&Contrôler".
    void Controler() {
        liste().Show();
        Cliquer(liste().cmdAction[5]);
        ASSERT_TRUE(corriger().IsLoaded());
    }
    void Corriger() { Cliquer(corriger().cmdCorriger); }
    // SQLite's count of the changes of a file's schema, read through its C API.
    static int VersionSchema(const QString& chemin) {
        sqlite3* db = nullptr;
        int version = -1;
        if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                version = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return version;
    }
};

TEST_F(Controle, AFileJustWrittenShowsNoDifference) {
    Ouvrir(BaseAvecLignes(), true);
    liste().Show();
    prompts->fileAnswers.push_back(Programme(QStringLiteral("DAOBase.str")));
    QTest::keyClick(liste().TDBGrid1->view(), Qt::Key_C, Qt::ControlModifier);
    prompts->clear();
    Cliquer(liste().cmdAction[5]);
    // No choice: the file just written serves.
    EXPECT_TRUE(prompts->shown.empty());
    ASSERT_TRUE(corriger().IsLoaded());
    EXPECT_EQ(corriger().widget()->objectName(), QStringLiteral("frmStructureCorriger"));
    EXPECT_EQ(corriger().Caption(), QStringLiteral("Différences à corriger : DAOBase.str"));
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Aucune erreur n'a été détectée !"));
    EXPECT_FALSE(corriger().cmdCorriger->isEnabled());
    EXPECT_EQ(corriger().cmdCorriger->text(), QStringLiteral("&Corriger"));
    EXPECT_EQ(corriger().pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
    EXPECT_TRUE(orv::gErreurs.isEmpty());

    // While the window is open, another "&Contrôler" only brings it to the front.
    EcrireOctets(Programme(QStringLiteral("DAOBase.str")), "autre chose");
    Cliquer(liste().cmdAction[5]);
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Aucune erreur n'a été détectée !"));
    EXPECT_TRUE(prompts->shown.empty());
    Cliquer(corriger().CmdQuitter);
    EXPECT_FALSE(corriger().IsLoaded());
}

TEST_F(Controle, MissingTablesFieldsAndIndexesAreReportedThenCreated) {
    Ouvrir(BaseAvecLignes(), true);
    // Id exists with another type and size: not reported, not changed. Noms exists. The new
    // fields of Clients with a default fill the existing records (not the Memo; a default written
    // "=0.5" is the expression 0.5, as the engine reads it); Villes is new.
    const QByteArray fichier = Lignes({
        "<BASE>Base.mdb",
        "<TABLE>Clients",
        "<FIELD>Id;10;20;;Faux;Faux;2",
        "<FIELD>Nom;10;50;;Faux;Faux;2",
        "<FIELD>Pays;10;20;\"France\";Faux;Faux;2",
        "<FIELD>Quantit\xE9;3;2;7;Faux;Faux;1",
        "<FIELD>Notes;12;0;\"rien\";Faux;Vrai;2",
        "<FIELD>Code;10;5;;Faux;Faux;2",
        "<FIELD>Remise;7;8;=0.5;Faux;Faux;1",
        "<INDEX>Noms;+Ville;Vrai;Vrai",
        "<INDEX>Pays;+Pays\xA4-Nom;Faux;Faux",
        "<TABLE>Villes",
        "<FIELD>Ville;10;30;\"Paris\";Faux;Faux;2",
        "une ligne d'un autre genre",
        "<INDEX>PrimaryKey;+Ville;Vrai;Vrai",
        "<TABLE>Zones",
        // Tags are compared with their case; lines of other kinds are skipped.
        "",
        "<table>Minuscules",
        "<Field>Z;4;4;;Faux;Faux;1",
        "<FIELD>Code;10;5;;Faux;Faux;2",
        "<\\BASE>",
        "<TABLE>Apres",
    });
    Fichier(QStringLiteral("DAOBase.str"), fichier);
    Controler();
    const QString rapport = QString::fromUtf8("<TABLE>Clients\n"
                                              "<FIELD>Pays;10;20;\"France\";Faux;Faux;2\n"
                                              "<FIELD>Quantité;3;2;7;Faux;Faux;1\n"
                                              "<FIELD>Notes;12;0;\"rien\";Faux;Vrai;2\n"
                                              "<FIELD>Code;10;5;;Faux;Faux;2\n"
                                              "<FIELD>Remise;7;8;=0.5;Faux;Faux;1\n"
                                              "<INDEX>Pays;+Pays¤-Nom;Faux;Faux\n"
                                              "<TABLE>Villes\n"
                                              "<FIELD>Ville;10;30;\"Paris\";Faux;Faux;2\n"
                                              "une ligne d'un autre genre\n"
                                              "<INDEX>PrimaryKey;+Ville;Vrai;Vrai\n");
    EXPECT_EQ(TexteCorrections(), rapport);
    EXPECT_TRUE(corriger().cmdCorriger->isEnabled());
    EXPECT_EQ(orv::gErreurs, QString(rapport).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).split(QStringLiteral("\r\n")));
    EXPECT_TRUE(prompts->shown.empty());

    Corriger();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Toutes les erreurs ont été corrigées !"));
    EXPECT_FALSE(corriger().cmdCorriger->isEnabled());
    EXPECT_EQ(Enregistrements(QStringLiteral("SELECT Id, Pays, [Quantité], Notes, Code, Remise FROM Clients ORDER BY Id")),
              (QStringList{"1|France|7|NULL|NULL|0.5", "2|France|7|NULL|NULL|0.5", "3|France|7|NULL|NULL|0.5"}));
    const engine::TableDef clients = orv::gDB.TableDefs().Item(QStringLiteral("Clients"));
    EXPECT_EQ(clients.Fields().Item(QStringLiteral("Id")).Type(), engine::dbLong);
    EXPECT_EQ(clients.Indexes().Item(QStringLiteral("Pays")).Fields(), QStringLiteral("+Pays;-Nom"));
    // A new record takes the defaults as the old ones did.
    orv::gDB.Execute(QStringLiteral("INSERT INTO Clients (Id) VALUES (4)"));
    EXPECT_EQ(Enregistrements(QStringLiteral("SELECT Pays, [Quantité] FROM Clients WHERE Id = 4")), QStringList{"France|7"});
    const engine::TableDef villes = orv::gDB.TableDefs().Item(QStringLiteral("Villes"));
    EXPECT_EQ(villes.Fields().Item(QStringLiteral("Ville")).DefaultValue(), QStringLiteral("\"Paris\""));
    EXPECT_TRUE(villes.Indexes().Item(QStringLiteral("PrimaryKey")).Primary());
}

TEST_F(Controle, ARefusedFieldAsksWhetherToGoOn) {
    // Nouvelle's field B has a type the engine does not know.
    const QByteArray fichier = Lignes({"<BASE>Base.mdb", "<TABLE>Nouvelle", "<FIELD>A;4;4;;Faux;Faux;1", "<FIELD>B;99;4;;Faux;Faux;1",
                                       "<FIELD>C;4;4;;Faux;Faux;1", "<\\BASE>"});
    struct Cas {
        orv::MsgResult reponse;
        const char* champs;     // the fields of Nouvelle afterwards, "" when it was not created
        const char* rapport;    // the window's text afterwards
    };
    const Cas cas[] = {
        {orv::MsgResult::No, "", "<TABLE>Nouvelle\n<FIELD>A;4;4;;Faux;Faux;1\n<FIELD>B;99;4;;Faux;Faux;1\n<FIELD>C;4;4;;Faux;Faux;1\n"},
        {orv::MsgResult::Yes, "A C", "<TABLE>Nouvelle\n<FIELD>B;99;4;;Faux;Faux;1\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.reponse));
        corriger().Unload();
        Fermer();
        QFile::remove(dir.filePath(QStringLiteral("Base.mdb")));
        Ouvrir(BaseAvecLignes(), true);
        Fichier(QStringLiteral("DAOBase.str"), fichier);
        Controler();
        prompts->clear();
        prompts->messageAnswers = {c.reponse};
        Corriger();
        const auto messages = prompts->messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Table : Nouvelle\r\nChamp : B\r\n  ")));
        EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral(" (3259)\r\n\r\nVoulez-vous continuer ?")));
        EXPECT_EQ(messages[0].title, QStringLiteral("Erreur structure"));
        EXPECT_EQ(messages[0].buttons, orv::MsgButtons::YesNo);
        EXPECT_EQ(messages[0].icon, orv::MsgIcon::Critical);
        EXPECT_EQ(messages[0].defaultButton, 0);
        EXPECT_EQ(messages[1].text, QStringLiteral("Toutes les erreurs n'ont pu être corrigées !"));
        EXPECT_EQ(TexteCorrections(), QString::fromUtf8(c.rapport));
        EXPECT_TRUE(corriger().cmdCorriger->isEnabled());
        QStringList champs;
        if (orv::gDB.TableDefs().Contains(QStringLiteral("Nouvelle")))
            for (const engine::Field f : orv::gDB.TableDefs().Item(QStringLiteral("Nouvelle")).Fields()) champs << f.Name();
        EXPECT_EQ(champs.join(QLatin1Char(' ')), QString::fromUtf8(c.champs));
    }
}

// The correction's work is in the file before a box waits for the user: another connection
// sees it, and can write meanwhile. What the user stops, or the error stops, stays undone.
TEST_F(Controle, WhatWasDoneIsCommittedBeforeABoxWaits) {
    // Answers every box, after looking at the database through another connection.
    class PromptsQuiRegardent : public orvtest::ScriptedPrompts {
    public:
        std::function<void()> pendant;
        orv::MsgResult message(const orv::MessageRequest& r) override {
            if (pendant) pendant();
            return ScriptedPrompts::message(r);
        }
    };
    struct Cas {
        const char* derniere;  // the line after the index Villes and the field Pays of Clients
        const char* titre;     // of the box
        const char* apres;     // the fields and indexes of Clients at the box and afterwards
    };
    const Cas cas[] = {
        // A refused field: the question, answered No.
        {"<FIELD>Mauvais;99;4;;Faux;Faux;1", "Erreur structure", "Id Nom Ville Pays #PrimaryKey #Noms #Villes"},
        // A default that is no expression: the error box; the field stays, its update undone.
        {"<FIELD>Code;10;5;'x', Nom = 'pris';Faux;Faux;2", "Correction de la structure de base",
         "Id Nom Ville Pays Code #PrimaryKey #Noms #Villes"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.derniere);
        corriger().Unload();
        Fermer();
        QFile::remove(dir.filePath(QStringLiteral("Base.mdb")));
        const QString base = BaseAvecLignes();
        Ouvrir(base, false);
        Fichier(QStringLiteral("DAOBase.str"), Lignes({"<BASE>Base.mdb", "<TABLE>Clients", "<INDEX>Villes;+Ville;Faux;Faux",
                                                        "<FIELD>Pays;10;20;;Faux;Faux;2", c.derniere, "<TABLE>Nouvelle",
                                                        "<FIELD>A;4;4;;Faux;Faux;1", "<\\BASE>"}));
        Controler();
        const auto clients = [](const engine::Database& db) {
            QStringList items;
            const engine::TableDef t = db.TableDefs().Item(QStringLiteral("Clients"));
            for (const engine::Field f : t.Fields()) items << f.Name();
            for (const engine::Index i : t.Indexes()) items << QLatin1Char('#') + i.Name();
            return items.join(QLatin1Char(' '));
        };
        auto regard = std::make_unique<PromptsQuiRegardent>();
        PromptsQuiRegardent* vues = regard.get();
        QStringList vu;
        vues->messageAnswers = {orv::MsgResult::No};
        vues->pendant = [&] {
            if (!vu.isEmpty()) return;
            engine::Database autre = ws().OpenDatabase(base, false);
            vu << clients(autre);
            autre.Execute(QStringLiteral("INSERT INTO Zones (Code) VALUES ('Z9')"));
            autre.Close();
        };
        auto precedent = orv::setPrompts(std::move(regard));
        Corriger();
        const auto remis = orv::setPrompts(std::move(precedent));
        ASSERT_FALSE(vues->messages().empty());
        EXPECT_EQ(vues->messages()[0].title, QString::fromUtf8(c.titre));
        EXPECT_EQ(vu, QStringList{QString::fromUtf8(c.apres)});
        EXPECT_EQ(clients(orv::gDB), QString::fromUtf8(c.apres));
        EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Nouvelle")));
        EXPECT_EQ(Enregistrements(QStringLiteral("SELECT Code FROM Zones")), QStringList{QStringLiteral("Z9")});
    }
}

// A check that could not read its file says so, never that nothing is missing.
TEST_F(Controle, AFileThatCouldNotBeReadIsNeverShownWithoutDifference) {
    Ouvrir(BaseAvecLignes(), true);
    const QString nonLu = QStringLiteral("Le fichier de structure n'a pas pu être lu : la base n'a pas été contrôlée.");
    const QString aucune = QStringLiteral("Aucune erreur n'a été détectée !");
    struct Cas {
        const char* nom;
        const char* fichier;  // nullptr: no file of that name
        const char* message;  // "" for none
        const char* titre;
        QString texte;        // the window's text
    };
    const Cas cas[] = {
        {"Autre.str", "Bonjour\r\n<TABLE>Clients\r\n<\\BASE>\r\n", "Ce fichier n'est pas un fichier de structure correct", "OrvaneDB", nonLu},
        // Lines ended by CR alone read as one line, which is no structure file.
        {"Retours.str", "<BASE>Base.mdb\r<TABLE>Fantome\r<FIELD>A;4;4;;Faux;Faux;1\r<\\BASE>\r", "Ce fichier n'est pas un fichier de structure correct",
         "OrvaneDB", nonLu},
        {"SansFin.str", "<BASE>Base.mdb\r\n<TABLE>Fantome\r\n<FIELD>A;4;4;;Faux;Faux;1\r\n", "Erreur 62\r\nLecture au-delà de la fin du fichier",
         "Contrôle de structure", nonLu},
        {"Vide.str", "", "Erreur 62\r\nLecture au-delà de la fin du fichier", "Contrôle de structure", nonLu},
        {"Absent.str", nullptr, "Erreur 53\r\nFichier introuvable (", "Contrôle de structure", nonLu},
        {"Courte.str", "<BASE>Base.mdb\r\n<TABLE>Clients\r\n<FIELD>\r\n<\\BASE>\r\n", "Erreur 9\r\nL'indice n'appartient pas à la sélection",
         "Contrôle de structure", nonLu},
        {"SansTable.str", "<BASE>Base.mdb\r\n<INDEX>PrimaryKey;+Id;Vrai;Vrai\r\n<\\BASE>\r\n", "Erreur 3420\r\n", "Contrôle de structure", nonLu},
        // No file chosen (the main window's hidden "Con&trôler" shows the window without a choice).
        {"", nullptr, "", "", aucune},
    };
    const QStringList avant{"<TABLE>Ancienne", ""};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        corriger().Unload();
        orv::gErreurs = avant;
        orv::gFichierStructure = QString::fromUtf8(c.nom);
        if (c.fichier) EcrireOctets(Programme(orv::gFichierStructure), c.fichier);
        prompts->clear();
        corriger().Show();
        EXPECT_EQ(TexteCorrections(), c.texte);
        EXPECT_FALSE(corriger().cmdCorriger->isEnabled());
        EXPECT_EQ(corriger().Caption(), QStringLiteral("Différences à corriger : ") + QString::fromUtf8(c.nom));
        EXPECT_EQ(orv::gErreurs, avant);
        if (*c.message) {
            ASSERT_EQ(prompts->messages().size(), 1u);
            EXPECT_TRUE(prompts->messages()[0].text.startsWith(QString::fromUtf8(c.message))) << prompts->messages()[0].text.toStdString();
            EXPECT_EQ(prompts->messages()[0].title, QString::fromUtf8(c.titre));
        } else {
            EXPECT_TRUE(prompts->shown.empty());
        }
    }
}

// The choice dialog lists "MAJ.STR" (it matches ".str" in any case): the check reads it too.
TEST_F(Controle, AFileNamedInCapitalsIsChecked) {
    Ouvrir(BaseAvecLignes(), true);
    Fichier(QStringLiteral("MAJ.STR"), Lignes({"<BASE>Base.mdb", "<TABLE>Clients", "<INDEX>PrimaryKey;+Id;Vrai;Vrai", "<INDEX>Villes;+Ville;Faux;Faux",
                                                "<\\BASE>"}));
    Controler();
    EXPECT_EQ(TexteCorrections(), QStringLiteral("<TABLE>Clients\n<INDEX>Villes;+Ville;Faux;Faux\n"));
    Corriger();
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Toutes les erreurs ont été corrigées !"));
    EXPECT_TRUE(orv::gDB.TableDefs().Item(QStringLiteral("Clients")).Indexes().Contains(QStringLiteral("Villes")));
}

// After "&Corriger", a check that cannot read the file (gone meanwhile) does not say that all
// was corrected.
TEST_F(Controle, ARecheckThatCannotReadTheFileDoesNotClaimSuccess) {
    Ouvrir(BaseAvecLignes(), true);
    Fichier(QStringLiteral("DAOBase.str"), Lignes({"<BASE>Base.mdb", "<TABLE>Clients", "<INDEX>Villes;+Ville;Faux;Faux", "<\\BASE>"}));
    Controler();
    QFile::remove(Programme(QStringLiteral("DAOBase.str")));
    prompts->clear();
    Corriger();
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Le fichier de structure n'a pas pu être lu : la base n'a pas été contrôlée."));
    EXPECT_FALSE(corriger().cmdCorriger->isEnabled());
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 53\r\n")));
}

// A table's missing fields go in with one change of the table (not one rebuild per field), and
// no more than the 255 fields a table may have: the next one is refused with 3190 in French,
// before any rebuild.
TEST_F(Controle, MissingFieldsGoInTogetherUpToTheFieldLimit) {
    const QString base = BaseAvecLignes();
    Ouvrir(base, true);
    QByteArray fichier = "<BASE>Base.mdb\r\n<TABLE>Clients\r\n";
    for (int i = 1; i <= 300; ++i) fichier += "<FIELD>N" + QByteArray::number(i) + ";4;4;7;Faux;Faux;1\r\n";
    fichier += "<\\BASE>\r\n";
    Fichier(QStringLiteral("DAOBase.str"), fichier);
    Controler();
    const int avant = VersionSchema(base);
    prompts->clear();
    prompts->messageAnswers = {orv::MsgResult::No};
    Corriger();
    const int changements = VersionSchema(base) - avant;
    ASSERT_EQ(prompts->messages().size(), 2u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Table : Clients\r\nChamp : N253\r\n  Trop de champs définis : la table « Clients » ne "
                                                          "peut pas avoir plus de 255 champs. (3190)\r\n\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(prompts->messages()[1].text, QStringLiteral("Toutes les erreurs n'ont pu être corrigées !"));
    const engine::TableDef clients = orv::gDB.TableDefs().Item(QStringLiteral("Clients"));
    EXPECT_EQ(clients.Fields().Count(), 255);
    EXPECT_EQ(clients.Fields().Item(254).Name(), QStringLiteral("N252"));
    // The rows that were there got the default of each new field.
    EXPECT_EQ(Enregistrements(QStringLiteral("SELECT Id, N1, N252 FROM Clients ORDER BY Id")), (QStringList{"1|7|7", "2|7|7", "3|7|7"}));
    // One rebuild: a few changes of the schema, not some for each of the 252 fields.
    EXPECT_LT(changements, 20) << changements;
}

TEST_F(Controle, ADefaultValueIsOneExpressionOnly) {
    // Defaults that, put into the UPDATE as text, would add a clause or change the statement (a
    // ";" cannot reach it: the file's readers cut the value there).
    const char* defauts[] = {
        "'x', Nom = 'pris'",
        "'x' WHERE Id = 1 OR Pays",
        "'x') WHERE (Id = 2",
        "'x' UNION SELECT Nom FROM Clients",
        "'x' --",
    };
    for (const char* defaut : defauts) {
        SCOPED_TRACE(defaut);
        corriger().Unload();
        Fermer();
        QFile::remove(dir.filePath(QStringLiteral("Base.mdb")));
        Ouvrir(BaseAvecLignes(), true);
        Fichier(QStringLiteral("DAOBase.str"),
                Lignes({"<BASE>Base.mdb", "<TABLE>Clients", (QByteArray("<FIELD>Pays;10;20;") + defaut + ";Faux;Faux;2").constData(), "<\\BASE>"}));
        Controler();
        prompts->clear();
        Corriger();
        // The error box of the correction; the records are as they were.
        ASSERT_GE(prompts->messages().size(), 1u);
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Correction de la structure de base"));
        EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 3075\r\n"))) << prompts->messages()[0].text.toStdString();
        EXPECT_EQ(Enregistrements(QStringLiteral("SELECT Id, Nom, Pays FROM Clients ORDER BY Id")),
                  (QStringList{"1|Alice|NULL", "2|Bruno|NULL", "3|Chloé|NULL"}));
    }
}

TEST_F(Controle, AReportOfMoreThan32767LinesIsWalkedToItsEnd) {
    Ouvrir(BaseAvecLignes(), true);
    // A missing table whose lines, others included, are all reported.
    QByteArray fichier = "<BASE>Base.mdb\r\n<TABLE>Longue\r\n<FIELD>A;4;4;;Faux;Faux;1\r\n";
    for (int i = 0; i < 33000; ++i) fichier += "-\r\n";
    fichier += "<INDEX>PrimaryKey;+A;Vrai;Vrai\r\n<\\BASE>\r\n";
    Fichier(QStringLiteral("DAOLongue.str"), fichier);
    Controler();
    EXPECT_EQ(orv::gErreurs.size(), 33004);
    Corriger();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(TexteCorrections(), QStringLiteral("Toutes les erreurs ont été corrigées !"));
    EXPECT_TRUE(orv::gDB.TableDefs().Item(QStringLiteral("Longue")).Indexes().Item(QStringLiteral("PrimaryKey")).Primary());
}

TEST_F(Controle, TheChoiceDialogListsTheStructureFiles) {
    Ouvrir(BaseAvecLignes(), true);
    for (const char* nom : {"DAOBase.str", "Autre.str", "Ancien.STR", "Notes.txt"}) EcrireOctets(Programme(QString::fromUtf8(nom)), "x");
    QDir().mkpath(Programme(QStringLiteral("Dossier.str")));
    liste().Show();
    // Each case: what the dialog does, then what gFichierStructure holds.
    struct Cas {
        const char* avant;
        std::function<void(QDialog&)> dialogue;
        const char* apres;
        const char* selection;  // the list's text when the dialog showed
    };
    const auto choisir = [](int index) {
        return [index](QDialog& d) {
            auto* liste = d.findChild<QComboBox*>(QStringLiteral("cboStructure"));
            if (index >= -1) liste->setCurrentIndex(index);
            QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("CmdQuitter")), Qt::LeftButton);
        };
    };
    QStringList listes;
    QStringList selections;
    const auto noter = [&](std::function<void(QDialog&)> suite) {
        return [&, suite](QDialog& d) {
            auto* liste = d.findChild<QComboBox*>(QStringLiteral("cboStructure"));
            QStringList noms;
            for (int i = 0; i < liste->count(); ++i) noms << liste->itemText(i);
            listes << noms.join(QLatin1Char(' '));
            selections << liste->currentText();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Sélection du fichier de structure"));
            if (suite) suite(d);
        };
    };
    const Cas cas[] = {
        // The current file is selected; Quitter keeps it.
        {"DAOBase.str", choisir(-2), "DAOBase.str", "DAOBase.str"},
        // Another file chosen.
        {"DAOBase.str", choisir(1), "Autre.str", "DAOBase.str"},
        // A current file the list lacks: nothing selected; Quitter stores "".
        {"Perdu.str", choisir(-2), "", ""},
        // Nothing selected.
        {"DAOBase.str", choisir(-1), "", "DAOBase.str"},
        // Closed without Quitter: the choice stays.
        {"DAOBase.str", [](QDialog& d) { d.close(); }, "DAOBase.str", "DAOBase.str"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.apres);
        orv::gFichierStructure = QString::fromUtf8(c.avant);
        prompts->dialogHandlers.push_back(noter(c.dialogue));
        QTest::keyClick(liste().TDBGrid1->view(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(orv::gFichierStructure, QString::fromUtf8(c.apres));
        EXPECT_FALSE(choix().IsLoaded());
        EXPECT_EQ(selections.back(), QString::fromUtf8(c.selection));
    }
    // Every showing starts from the list of the folder's files, matched without regard to case.
    for (const QString& l : listes) EXPECT_EQ(l, QStringLiteral("Ancien.STR Autre.str DAOBase.str"));
    EXPECT_FALSE(corriger().IsLoaded());

    // "&Contrôler" without a file asks for one, then checks against it.
    orv::gFichierStructure.clear();
    prompts->dialogHandlers.push_back(choisir(2));
    Cliquer(liste().cmdAction[5]);
    ASSERT_TRUE(corriger().IsLoaded());
    EXPECT_EQ(corriger().Caption(), QStringLiteral("Différences à corriger : DAOBase.str"));
    // The file holds "x": not a structure file.
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Ce fichier n'est pas un fichier de structure correct"));
}

}  // namespace
