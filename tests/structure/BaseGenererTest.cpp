// The generation of a database from a structure file: the same tables, fields and indexes as
// the source, what the engine refused listed, what was created before an error kept, and no
// hidden file left behind.
#include "FichiersFixture.h"

#include <QApplication>

using namespace structuretest;

namespace {

class Generation : public FichiersTest {
protected:
    // A source database with two tables, written into DAOSource.str, then closed.
    QString SourceEcrite() {
        const QString source = Base(QStringLiteral("Source.mdb"), [](engine::Database& db) {
            AjouterClients(db);
            AjouterTable(db, QStringLiteral("Écoles"),
                         {{QStringLiteral("Nom"), engine::dbText, 40, QStringLiteral("\"École\"")},
                          {QStringLiteral("Ouverte"), engine::dbDate},
                          {QStringLiteral("Élèves"), engine::dbInteger, 0, QStringLiteral("0")}},
                         {{QStringLiteral("PrimaryKey"), QStringLiteral("+Nom;-Ouverte"), true, true}});
        });
        Ouvrir(source, true);
        Ecrire(Programme(QStringLiteral("DAOSource.str")));
        Fermer();
        prompts->clear();
        return source;
    }
    void Generer(const QString& reponse) {
        prompts->inputAnswers.push_back(reponse);
        orv::BaseGenerer();
    }
    // The local tables of an open database.
    static QStringList TablesLocales(const engine::Database& db) {
        QStringList noms;
        for (const engine::TableDef t : db.TableDefs())
            if (t.Attributes() == 0) noms << t.Name();
        return noms;
    }
};

TEST_F(Generation, AWrittenFileGivesTheSameStructure) {
    const QString source = SourceEcrite();
    orv::gBase = QStringLiteral("/ailleurs/Choisie.mdb");
    Generer(QStringLiteral("DAOSource.str"));
    ASSERT_EQ(prompts->shown.size(), 2u);
    const orv::InputRequest& question = prompts->shown[0].input;
    EXPECT_EQ(question.prompt, QStringLiteral("Nom du fichier de structure ?"));
    EXPECT_EQ(question.title, QStringLiteral("Génération de la base"));
    EXPECT_EQ(question.defaultText, QStringLiteral("XX99-99.str"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Base générée !"));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));

    // The database the file names, in the program folder, open in gDB; gBase unchanged.
    const QString generee = Programme(QStringLiteral("Source.mdb"));
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_EQ(orv::gDB.Name(), generee);
    EXPECT_EQ(orv::gBase, QStringLiteral("/ailleurs/Choisie.mdb"));
    Fermer();
    EXPECT_EQ(Description(generee), Description(source));
    EXPECT_EQ(Description(generee).size(), 11);
    EXPECT_EQ(Dossier(), (QStringList{"DAOSource.str", "Source.mdb"}));

    // A second run: the database exists; the box titled "Création de base", nothing replaced.
    const QByteArray avant = Octets(generee);
    prompts->clear();
    Generer(QStringLiteral("DAOSource.str"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Création de base"));
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 3204\r\n")));
    EXPECT_EQ(Octets(generee), avant);
    EXPECT_EQ(Dossier(), (QStringList{"DAOSource.str", "Source.mdb"}));
}

TEST_F(Generation, CancelDoesNothing) {
    SourceEcrite();
    Generer(QString());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(Dossier(), QStringList{"DAOSource.str"});
    EXPECT_TRUE(orv::gDB.isNull());
}

TEST_F(Generation, RefusedFieldsAndIndexesAreListedAfterTheMessage) {
    EcrireOctets(Programme(QStringLiteral("Refus.str")), Lignes({
                                                             "<BASE>Refus.mdb",
                                                             "<TABLE>Articles",
                                                             "<FIELD>Code;10;abc;;Faux;Faux;2",
                                                             "<FIELD>Prix;99;8;;Faux;Faux;1",
                                                             "<FIELD>Libell\xE9;10;30;;Faux;Faux;2",
                                                             "<INDEX>Mauvais;+Absent;Faux;Faux",
                                                             "<INDEX>Libell\xE9s;+Libell\xE9;Faux;Vrai",
                                                             "<\\BASE>",
                                                         }));
    Generer(QStringLiteral("Refus.str"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    const QStringList lignes = prompts->messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes[0], QStringLiteral("Base générée !"));
    EXPECT_EQ(lignes[1], QString());
    EXPECT_EQ(lignes[2], QStringLiteral("Éléments non créés :"));
    EXPECT_TRUE(lignes[3].startsWith(QStringLiteral("Table : Articles - Champ : Code -  "))) << lignes[3].toStdString();
    EXPECT_TRUE(lignes[3].endsWith(QStringLiteral(" (13)")));
    EXPECT_TRUE(lignes[4].startsWith(QStringLiteral("Table : Articles - Champ : Prix -  ")));
    EXPECT_TRUE(lignes[4].endsWith(QStringLiteral(" (3259)")));
    EXPECT_TRUE(lignes[5].startsWith(QStringLiteral("Table : Articles - Index : Mauvais -  ")));
    EXPECT_TRUE(lignes[5].endsWith(QStringLiteral(" (3265)")));
    Fermer();
    EXPECT_EQ(Description(Programme(QStringLiteral("Refus.mdb"))),
              (QStringList{"table Articles", "  champ Libellé 10 30 ", "  index Libellés +Libellé 0 1"}));
}

TEST_F(Generation, FlagsAreReadAsBooleanWordsOrNumbers) {
    EcrireOctets(Programme(QStringLiteral("Drapeaux.str")), Lignes({
                                                                "<BASE>Drapeaux.mdb",
                                                                "<TABLE>T",
                                                                "<FIELD>A;4;4;;Faux;Faux;1",
                                                                "<FIELD>B;4;4;;Faux;Faux;1",
                                                                "<FIELD>C;4;4;;Faux;Faux;1",
                                                                "<INDEX>I1;+A;TRUE;vrai",
                                                                "<INDEX>I2;+B;false;-1",
                                                                "<INDEX>I3;+C;0;FAUX",
                                                                "<INDEX>I4;+C\xA4+B;Faux;2",
                                                                "<\\BASE>",
                                                            }));
    Generer(QStringLiteral("Drapeaux.str"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Base générée !"));
    Fermer();
    EXPECT_EQ(Description(Programme(QStringLiteral("Drapeaux.mdb"))),
              (QStringList{"table T", "  champ A 4 4 ", "  champ B 4 4 ", "  champ C 4 4 ", "  index I1 +A 1 1", "  index I2 +B 0 1",
                           "  index I3 +C 0 0", "  index I4 +C;+B 0 1"}));
}

TEST_F(Generation, FailuresBeforeTheDatabaseCreateNothing) {
    struct Cas {
        const char* nom;
        QByteArray fichier;  // empty: no such file
        const char* message;
        const char* titre;
    };
    const Cas cas[] = {
        // The database's name is a file name of the program folder, never a path.
        {"Chemin.str", "<BASE>../Nouvelle.mdb\r\n<\\BASE>\r\n", "Erreur 52\r\n", "Création de base"},
        {"SansNom.str", "<BASE>\r\n<\\BASE>\r\n", "Erreur 52\r\n", "Création de base"},
        {"Absent.str", {}, "Erreur 53\r\n", "Création de base"},
        {"Autre.str", "Bonjour\r\n", "Ce fichier n'est pas un fichier de structure correct", "OrvaneDB"},
        // Lines ended by CR alone read as one line: not a structure file either.
        {"Retours.str", "<BASE>Nouvelle.mdb\r<TABLE>A\r<FIELD>Y;4;4;;Faux;Faux;1\r<\\BASE>\r", "Ce fichier n'est pas un fichier de structure correct",
         "OrvaneDB"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        NettoyerProgramme();
        if (!c.fichier.isEmpty()) EcrireOctets(Programme(QString::fromUtf8(c.nom)), c.fichier);
        const QStringList avant = Dossier();
        prompts->clear();
        Generer(QString::fromUtf8(c.nom));
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->messages()[0].text.startsWith(QString::fromUtf8(c.message))) << prompts->messages()[0].text.toStdString();
        EXPECT_EQ(prompts->messages()[0].title, QString::fromUtf8(c.titre));
        EXPECT_EQ(Dossier(), avant);
        EXPECT_FALSE(QFileInfo::exists(orv::programFolder() + QStringLiteral("/../Nouvelle.mdb")));
        EXPECT_TRUE(orv::gDB.isNull());
    }
}

// A NUL or another control character in the base line: Qt and the system would read two
// different names. Refused before anything is made, whatever file the name would reach.
TEST_F(Generation, ABaseNameWithAControlCharacterIsRefusedBeforeAnythingIsCreated) {
    struct Cas {
        const char* trace;
        QByteArray nom;  // the base line's payload
    };
    const Cas cas[] = {
        {"NUL after an existing name", QByteArray("Existante.mdb\0suite", 19)},
        {"NUL before the extension", QByteArray("Nouvelle\0.mdb", 13)},
        {"a tab", "Nou\tvelle.mdb"},
        {"a control byte", "Nouvelle\x01.mdb"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.trace);
        NettoyerProgramme();
        EcrireOctets(Programme(QStringLiteral("Existante.mdb")), "une base qui existe");
        EcrireOctets(Programme(QStringLiteral("Nul.str")), "<BASE>" + c.nom + "\r\n<\\BASE>\r\n");
        const QStringList avant = Dossier();
        prompts->clear();
        Generer(QStringLiteral("Nul.str"));
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 52\r\nNom ou numéro de fichier incorrect (")))
            << prompts->messages()[0].text.toStdString();
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Création de base"));
        EXPECT_EQ(Octets(Programme(QStringLiteral("Existante.mdb"))), QByteArray("une base qui existe"));
        EXPECT_EQ(Dossier(), avant);
        EXPECT_TRUE(orv::gDB.isNull());
    }
}

// An error once the database is made: the box titled "Création de base"; the database stays, open
// in gDB, with the tables appended until then, committed (another connection sees them).
TEST_F(Generation, AnErrorKeepsWhatWasCreatedOpenInGDB) {
    struct Cas {
        const char* nom;
        const char* fichier;
        const char* message;
        QStringList tables;  // the tables of the database afterwards
    };
    const Cas cas[] = {
        // A table whose every field is refused cannot be appended: at the next table line...
        {"Vide.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>Vide\r\n<FIELD>X;99;4;;Faux;Faux;1\r\n<TABLE>B\r\n"
                     "<FIELD>Y;4;4;;Faux;Faux;1\r\n<\\BASE>\r\n",
         "Erreur 3264\r\n", {"A"}},
        // ... or at the end line.
        {"Fin.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>Vide\r\n<\\BASE>\r\n", "Erreur 3264\r\n", {"A"}},
        {"SansFin.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>B\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n", "Erreur 62\r\n",
         {"A"}},
        {"Booleen.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>B\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n"
                        "<INDEX>I;+Y;Peut-\xEAtre;Faux\r\n<\\BASE>\r\n",
         "Erreur 13\r\n", {"A"}},
        {"Court.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>B\r\n<FIELD>Y;4\r\n<\\BASE>\r\n", "Erreur 9\r\n", {"A"}},
        // A table name the engine refuses (a NUL in it) is never created.
        {"NomTable.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>B\x01" "C\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<\\BASE>\r\n",
         "Erreur 3125\r\n", {"A"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Fermer();
        NettoyerProgramme();
        EcrireOctets(Programme(QString::fromUtf8(c.nom)), c.fichier);
        prompts->clear();
        Generer(QString::fromUtf8(c.nom));
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->messages()[0].text.startsWith(QString::fromUtf8(c.message))) << prompts->messages()[0].text.toStdString();
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Création de base"));
        const QString generee = Programme(QStringLiteral("Nouvelle.mdb"));
        ASSERT_FALSE(orv::gDB.isNull());
        EXPECT_TRUE(orv::gDB.IsOpen());
        EXPECT_EQ(orv::gDB.Name(), generee);
        EXPECT_EQ(TablesLocales(orv::gDB), c.tables);
        // Committed: seen by another connection while gDB is open, and after it closed.
        engine::Database autre = ws().OpenDatabase(generee, false);
        EXPECT_EQ(TablesLocales(autre), c.tables);
        autre.Close();
        Fermer();
        QStringList attendu{QString::fromUtf8(c.nom), QStringLiteral("Nouvelle.mdb")};
        attendu.sort();
        EXPECT_EQ(Dossier(), attendu);
    }
}

// The fault switch stops the generation after a table line: the error box, and the tables
// appended before stay.
TEST_F(Generation, AFailureOnTheWayKeepsTheTablesAppendedBefore) {
    EcrireOctets(Programme(QStringLiteral("Trois.str")), Lignes({"<BASE>Trois.mdb", "<TABLE>A", "<FIELD>X;4;4;;Faux;Faux;1", "<TABLE>B",
                                                                 "<FIELD>X;4;4;;Faux;Faux;1", "<TABLE>C", "<FIELD>X;4;4;;Faux;Faux;1", "<\\BASE>"}));
    // At the failure: the hourglass shows, and the tables are not yet committed (one transaction),
    // so that another connection does not see them.
    bool sablier = false;
    QStringList vues = {QStringLiteral("?")};
    orv::setPanneGeneration([&](const QString& ligne) {
        if (ligne != QLatin1String("<TABLE>C")) return;
        sablier = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        engine::Database autre = ws().OpenDatabase(Programme(QStringLiteral("Trois.mdb")), false);
        vues = TablesLocales(autre);
        autre.Close();
        throw engine::EngineError(3026, QStringLiteral("Espace disque insuffisant."));
    });
    Generer(QStringLiteral("Trois.str"));
    orv::setPanneGeneration(nullptr);
    EXPECT_TRUE(sablier);
    EXPECT_EQ(vues, QStringList());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Erreur 3026\r\nEspace disque insuffisant."));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Création de base"));
    ASSERT_FALSE(orv::gDB.isNull());
    EXPECT_EQ(TablesLocales(orv::gDB), (QStringList{"A", "B"}));
    Fermer();
    EXPECT_EQ(Description(Programme(QStringLiteral("Trois.mdb"))),
              (QStringList{"table A", "  champ X 4 4 ", "table B", "  champ X 4 4 "}));
}

// What generations of earlier versions left when they were killed (their hidden working database,
// its journal, its lock file) goes before the next generation; one a live program holds stays.
TEST_F(Generation, LeftoversOfAKilledEarlierRunAreRemoved) {
    SourceEcrite();
    for (const char* nom : {".BaseGenerer-k3x9.mdb", ".BaseGenerer-k3x9.mdb-journal", ".BaseGenerer-k3x9.ldb", ".BaseGenerer-zz1.mdb-journal"})
        EcrireOctets(Programme(QString::fromUtf8(nom)), "reste");
    // Another program's generation under way.
    engine::Database enCours = ws().CreateDatabase(Programme(QStringLiteral(".BaseGenerer-vivant.mdb")), engine::dbLangGeneral, engine::dbVersion40);
    Generer(QStringLiteral("DAOSource.str"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Base générée !"));
    Fermer();
    EXPECT_EQ(Dossier(), (QStringList{".BaseGenerer-vivant.ldb", ".BaseGenerer-vivant.mdb", "DAOSource.str", "Source.mdb"}));
    enCours.Close();
}

// A generation killed on the way leaves only the database under its own name (no hidden file),
// which then opens as it was when created: its journal undoes the tables of the transaction.
TEST_F(Generation, AKilledGenerationLeavesNoHiddenFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs in the program folder of this one.
    if (qEnvironmentVariableIsEmpty("ORV_TEST_GENERATION_DOSSIER")) qputenv("ORV_TEST_GENERATION_DOSSIER", orv::programFolder().toLocal8Bit());
    const QString dossier = qEnvironmentVariable("ORV_TEST_GENERATION_DOSSIER");
    EcrireOctets(dossier + QStringLiteral("/Tuee.str"), Lignes({"<BASE>Tuee.mdb", "<TABLE>A", "<FIELD>X;4;4;;Faux;Faux;1", "<TABLE>B",
                                                             "<FIELD>X;4;4;;Faux;Faux;1", "<\\BASE>"}));
    EXPECT_EXIT(
        {
            qputenv("ORVANEDB_HOME", dossier.toLocal8Bit());
            orv::setPanneGeneration([](const QString& ligne) {
                if (ligne == QLatin1String("<TABLE>B")) std::_Exit(9);
            });
            Generer(QStringLiteral("Tuee.str"));
        },
        ::testing::ExitedWithCode(9), "");
    qunsetenv("ORV_TEST_GENERATION_DOSSIER");
    const QStringList restes = Dossier();
    EXPECT_TRUE(restes.filter(QStringLiteral(".BaseGenerer")).isEmpty()) << restes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(restes.contains(QStringLiteral("Tuee.mdb")));
    EXPECT_EQ(Description(Programme(QStringLiteral("Tuee.mdb"))), QStringList());
    // A later run refuses the existing name and leaves the database as it is.
    const QByteArray avant = Octets(Programme(QStringLiteral("Tuee.mdb")));
    Generer(QStringLiteral("Tuee.str"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 3204\r\n")));
    EXPECT_EQ(Octets(Programme(QStringLiteral("Tuee.mdb"))), avant);
}

// A table keeps at most 255 fields: the others are refused (3190, the engine's French text) and
// listed, and the generation goes on.
TEST_F(Generation, ATableKeepsAtMost255Fields) {
    QByteArray fichier = "<BASE>Large.mdb\r\n<TABLE>Large\r\n";
    for (int i = 1; i <= 260; ++i) fichier += "<FIELD>C" + QByteArray::number(i) + ";4;4;;Faux;Faux;1\r\n";
    fichier += "<TABLE>Petite\r\n<FIELD>X;4;4;;Faux;Faux;1\r\n<\\BASE>\r\n";
    EcrireOctets(Programme(QStringLiteral("Large.str")), fichier);
    Generer(QStringLiteral("Large.str"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    const QStringList lignes = prompts->messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lignes.size(), 3 + 5);
    EXPECT_EQ(lignes[0], QStringLiteral("Base générée !"));
    EXPECT_EQ(lignes[3], QStringLiteral("Table : Large - Champ : C256 -  Trop de champs définis : la table « Large » ne peut pas avoir plus de 255 "
                                        "champs. (3190)"));
    EXPECT_TRUE(lignes[7].startsWith(QStringLiteral("Table : Large - Champ : C260 - ")));
    EXPECT_EQ(orv::gDB.TableDefs().Item(QStringLiteral("Large")).Fields().Count(), 255);
    EXPECT_EQ(orv::gDB.TableDefs().Item(QStringLiteral("Petite")).Fields().Count(), 1);
}

}  // namespace
