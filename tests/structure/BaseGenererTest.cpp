// The generation of a database from a structure file: the same tables, fields and indexes as
// the source, what the engine refused listed, and nothing left behind by a failure.
#include "FichiersFixture.h"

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

TEST_F(Generation, AFailureLeavesNothingBehind) {
    struct Cas {
        const char* nom;
        const char* fichier;  // nullptr: no such file
        const char* message;
        const char* titre;
    };
    const Cas cas[] = {
        // A table whose every field is refused cannot be appended: at the next table line...
        {"Vide.str", "<BASE>Nouvelle.mdb\r\n<TABLE>Vide\r\n<FIELD>X;99;4;;Faux;Faux;1\r\n<TABLE>B\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<\\BASE>\r\n",
         "Erreur 3264\r\n", "Création de base"},
        // ... or at the end line.
        {"Fin.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<TABLE>Vide\r\n<\\BASE>\r\n", "Erreur 3264\r\n", "Création de base"},
        {"SansFin.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n", "Erreur 62\r\n", "Création de base"},
        {"Booleen.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4;4;;Faux;Faux;1\r\n<INDEX>I;+Y;Peut-\xEAtre;Faux\r\n<\\BASE>\r\n",
         "Erreur 13\r\n", "Création de base"},
        {"Court.str", "<BASE>Nouvelle.mdb\r\n<TABLE>A\r\n<FIELD>Y;4\r\n<\\BASE>\r\n", "Erreur 9\r\n", "Création de base"},
        // The database's name is a file name of the program folder, never a path.
        {"Chemin.str", "<BASE>../Nouvelle.mdb\r\n<\\BASE>\r\n", "Erreur 52\r\n", "Création de base"},
        {"SansNom.str", "<BASE>\r\n<\\BASE>\r\n", "Erreur 52\r\n", "Création de base"},
        {"Absent.str", nullptr, "Erreur 53\r\n", "Création de base"},
        {"Autre.str", "Bonjour\r\n", "Ce fichier n'est pas un fichier de structure correct", "OrvaneDB"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        NettoyerProgramme();
        if (c.fichier) EcrireOctets(Programme(QString::fromUtf8(c.nom)), c.fichier);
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

}  // namespace
