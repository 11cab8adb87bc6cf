// The CSV writer on record sets of a database built by the test: the file checked byte for byte,
// its messages, and what it leaves on disk when it fails.
#include "data/clsExport.h"
#include "data/dlgCSV.h"
#include "engine/Dao.h"
#include "session/basOrvaneDB.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Recordset;

const QDateTime kApresMidi(QDate(2008, 3, 2), QTime(14, 5, 9), Qt::UTC);
const QDateTime kMinuit(QDate(2008, 3, 2), QTime(0, 0), Qt::UTC);
const QDateTime kHeureSeule(QDate(1899, 12, 30), QTime(8, 30), Qt::UTC);

using Ligne = std::map<QString, QVariant>;

std::string Contenu(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return "<absent>";
    return f.readAll().toStdString();
}

void Ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

class ExportCsv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        db = engine::DBEngine::Workspaces(0).CreateDatabase(dir.filePath(QStringLiteral("Export.mdb")), engine::dbLangGeneral,
                                                            engine::dbVersion40);
        engine::TableDef t = db.CreateTableDef(QStringLiteral("T"));
        const std::pair<const char*, int> champs[] = {{"ID", engine::dbLong},      {"Nom", engine::dbText},      {"Note", engine::dbMemo},
                                                      {"N", engine::dbLong},       {"X", engine::dbDouble},      {"M", engine::dbCurrency},
                                                      {"S", engine::dbSingle},     {"D", engine::dbDate},        {"B", engine::dbBoolean},
                                                      {"compte", engine::dbText},  {"compte1", engine::dbText}};
        for (const auto& [nom, type] : champs) {
            engine::Field f = t.CreateField(QString::fromUtf8(nom), type, type == engine::dbText ? 50 : 0);
            if (type == engine::dbText || type == engine::dbMemo) f.setAllowZeroLength(true);
            t.Fields().Append(f);
        }
        db.TableDefs().Append(t);
        csv = dir.filePath(QStringLiteral("sortie.csv"));
    }
    void TearDown() override {
        orv::setPanneExport(nullptr);
        db.Close();
        QLocale::setDefault(QLocale::system());
    }

    // The table's records replaced by these, ID from 1 in order; the set of them in that order.
    Recordset Jeu(const std::vector<Ligne>& lignes) {
        db.Execute(QStringLiteral("DELETE FROM [T]"));
        Recordset rs = db.OpenRecordset(QStringLiteral("T"));
        int id = 0;
        for (const Ligne& l : lignes) {
            rs.AddNew();
            rs.Fields().Item(QStringLiteral("ID")).setValue(++id);
            for (const auto& [nom, valeur] : l) rs.Fields().Item(nom).setValue(valeur);
            rs.Update();
        }
        return db.OpenRecordset(QStringLiteral("SELECT * FROM [T] ORDER BY [ID]"));
    }

    orv::clsExport Exportation(const QStringList& champs, const QString& separateur = QStringLiteral(";"),
                               const QString& delimiteur = QStringLiteral("\""), bool entete = true) {
        orv::clsExport e;
        e.Champs = champs;
        e.separateur = separateur;
        e.Delimit_Texte = delimiteur;
        e.LigneEntete = entete;
        e.csv = csv;
        return e;
    }

    // The files of the folder but the database's own.
    QStringList Fichiers() const {
        QStringList out = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        out.removeIf([](const QString& f) { return f.startsWith(QLatin1String("Export.")); });
        return out;
    }

    QTemporaryDir dir;
    engine::Database db;
    QString csv;
    orvtest::PromptGuard prompts;
};

TEST_F(ExportCsv, WritesEachRecordAsTheFormatSays) {
    const QChar nul(0);
    const struct {
        const char* cas;
        std::vector<Ligne> lignes;
        QStringList champs;
        QString separateur, delimiteur;
        bool entete;
        std::string attendu;
    } cas[] = {
        {"a separator inside a text becomes the other one; numbers carry no delimiter",
         {{{"Nom", "Dupont; Fils"}, {"N", 12}}}, {"Nom", "N"}, ";", "\"", true,
         "\"Nom\";\"N\"\r\n\"Dupont, Fils\";12\r\n"},
        {"with ',' the inner double quote becomes ' and the decimal comma becomes ';'",
         {{{"Nom", "Le \"grand\" café"}, {"X", 12.5}}}, {"Nom", "X"}, ",", "\"", false,
         "\"Le 'grand' café\",12;5\r\n"},
        {"with the delimiter ' an inner ' becomes a double quote", {{{"Nom", "l'été"}}}, {"Nom"}, ";", "'", false,
         "'l\"été'\r\n"},
        {"CR LF in a memo becomes [ENTREE]; a lone LF or CR stays", {{{"Note", "un\r\ndeux\ntrois\rquatre"}, {"N", 1}}},
         {"Note", "N"}, ";", "\"", false, "\"un[ENTREE]deux\ntrois\rquatre\";1\r\n"},
        {"blanks only, Null and a leading code 0 are written empty, between delimiters for texts",
         {{{"Nom", "   "}}, {{"Nom", QVariant()}}, {{"Nom", QString(nul) + "abc"}, {"N", QVariant()}}}, {"Nom", "N"}, ";", "\"",
         false, "\"\";\r\n\"\";\r\n\"\";\r\n"},
        {"blanks are cut after the delimiters are replaced, separators after the blanks",
         {{{"Nom", "  \"x\";y  "}}}, {"Nom"}, ";", "\"", false, "\"'x',y\"\r\n"},
        {"compte and compte1 side by side are joined in the header and the lines, only the first pair",
         {{{"compte", "7"}, {"compte1", "8"}, {"N", 3}}}, {"compte", "compte1", "N", "compte", "compte1"}, ";", "\"", true,
         "\"compte\"\"compte1\";\"N\";\"compte\";\"compte1\"\r\n\"7\"\"8\";3;\"7\";\"8\"\r\n"},
        {"compte1 before compte is no pair", {{{"compte", "7"}, {"compte1", "8"}}}, {"compte1", "compte"}, ";", "\"", true,
         "\"compte1\";\"compte\"\r\n\"8\";\"7\"\r\n"},
        {"an empty separator cuts nothing", {{{"Nom", "a"}, {"N", 12}}}, {"Nom", "N"}, "", "\"", true, "\"Nom\"\"N\"\r\n\"a\"12\r\n"},
        {"the writer's own empty settings: values one after the other", {{{"Nom", "a b"}, {"N", 1}}}, {"Nom", "N"}, "", "", false,
         "a b1\r\n"},
        {"dates, booleans and numbers as the French settings write them",
         {{{"D", kApresMidi}, {"B", true}, {"X", -3.25}, {"M", 1234.5}, {"S", 0.1}, {"N", -7}},
          {{"D", kMinuit}, {"B", false}, {"X", 1e20}, {"M", 0.0001}, {"S", 2.5}, {"N", 0}},
          {{"D", kHeureSeule}, {"X", 1.5e-5}}},
         {"D", "B", "X", "M", "S", "N"}, ";", "\"", false,
         "02/03/2008 14:05:09;Vrai;-3,25;1234,5;0,1;-7\r\n02/03/2008;Faux;1E+20;0,0001;2,5;0\r\n08:30:00;;1,5E-05;;;\r\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        Recordset rs = Jeu(c.lignes);
        orv::clsExport e = Exportation(c.champs, c.separateur, c.delimiteur, c.entete);
        EXPECT_TRUE(e.ExportCSV(rs));
        EXPECT_EQ(Contenu(csv), c.attendu);
        EXPECT_TRUE(rs.Eof());
        EXPECT_TRUE(prompts->messages().empty());
        prompts->clear();
    }
}

TEST_F(ExportCsv, ReplacementsFollowTheSeparatorAndTheDelimiter) {
    Recordset rs = Jeu({{{"Nom", "x"}}});
    const struct {
        QString separateur, delimiteur, remplaceSepar, remplaceTexte;
    } cas[] = {{";", "\"", ",", "'"}, {",", "'", ";", "\""}, {"", "", ",", "\""}, {"\t", "\"", ",", "'"}};
    for (const auto& c : cas) {
        orv::clsExport e = Exportation({"Nom"}, c.separateur, c.delimiteur);
        e.Replace_Separ = QStringLiteral("?");
        e.Replace_Texte = QStringLiteral("?");
        e.ExportCSV(rs);
        EXPECT_EQ(e.Replace_Separ, c.remplaceSepar) << c.separateur.toStdString();
        EXPECT_EQ(e.Replace_Texte, c.remplaceTexte) << c.delimiteur.toStdString();
    }
}

TEST_F(ExportCsv, SecondRunReplacesTheWholeFile) {
    Ecrire(csv, QByteArray("une version plus longue, écrite avant\r\n").repeated(50));
    Recordset rs = Jeu({{{"Nom", "Dupont"}}, {{"Nom", "Durand"}}});
    EXPECT_TRUE(Exportation({"Nom"}).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "\"Nom\"\r\n\"Dupont\"\r\n\"Durand\"\r\n");
    // Run again on the set, which stands after its last record: the same file again.
    EXPECT_TRUE(Exportation({"Nom"}).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "\"Nom\"\r\n\"Dupont\"\r\n\"Durand\"\r\n");
    EXPECT_EQ(Fichiers(), QStringList({"sortie.csv"}));
}

TEST_F(ExportCsv, EmptySetLeavesAnEmptyFileWithoutHeader) {
    Ecrire(csv, "ancien contenu\r\n");
    Recordset rs = Jeu({});
    EXPECT_FALSE(Exportation({"Nom", "N"}).ExportCSV(rs));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Pas d'enregistrements dans cette table"));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::Information);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(Contenu(csv), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportCsv, NoFieldsToExportWritesNothing) {
    Recordset rs = Jeu({{{"Nom", "x"}}});
    EXPECT_FALSE(Exportation({}).ExportCSV(rs));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Vous n'avez pas sélectionné de champs à exporter"));
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::None);
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ExportCsv, AFailedExportKeepsTheEarlierFile) {
    const QByteArray ancien = "Nom\r\n\"l'export d'hier\"\r\n";
    // The file errors in French throughout, with no words of the system's own.
    const QString absent = dir.filePath(QStringLiteral("absent/sortie.csv"));
    const struct {
        const char* cas;
        QString chemin;
        QStringList champs;
        int panneALaLigne;  // 0: none
        int numero;
        QString description;  // empty: the engine's own
    } cas[] = {
        {"a folder that does not exist", absent, {"Nom"}, 0, 76, "Chemin d'accès introuvable (" + QDir::toNativeSeparators(absent) + ")"},
        {"a folder in the place of the file", dir.path(), {"Nom"}, 0, 75,
         "Erreur d'accès au chemin/fichier (" + QDir::toNativeSeparators(dir.path()) + " : c'est un dossier)"},
        {"an empty path", QString(), {"Nom"}, 0, 75, "Erreur d'accès au chemin/fichier (aucun fichier n'est indiqué)"},
        {"a field the set does not hold", csv, {"Nom", "Absent"}, 0, 3265, {}},
        {"a disk that fills up after the first line", csv, {"Nom", "N"}, 2, 61, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        Ecrire(csv, ancien);
        const QStringList avant = Fichiers();
        if (c.panneALaLigne)
            orv::setPanneExport([n = c.panneALaLigne](qint64 ligne) {
                if (ligne == n) throw engine::EngineError(61, QStringLiteral("Disque plein"));
            });
        Recordset rs = Jeu({{{"Nom", "Dupont"}, {"N", 1}}, {{"Nom", "Durand"}, {"N", 2}}});
        orv::clsExport e = Exportation(c.champs);
        e.csv = c.chemin;
        EXPECT_FALSE(e.ExportCSV(rs));
        orv::setPanneExport(nullptr);
        ASSERT_EQ(prompts->messages().size(), 1u);
        const orv::MessageRequest m = prompts->messages()[0];
        EXPECT_EQ(m.title, QStringLiteral("Export CSV"));
        EXPECT_EQ(m.buttons, orv::MsgButtons::OK);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Erreur %1\r\n").arg(c.numero))) << m.text.toStdString();
        if (!c.description.isEmpty()) {
            EXPECT_EQ(m.text, QStringLiteral("Erreur %1\r\n").arg(c.numero) + c.description);
        }
        EXPECT_EQ(Contenu(csv), ancien.toStdString());
        EXPECT_EQ(Fichiers(), avant);  // no temporary file left beside it
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent"))));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        prompts->clear();
    }
}

TEST_F(ExportCsv, AFileTheSystemStopsGrowingIsNeitherPutInPlaceNorReportedAsWritten) {
    // The last bytes of a short export wait in the file's buffer until the end: when the system
    // refuses them there, the export fails like any other write and the earlier file stays.
    const QByteArray ancien(2000, 'a');
    Ecrire(csv, ancien);
    const QStringList avant = Fichiers();
    Recordset rs = Jeu({{{"Nom", "Dupont"}, {"N", 1}}, {{"Nom", "Durand"}, {"N", 2}}, {{"Nom", "Martin"}, {"N", 3}}});
    orv::clsExport e = Exportation({"Nom", "N"});
    bool reussi = true;
    {
        const orvtest::FileSizeLimit limite(20);
        ASSERT_TRUE(limite.ok());
        reussi = e.ExportCSV(rs);
    }

    EXPECT_FALSE(reussi);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 61\r\nDisque plein"))) << prompts->messages()[0].text.toStdString();
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Export CSV"));
    EXPECT_EQ(Contenu(csv), ancien.toStdString());
    EXPECT_EQ(Fichiers(), avant);
}

TEST_F(ExportCsv, ALongExportIsWholeAndInOrderAndFailingLateStillKeepsTheEarlierFile) {
    // 8,192 records, ID and Nom "N" & ID: many batches and many pieces of the file.
    Jeu({{{"Nom", "N1"}, {"N", 1}}});
    for (int n = 1; n < 8192; n *= 2)
        db.Execute(QStringLiteral("INSERT INTO [T] ([ID], [Nom], [N]) SELECT [ID] + %1, 'N' & ([ID] + %1), [ID] + %1 FROM [T]").arg(n));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT [ID], [Nom], [N] FROM [T] ORDER BY [ID]"));
    std::string attendu = "\"ID\";\"Nom\";\"N\"\r\n";
    for (int id = 1; id <= 8192; ++id) attendu += std::to_string(id) + ";\"N" + std::to_string(id) + "\";" + std::to_string(id) + "\r\n";
    EXPECT_TRUE(Exportation({"ID", "Nom", "N"}).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), attendu);

    // Failing near the end, once most lines have gone to the temporary file.
    Ecrire(csv, "hier\r\n");
    orv::setPanneExport([](qint64 ligne) {
        if (ligne == 8000) throw engine::EngineError(61, QStringLiteral("Disque plein"));
    });
    EXPECT_FALSE(Exportation({"ID", "Nom", "N"}).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "hier\r\n");
    EXPECT_EQ(Fichiers(), QStringList({"sortie.csv"}));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text.left(9), QStringLiteral("Erreur 61"));
}

TEST_F(ExportCsv, ARecordDeletedMeanwhileIsWrittenEmptyAndTheExportGoesOn) {
    Recordset rs = Jeu({{{"Nom", "Dupont"}, {"N", 1}}, {{"Nom", "Durand"}, {"N", 2}}, {{"Nom", "Martin"}, {"N", 3}}});
    db.Execute(QStringLiteral("DELETE FROM [T] WHERE [ID] = 2"));
    EXPECT_TRUE(Exportation({"Nom", "N"}, ";", "\"", false).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "\"Dupont\";1\r\n\"\";\r\n\"Martin\";3\r\n");
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(ExportCsv, HeaderNamesAreWrittenAndCleanedAsTextValuesAreSoTheColumnsLineUp) {
    engine::TableDef t = db.CreateTableDef(QStringLiteral("Bizarre"));
    const QStringList noms = {"Nom;x", "Dit \"y\"", "a,b", "N"};
    for (const QString& nom : noms) t.Fields().Append(t.CreateField(nom, nom == "N" ? engine::dbLong : engine::dbText, 20));
    db.TableDefs().Append(t);
    db.Execute(QStringLiteral("INSERT INTO [Bizarre] VALUES ('1;2', 'z', 'c,d', 7)"));
    const struct {
        QString separateur, delimiteur;
        std::string attendu;
    } cas[] = {
        {";", "\"", "\"Nom,x\";\"Dit 'y'\";\"a,b\";\"N\"\r\n\"1,2\";\"z\";\"c,d\";7\r\n"},
        {",", "'", "'Nom;x','Dit \"y\"','a;b','N'\r\n'1;2','z','c;d',7\r\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.separateur.toStdString());
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Bizarre]"));
        EXPECT_TRUE(Exportation(noms, c.separateur, c.delimiteur).ExportCSV(rs));
        EXPECT_EQ(Contenu(csv), c.attendu);
        // As many cells in the header as in each line.
        const QStringList lignes = QString::fromStdString(Contenu(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lignes.size(), 2);
        EXPECT_EQ(lignes[0].count(c.separateur), lignes[1].count(c.separateur));
    }
}

TEST_F(ExportCsv, AMachineWithoutRegionalSettingsWritesTheFrenchOnes) {
    // The locale the program takes at its start on a machine that gives none (the C locale).
    QLocale::setDefault(QLocale::system());
    Recordset rs = Jeu({{{"D", QDateTime(QDate(2019, 1, 15), QTime(0, 0), Qt::UTC)}, {"X", 1250.5}, {"S", -0.25}}});
    EXPECT_TRUE(Exportation({"D", "X", "S"}, ";", "\"", false).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "15/01/2019;1250,5;-0,25\r\n");
}

TEST_F(ExportCsv, EachExportHoldsTheRecordsAsTheyStoodAtOneMomentWhileAnotherProcessWrites) {
    // 640 accounts of 100 (ten pages of a set), which another process moves amounts between,
    // each move keeping the total.
    engine::TableDef t = db.CreateTableDef(QStringLiteral("Comptes"));
    t.Fields().Append(t.CreateField(QStringLiteral("ID"), engine::dbLong));
    t.Fields().Append(t.CreateField(QStringLiteral("Montant"), engine::dbLong));
    db.TableDefs().Append(t);
    db.Execute(QStringLiteral("INSERT INTO [Comptes] VALUES (1, 100)"));
    for (int n = 1; n < 640; n *= 2)
        db.Execute(QStringLiteral("INSERT INTO [Comptes] SELECT [ID] + %1, 100 FROM [Comptes] WHERE [ID] + %1 <= 640").arg(n));
    const QString chemin = db.Name();
    db.Close();
    db = engine::DBEngine::Workspaces(0).OpenDatabase(chemin, false);
    const Recordset rs = db.OpenRecordset(QStringLiteral("SELECT [ID], [Montant] FROM [Comptes] ORDER BY [ID]"));
    ASSERT_EQ(rs.RecordCount(), 640);

    QProcess autre;
    autre.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("move"), chemin, QStringLiteral("Comptes"), QStringLiteral("Montant"), QStringLiteral("stdin")});
    ASSERT_TRUE(autre.waitForReadyRead(30000));
    ASSERT_EQ(autre.readLine().trimmed(), QByteArray("ready"));
    // The export is slowed at each page, so that the other process writes while it reads.
    orv::setPanneExport([](qint64 ligne) {
        if (ligne % 64 == 0) QThread::msleep(3);
    });
    for (int fois = 0; fois < 8; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(orv::CSVExporter(rs, csv));
        const QStringList lignes = QString::fromStdString(Contenu(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lignes.size(), 641);
        qint64 total = 0;
        for (qsizetype i = 1; i < lignes.size(); ++i) total += lignes[i].section(QLatin1Char(';'), 1, 1).toLongLong();
        EXPECT_EQ(total, 64000);
        QThread::msleep(20);
    }
    orv::setPanneExport(nullptr);
    autre.write("fin\n");
    ASSERT_TRUE(autre.waitForFinished(30000));
    const QStringList fin = QString::fromUtf8(autre.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(fin.size(), 3) << fin.join(' ').toStdString();
    EXPECT_GT(fin[1].toInt(), 0);  // it did write meanwhile
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(ExportCsv, ValuesFollowTheRegionalSettingsInUse) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Recordset rs = Jeu({{{"D", kApresMidi}, {"X", 12.5}, {"B", true}}});
    EXPECT_TRUE(Exportation({"D", "X", "B"}, ",", "\"", false).ExportCSV(rs));
    EXPECT_EQ(Contenu(csv), "3/2/2008 14:05:09,12.5,Vrai\r\n");
}

}  // namespace
