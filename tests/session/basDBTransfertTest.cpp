// The transfer database: its action letters, the replacement of the file, the export of a SELECT
// into a new table of it and the attachment of its tables to the open database, on databases
// built by the tests and with scripted answers.
#include "session/basDBTransfert.h"

#include "engine/DaoImpl.h"
#include "platform/Paths.h"
#include "session/SessionFixture.h"
#include "session/basDB.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using orv::MsgResult;

engine::Workspace ws() { return engine::DBEngine::Workspaces(0); }

QString Chemin() { return orv::programPath(QStringLiteral("Base Temporaire.mdb")); }

void AjouterTable(engine::Database db, const QString& nom, const QString& champ = QStringLiteral("Code")) {
    engine::TableDef t = db.CreateTableDef(nom);
    t.Fields().Append(t.CreateField(champ, engine::dbText, 20));
    db.TableDefs().Append(t);
}

// The rows of a SELECT on a database, fields joined by "|".
QStringList Lignes(const engine::Database& db, const QString& sql) {
    QStringList out;
    const engine::Recordset rs = db.OpenRecordset(sql);
    for (const QVariantList& ligne : rs.ReadRows(0, int(rs.RecordCount()))) {
        QStringList champs;
        for (const QVariant& v : ligne) champs << v.toString();
        out << champs.join(QLatin1Char('|'));
    }
    return out;
}

// The user tables of a database, in the collection's order.
QStringList Tables(const engine::Database& db) {
    QStringList out;
    for (const engine::TableDef t : db.TableDefs())
        if (!orv::EstTableSysteme(t.Name())) out << t.Name();
    return out;
}

// The same, read from a file on a connection of its own.
QStringList TablesDuFichier(const QString& chemin = Chemin()) {
    engine::Database db = ws().OpenDatabase(chemin, false, true);
    const QStringList out = Tables(db);
    db.Close();
    return out;
}

QStringList LignesDuFichier(const QString& sql, const QString& chemin = Chemin()) {
    engine::Database db = ws().OpenDatabase(chemin, false, true);
    const QStringList out = Lignes(db, sql);
    db.Close();
    return out;
}

// What was shown, in order: the first line of each message, "? " and the proposed text for each
// input box.
QStringList Vus(const orvtest::ScriptedPrompts& p) {
    QStringList vus;
    for (const orvtest::Shown& s : p.shown)
        vus << (s.kind == orvtest::Shown::Kind::Input ? QStringLiteral("? ") + s.input.defaultText : s.message.text.section(QLatin1Char('\r'), 0, 0));
    return vus;
}

QByteArray Octets(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// The files of the program folder, hidden ones included.
QStringList FichiersDuDossier() { return QDir(orv::programFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class TransferDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Effacer();
        NouvelleBase();
        prompts->clear();
    }
    void TearDown() override {
        FermerBase();
        Effacer();
    }

    // The transfer database closed and its file gone, as before the first run.
    static void Effacer() {
        orv::BaseTransfert(QStringLiteral("F"));
        orv::gDBTransfert = engine::Database();
        QFile::remove(Chemin());
    }
    static void FermerBase() {
        if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
        orv::gDB = engine::Database();
    }
    // A new user database open shared as gDB: Clients (ID, Nom, Ville) with three records.
    void NouvelleBase() {
        FermerBase();
        const QString chemin = dir.filePath(QStringLiteral("Base%1.mdb").arg(++bases));
        engine::Database db = ws().CreateDatabase(chemin, engine::dbLangGeneral, engine::dbVersion40);
        engine::TableDef t = db.CreateTableDef(QStringLiteral("Clients"));
        t.Fields().Append(t.CreateField(QStringLiteral("ID"), engine::dbLong));
        t.Fields().Append(t.CreateField(QStringLiteral("Nom"), engine::dbText, 50));
        t.Fields().Append(t.CreateField(QStringLiteral("Ville"), engine::dbText, 30));
        db.TableDefs().Append(t);
        db.Execute(QStringLiteral("INSERT INTO Clients VALUES (1, 'Dupont', 'Paris')"));
        db.Execute(QStringLiteral("INSERT INTO Clients VALUES (2, 'Durand', 'Lyon')"));
        db.Execute(QStringLiteral("INSERT INTO Clients VALUES (3, 'Martin', 'Paris')"));
        db.Close();
        orv::gDB = ws().OpenDatabase(chemin, false);
    }
    // A transfer database file left by an earlier run, holding these tables; nothing is opened.
    static void FichierExistant(const QStringList& tables) {
        engine::Database db = ws().CreateDatabase(Chemin(), engine::dbLangGeneral, engine::dbVersion40);
        for (const QString& t : tables) AjouterTable(db, t);
        db.Close();
    }

    QTemporaryDir dir;
    int bases = 0;
    orvtest::PromptGuard prompts;
};

// ---- BaseTransfert ------------------------------------------------------------------------------

TEST_F(TransferDb, ActionLettersInEitherCase) {
    const struct {
        const char* action;
        bool resultat;
        bool fichier;  // the file exists afterwards
        bool ouverte;  // gDBTransfert is open afterwards
    } pas[] = {
        {"E", false, false, false}, {"o", false, false, false}, {"f", false, false, false}, {"X", false, false, false},
        {"", false, false, false},  {"EO", false, false, false},
        {"c", true, true, true},  // no file yet: created without a question
        {"e", true, true, true},    {"F", true, true, false},   {"f", false, true, false}, {"O", true, true, true},
        {"o", true, true, true},  // a second opening takes the place of the first
        {"Z", false, true, true},
    };
    for (const auto& p : pas) {
        SCOPED_TRACE(p.action);
        EXPECT_EQ(orv::BaseTransfert(QString::fromUtf8(p.action)), p.resultat);
        EXPECT_EQ(orv::gCheminTransfert, Chemin());
        EXPECT_EQ(QFile::exists(Chemin()), p.fichier);
        EXPECT_EQ(!orv::gDBTransfert.isNull() && orv::gDBTransfert.IsOpen(), p.ouverte);
    }
    EXPECT_TRUE(prompts->shown.empty());
    // A new, empty database of ours, open shared.
    EXPECT_TRUE(Tables(orv::gDBTransfert).isEmpty());
    EXPECT_FALSE(orv::gDBTransfert.Exclusive());
    EXPECT_TRUE(orv::FichierExiste(Chemin()));
}

TEST_F(TransferDb, ReplacingAsksFirstAndClosesTheProgramsOwnConnection) {
    ASSERT_TRUE(orv::BaseTransfert(QStringLiteral("C")));
    AjouterTable(orv::gDBTransfert, QStringLiteral("Ancienne"));
    const engine::Database ancienne = orv::gDBTransfert;

    // No: the file and the open database stay as they are.
    prompts->messageAnswers = {MsgResult::No};
    EXPECT_TRUE(orv::BaseTransfert(QStringLiteral("C")));
    ASSERT_EQ(prompts->messages().size(), 1u);
    const orv::MessageRequest q = prompts->messages()[0];
    EXPECT_EQ(q.text, QStringLiteral("Une base de transfert existe déjà.\r\nVoulez-vous la supprimer (conseillé) ?"));
    EXPECT_EQ(q.buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(q.defaultButton, 1);
    EXPECT_EQ(q.icon, orv::MsgIcon::None);
    EXPECT_EQ(q.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(orv::gDBTransfert.impl(), ancienne.impl());
    EXPECT_EQ(TablesDuFichier(), QStringList{"Ancienne"});

    // Yes: the program's connection to the old file is closed before the file is replaced, and
    // nothing of the replacement is left beside it.
    prompts->messageAnswers = {MsgResult::Yes};
    EXPECT_TRUE(orv::BaseTransfert(QStringLiteral("C")));
    EXPECT_FALSE(ancienne.IsOpen());
    ASSERT_FALSE(orv::gDBTransfert.isNull());
    EXPECT_TRUE(orv::gDBTransfert.IsOpen());
    EXPECT_TRUE(Tables(orv::gDBTransfert).isEmpty());
    EXPECT_TRUE(TablesDuFichier().isEmpty());
    EXPECT_EQ(QDir(orv::programFolder()).entryList({QStringLiteral("*.mdb")}, QDir::Files), QStringList{"Base Temporaire.mdb"});
    EXPECT_EQ(prompts->messages().size(), 2u);

    // The first replacement since the start, with nothing open: No opens nothing.
    Effacer();
    FichierExistant({QStringLiteral("Gardee")});
    prompts->messageAnswers = {MsgResult::No};
    EXPECT_TRUE(orv::BaseTransfert(QStringLiteral("c")));
    EXPECT_TRUE(orv::gDBTransfert.isNull());
    EXPECT_EQ(TablesDuFichier(), QStringList{"Gardee"});
}

TEST_F(TransferDb, AFileStillInUseIsNotReplaced) {
    // The open database reads a table of the transfer database through its link: the file is held.
    ASSERT_TRUE(orv::BaseTransfert(QStringLiteral("C")));
    AjouterTable(orv::gDBTransfert, QStringLiteral("Ancienne"));
    orv::TablesAttacher();
    EXPECT_TRUE(Lignes(orv::gDB, QStringLiteral("SELECT * FROM Ancienne")).isEmpty());
    prompts->clear();

    prompts->messageAnswers = {MsgResult::Yes};
    EXPECT_FALSE(orv::BaseTransfert(QStringLiteral("C")));
    ASSERT_EQ(prompts->messages().size(), 2u);
    const orv::MessageRequest e = prompts->messages()[1];
    EXPECT_TRUE(e.text.startsWith(QStringLiteral("Erreur 70\r\nPermission refusée ("))) << e.text.toStdString();
    EXPECT_EQ(e.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(e.buttons, orv::MsgButtons::OK);
    EXPECT_EQ(TablesDuFichier(), QStringList{"Ancienne"});
    // The program's own connection to the file is still there.
    ASSERT_FALSE(orv::gDBTransfert.isNull());
    EXPECT_TRUE(orv::gDBTransfert.IsOpen());
    EXPECT_EQ(Tables(orv::gDBTransfert), QStringList{"Ancienne"});
    // Once the link lets it go, the replacement goes through.
    FermerBase();
    prompts->messageAnswers = {MsgResult::Yes};
    EXPECT_TRUE(orv::BaseTransfert(QStringLiteral("C")));
    EXPECT_TRUE(TablesDuFichier().isEmpty());
}

// ---- TableLiberer -------------------------------------------------------------------------------

TEST_F(TransferDb, TableLibererAsksOnlyWhenTheTableIsInTheWay) {
    engine::Database ouverte = orv::gDB;
    AjouterTable(ouverte, QStringLiteral("TableTemp"));
    engine::Database fermee = ws().OpenDatabase(dir.filePath(QStringLiteral("Base1.mdb")), false);
    fermee.Close();
    const struct {
        const char* cas;
        engine::Database db;
        const char* nom;
        std::deque<MsgResult> reponses;
        bool resultat;
        bool question;
        bool reste;  // TableTemp is still in the open database afterwards
    } cas[] = {
        {"nothing", engine::Database(), "TableTemp", {}, true, false, true},
        {"closed", fermee, "TableTemp", {}, true, false, true},
        {"absent", ouverte, "Autre", {}, true, false, true},
        {"kept", ouverte, "tabletemp", {MsgResult::No}, false, true, true},
        {"deleted", ouverte, "TableTemp", {MsgResult::Yes}, true, true, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        prompts->clear();
        prompts->messageAnswers = c.reponses;
        EXPECT_EQ(orv::TableLiberer(QString::fromUtf8(c.nom), c.db), c.resultat);
        ASSERT_EQ(prompts->messages().size(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("La table ") + QString::fromUtf8(c.nom) +
                                                       QStringLiteral(" existe déjà. Voulez-vous la supprimer ?"));
            EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::YesNo);
            EXPECT_EQ(prompts->messages()[0].defaultButton, 1);
        }
        EXPECT_EQ(orv::gDB.TableDefs().Contains(QStringLiteral("TableTemp")), c.reste);
    }
    // A deletion that the engine refuses is not reported: the caller's next step meets the table.
    AjouterTable(ouverte, QStringLiteral("Lecture"));
    engine::Database lecture = ws().OpenDatabase(ouverte.Name(), false, true);
    prompts->clear();
    prompts->messageAnswers = {MsgResult::Yes};
    EXPECT_TRUE(orv::TableLiberer(QStringLiteral("Lecture"), lecture));
    EXPECT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(orv::gDB.TableDefs().Contains(QStringLiteral("Lecture")));
    lecture.Close();
}

// ---- TransfertExporter --------------------------------------------------------------------------

TEST_F(TransferDb, FirstExportMakesTheFileAndCopiesTheResult) {
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom], [Ville] FROM Clients"));
    ASSERT_EQ(prompts->shown.size(), 2u);  // no replacement question: there was no file
    const orv::InputRequest& demande = prompts->shown[0].input;
    EXPECT_EQ(demande.prompt, QStringLiteral("Nom de la nouvelle table ?"));
    EXPECT_EQ(demande.title, QStringLiteral("Exportation de données"));
    EXPECT_EQ(demande.defaultText, QStringLiteral("TableTemp"));
    const orv::MessageRequest& fin = prompts->shown[1].message;
    EXPECT_EQ(fin.text, QStringLiteral("3 enregistrements ont été exportés."));
    EXPECT_EQ(fin.title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(fin.buttons, orv::MsgButtons::OK);
    EXPECT_EQ(fin.icon, orv::MsgIcon::None);

    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT * FROM TableTemp ORDER BY Nom")),
              (QStringList{"Dupont|Paris", "Durand|Lyon", "Martin|Paris"}));
    // Nothing changed in the user's database; the transfer database stays open.
    EXPECT_EQ(Tables(orv::gDB), QStringList{"Clients"});
    EXPECT_TRUE(orv::gDBTransfert.IsOpen());
}

TEST_F(TransferDb, AKeptFileWithNothingOpenTakesTheExportWithoutTheNameCheck) {
    FichierExistant({QStringLiteral("TableTemp")});
    // The name of a table already there: no question, the engine refuses the copy.
    prompts->messageAnswers = {MsgResult::No};
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    ASSERT_EQ(prompts->shown.size(), 3u);
    const orv::MessageRequest& erreur = prompts->shown[2].message;
    EXPECT_TRUE(erreur.text.startsWith(QStringLiteral("Erreur 3010\r\n"))) << erreur.text.toStdString();
    EXPECT_EQ(erreur.title, QStringLiteral("OrvaneDB : Export "));
    EXPECT_EQ(erreur.buttons, orv::MsgButtons::OK);

    // Another name goes into the kept file, beside its table.
    prompts->clear();
    prompts->messageAnswers = {MsgResult::No};
    prompts->inputAnswers = {QStringLiteral("Autre")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("3 enregistrements ont été exportés."));
    EXPECT_EQ(TablesDuFichier(), (QStringList{"Autre", "TableTemp"}));
    EXPECT_TRUE(orv::gDBTransfert.isNull());
}

TEST_F(TransferDb, ReplacedFileThenNoNameExportsNothing) {
    FichierExistant({QStringLiteral("Ancienne")});
    prompts->messageAnswers = {MsgResult::Yes};
    prompts->inputAnswers = {QString()};  // what an emptied or cancelled input box answers
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    ASSERT_EQ(prompts->shown.size(), 2u);  // the question and the input box, no report
    EXPECT_EQ(prompts->shown[1].kind, orvtest::Shown::Kind::Input);
    EXPECT_TRUE(TablesDuFichier().isEmpty());
}

TEST_F(TransferDb, AnExistingTableNameIsAskedAgainUntilTheUserLetsItGo) {
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients WHERE ID = 1"));
    ASSERT_EQ(LignesDuFichier(QStringLiteral("SELECT Nom FROM TableTemp")), QStringList{"Dupont"});

    prompts->clear();
    prompts->messageAnswers = {MsgResult::No, MsgResult::No, MsgResult::Yes};
    prompts->inputAnswers = {QStringLiteral("tabletemp"), QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    EXPECT_EQ(Vus(*prompts), (QStringList{"Une base de transfert existe déjà.", "? TableTemp", "La table tabletemp existe déjà. Voulez-vous la supprimer ?",
                                "? TableTemp", "La table TableTemp existe déjà. Voulez-vous la supprimer ?",
                                "3 enregistrements ont été exportés."}));
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT Nom FROM TableTemp ORDER BY Nom")), (QStringList{"Dupont", "Durand", "Martin"}));
}

TEST_F(TransferDb, NamesPathsAndSelectTextsAreTakenAsTheyAre) {
    // The program folder's path holds an apostrophe.
    const QByteArray dossier = qgetenv("ORVANEDB_HOME");
    const QString programme = dir.filePath(QStringLiteral("L'équipe d'Orvane"));
    qputenv("ORVANEDB_HOME", programme.toLocal8Bit());
    struct Retour {
        QByteArray d;
        ~Retour() { qputenv("ORVANEDB_HOME", d); }
    } retour{dossier};
    ASSERT_EQ(Chemin(), programme + QStringLiteral("/Base Temporaire.mdb"));

    const struct {
        const char* nom;
        const char* select;
        qint64 nombre;  // records exported, or
        int erreur;     // the engine's refusal of the name
    } cas[] = {
        {"Table Temp", "SELECT [Nom], [Ville] FROM Clients", 3, 0},
        {"L'export ; --", "SELECT Nom FROM Clients WHERE Ville = 'Paris'", 2, 0},
        // Not a name the engine accepts, and still one name: no other statement comes of it.
        {"T] IN 'x' FROM Clients; DELETE FROM Clients; --", "SELECT [Nom] FROM Clients", 0, 3125},
        // The outer FROM after a line break, behind bracketed names and texts that hold " FROM ",
        // and after a sub-query.
        {"Lignes", "SELECT [Nom],\n[Ville]\nFROM Clients\nWHERE [Ville] = 'Lyon'", 1, 0},
        {"Cache", "SELECT Nom AS [Nom FROM x], ' FROM ' & Ville AS Texte FROM Clients WHERE Nom <> ' FROM '", 3, 0},
        {"Compte", "SELECT Nom, (SELECT Count(*) FROM Clients AS c WHERE c.Ville = Clients.Ville) AS N FROM Clients", 3, 0},
    };
    QStringList attendues;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        prompts->clear();
        prompts->messageAnswers = {MsgResult::No};
        prompts->inputAnswers = {QString::fromUtf8(c.nom)};
        orv::TransfertExporter(QString::fromUtf8(c.select));
        if (c.erreur) {
            EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur %1\r\n").arg(c.erreur))) << prompts->lastMessage().toStdString();
            EXPECT_EQ(prompts->messages().back().title, QStringLiteral("OrvaneDB : Export "));
            continue;
        }
        EXPECT_EQ(prompts->lastMessage(), QString::number(c.nombre) + QStringLiteral(" enregistrements ont été exportés."));
        attendues << QString::fromUtf8(c.nom);
    }
    const auto tri = [](QStringList l) {
        std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return l;
    };
    EXPECT_EQ(tri(TablesDuFichier()), tri(attendues));
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT N FROM Compte ORDER BY Nom")), (QStringList{"2", "1", "2"}));
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT Texte FROM Cache WHERE [Nom FROM x] = 'Durand'")), QStringList{" FROM Lyon"});
    EXPECT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Count(*) FROM Clients")), QStringList{"3"});
}

TEST_F(TransferDb, StatementsTheEngineRefusesAreReportedUnderExport) {
    FichierExistant({QStringLiteral("Ancienne")});
    const struct {
        const char* select;
        int numero;  // 0: whatever the engine says
    } cas[] = {
        {"UPDATE Clients SET Nom = 'x'", 3129},
        {"SELECT 1 + 1", 3129},
        {"SELECT * FROM Clients; DELETE FROM Clients", 0},
        {"SELECT Absent FROM Clients", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.select);
        prompts->clear();
        prompts->messageAnswers = {MsgResult::Yes};
        prompts->inputAnswers = {QStringLiteral("TableTemp")};
        orv::TransfertExporter(QString::fromUtf8(c.select));
        const orv::MessageRequest erreur = prompts->messages().back();
        const QString debut = c.numero ? QStringLiteral("Erreur %1\r\n").arg(c.numero) : QStringLiteral("Erreur ");
        EXPECT_TRUE(erreur.text.startsWith(debut)) << erreur.text.toStdString();
        EXPECT_EQ(erreur.title, QStringLiteral("OrvaneDB : Export "));
        // The user let the old file go, but the new one never came: the old one stays.
        EXPECT_EQ(TablesDuFichier(), QStringList{"Ancienne"});
    }
    EXPECT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Nom FROM Clients ORDER BY ID")), (QStringList{"Dupont", "Durand", "Martin"}));
}

TEST_F(TransferDb, ARefusedReplacementSaysSoKeepsTheConnectionAndExportsNothing) {
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients WHERE ID = 1"));
    ASSERT_EQ(LignesDuFichier(QStringLiteral("SELECT Nom FROM TableTemp")), QStringList{"Dupont"});
    // A linked table of the open database that has been read holds the file.
    orv::TablesAttacher();
    ASSERT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Nom FROM TableTemp")), QStringList{"Dupont"});
    const QByteArray avant = Octets(Chemin());
    prompts->clear();

    prompts->messageAnswers = {MsgResult::Yes};
    prompts->inputAnswers = {QStringLiteral("Autre")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    // The question, the refusal, and nothing else: no table name asked, nothing said exported.
    EXPECT_EQ(Vus(*prompts), (QStringList{"Une base de transfert existe déjà.", "Erreur 70"}));
    EXPECT_EQ(prompts->messages().back().title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(Octets(Chemin()), avant);
    // The program's connection to the transfer database is still there...
    ASSERT_FALSE(orv::gDBTransfert.isNull());
    EXPECT_TRUE(orv::gDBTransfert.IsOpen());

    // ... so that the next export, into the kept file, asks before it replaces a table there.
    NouvelleBase();
    prompts->clear();
    prompts->messageAnswers = {MsgResult::No, MsgResult::Yes};
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    EXPECT_EQ(Vus(*prompts), (QStringList{"Une base de transfert existe déjà.", "? TableTemp", "La table TableTemp existe déjà. Voulez-vous la supprimer ?",
                                         "3 enregistrements ont été exportés."}));
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT Nom FROM TableTemp ORDER BY Nom")), (QStringList{"Dupont", "Durand", "Martin"}));
}

TEST_F(TransferDb, AFailedExportLeavesTheEarlierTransferDatabaseAsItWas) {
    // The disk fills up once the records are copied, before they are written for good.
    engine::detail::setSelectIntoFault([] { throw engine::EngineError(61, QStringLiteral("Disque plein")); });
    struct SansPanne {
        ~SansPanne() { engine::detail::setSelectIntoFault(nullptr); }
    } sansPanne;
    const struct {
        const char* cas;
        bool fichier;     // a transfer database was there
        MsgResult reponse;  // to the replacement question
    } cas[] = {
        {"the file to be replaced", true, MsgResult::Yes},
        {"the file kept", true, MsgResult::No},
        {"no file yet", false, MsgResult::Yes},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        Effacer();
        if (c.fichier) {
            FichierExistant({QStringLiteral("Ancienne")});
            engine::Database db = ws().OpenDatabase(Chemin(), false);
            db.Execute(QStringLiteral("INSERT INTO Ancienne VALUES ('gardée')"));
            db.Close();
        }
        const QByteArray avant = Octets(Chemin());
        const QStringList fichiers = FichiersDuDossier();
        prompts->clear();
        prompts->messageAnswers = {c.reponse};
        prompts->inputAnswers = {QStringLiteral("TableTemp")};
        orv::TransfertExporter(QStringLiteral("SELECT [Nom], [Ville] FROM Clients"));
        const orv::MessageRequest fin = prompts->messages().back();
        EXPECT_EQ(fin.text, QStringLiteral("Erreur 61\r\nDisque plein"));
        EXPECT_EQ(fin.title, QStringLiteral("OrvaneDB : Export "));
        EXPECT_FALSE(Vus(*prompts).contains(QStringLiteral("3 enregistrements ont été exportés.")));
        EXPECT_EQ(Octets(Chemin()), avant);
        EXPECT_EQ(FichiersDuDossier(), fichiers);  // nothing left beside it
    }
    // Without the fault, the same export goes through.
    engine::detail::setSelectIntoFault(nullptr);
    prompts->clear();
    prompts->messageAnswers = {MsgResult::Yes};
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom], [Ville] FROM Clients"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("3 enregistrements ont été exportés."));
    EXPECT_EQ(TablesDuFichier(), QStringList{"TableTemp"});
}

TEST_F(TransferDb, AnExportKilledOnTheWayLeavesTheTableWholeOrAbsent) {
    FichierExistant({QStringLiteral("Ancienne")});
    {
        engine::Database db = ws().OpenDatabase(Chemin(), false);
        db.Execute(QStringLiteral("INSERT INTO Ancienne VALUES ('gardée')"));
        db.Close();
    }
    // Another copy of the program exports into the kept file and is killed once the records are
    // copied, before they are committed.
    QProcess tue;
    tue.start(QStringLiteral(ORV_TEST_HELPER), {QStringLiteral("export-killed"), orv::gDB.Name(), QStringLiteral("TableTemp"),
                                                QStringLiteral("SELECT [Nom], [Ville] FROM Clients"), Chemin()});
    ASSERT_TRUE(tue.waitForFinished(60000));
    ASSERT_EQ(tue.exitCode(), 3) << tue.readAllStandardError().toStdString();
    EXPECT_EQ(TablesDuFichier(), QStringList{"Ancienne"});
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT Code FROM Ancienne")), QStringList{"gardée"});

    // The same export, not stopped, makes the whole table.
    prompts->messageAnswers = {MsgResult::No};
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom], [Ville] FROM Clients"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("3 enregistrements ont été exportés."));
    EXPECT_EQ(LignesDuFichier(QStringLiteral("SELECT Nom FROM TableTemp ORDER BY Nom")), (QStringList{"Dupont", "Durand", "Martin"}));
}

TEST_F(TransferDb, WhatAStoppedExportLeftIsRemovedBeforeTheNext) {
    // The new database of an export killed before it took its place, with its journal; and that
    // of an export another copy of the program is running now.
    const QString dossier = orv::programFolder();
    const QString reste = dossier + QStringLiteral("/.Base Temporaire-AbC123.mdb");
    const QString enCours = dossier + QStringLiteral("/.Base Temporaire-XyZ789.mdb");
    ws().CreateDatabase(reste, engine::dbLangGeneral, engine::dbVersion40).Close();
    {
        QFile journal(reste + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("journal");
    }
    engine::Database autre = ws().CreateDatabase(enCours, engine::dbLangGeneral, engine::dbVersion40);
    prompts->inputAnswers = {QStringLiteral("TableTemp")};
    orv::TransfertExporter(QStringLiteral("SELECT [Nom] FROM Clients"));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("3 enregistrements ont été exportés."));
    EXPECT_FALSE(QFile::exists(reste));
    EXPECT_FALSE(QFile::exists(reste + QStringLiteral("-journal")));
    EXPECT_TRUE(QFile::exists(enCours));
    autre.Close();
    QFile::remove(enCours);
}

// ---- TablesAttacher -----------------------------------------------------------------------------

TEST_F(TransferDb, WithoutTheFileNothingIsAttachedAndNothingSaid) {
    orv::TablesAttacher();
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(Tables(orv::gDB), QStringList{"Clients"});
    EXPECT_TRUE(orv::gDBTransfert.isNull());
    EXPECT_FALSE(QFile::exists(Chemin()));
}

TEST_F(TransferDb, AttachingCountsTheTablesLinked) {
    // A link of the transfer database to another file is not one of its own tables.
    const QString autre = dir.filePath(QStringLiteral("Autre.mdb"));
    {
        engine::Database db = ws().CreateDatabase(autre, engine::dbLangGeneral, engine::dbVersion40);
        AjouterTable(db, QStringLiteral("Stock"));
        db.Close();
    }
    const struct {
        QStringList tables;
        const char* message;
    } cas[] = {
        {{}, "Aucune table"},
        {{"Une"}, "Une table temporaire a été attachée dans la base."},
        {{"Trois", "Deux", "Un"}, "3 tables temporaires ont été attachées dans la base."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.message);
        Effacer();
        NouvelleBase();
        {
            engine::Database db = ws().CreateDatabase(Chemin(), engine::dbLangGeneral, engine::dbVersion40);
            for (const QString& t : c.tables) {
                AjouterTable(db, t);
                db.Execute(QStringLiteral("INSERT INTO [") + t + QStringLiteral("] VALUES ('") + t + QStringLiteral("')"));
            }
            engine::TableDef lien = db.CreateTableDef(QStringLiteral("Lien"));
            lien.setConnect(QStringLiteral(";DATABASE=") + autre);
            lien.setSourceTableName(QStringLiteral("Stock"));
            db.TableDefs().Append(lien);
            db.Close();
        }
        prompts->clear();
        orv::TablesAttacher();
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_EQ(prompts->messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
        EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
        EXPECT_EQ(Tables(orv::gDB).size(), c.tables.size() + 1);
        for (const QString& t : c.tables) {
            const engine::TableDef lie = orv::gDB.TableDefs().Item(t);
            EXPECT_EQ(lie.Connect(), QStringLiteral(";DATABASE=") + Chemin());
            EXPECT_EQ(lie.SourceTableName(), t);
            EXPECT_NE(lie.Attributes(), 0);
            EXPECT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Code FROM [") + t + QLatin1Char(']')), QStringList{t});
        }
        EXPECT_FALSE(orv::gDB.TableDefs().Contains(QStringLiteral("Lien")));
    }
}

TEST_F(TransferDb, ANameTheOpenDatabaseUsesIsReplacedOnlyOnYes) {
    FichierExistant({QStringLiteral("TableTemp"), QStringLiteral("Autre")});
    {
        engine::Database db = ws().OpenDatabase(Chemin(), false);
        db.Execute(QStringLiteral("INSERT INTO TableTemp VALUES ('transfert')"));
        db.Close();
    }
    AjouterTable(orv::gDB, QStringLiteral("TableTemp"));
    orv::gDB.Execute(QStringLiteral("INSERT INTO TableTemp VALUES ('locale')"));

    // No: the open database keeps its own table; only Autre is attached.
    prompts->messageAnswers = {MsgResult::No};
    orv::TablesAttacher();
    ASSERT_EQ(prompts->messages().size(), 2u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("La table TableTemp existe déjà. Voulez-vous la supprimer ?"));
    EXPECT_EQ(prompts->messages()[1].text, QStringLiteral("Une table temporaire a été attachée dans la base."));
    EXPECT_EQ(orv::gDB.TableDefs().Item(QStringLiteral("TableTemp")).Attributes(), 0);
    EXPECT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Code FROM TableTemp")), QStringList{"locale"});

    // Again: Yes for TableTemp, whose local table gives way to the link; No for the link Autre.
    prompts->clear();
    prompts->messageAnswers = {MsgResult::No, MsgResult::Yes};
    orv::TablesAttacher();
    QStringList textes;
    for (const auto& m : prompts->messages()) textes << m.text;
    EXPECT_EQ(textes, (QStringList{"La table Autre existe déjà. Voulez-vous la supprimer ?", "La table TableTemp existe déjà. Voulez-vous la supprimer ?",
                                   "Une table temporaire a été attachée dans la base."}));
    EXPECT_NE(orv::gDB.TableDefs().Item(QStringLiteral("TableTemp")).Attributes(), 0);
    EXPECT_EQ(Lignes(orv::gDB, QStringLiteral("SELECT Code FROM TableTemp")), QStringList{"transfert"});
    EXPECT_NE(orv::gDB.TableDefs().Item(QStringLiteral("Autre")).Attributes(), 0);
}

TEST_F(TransferDb, AnErrorEndsTheAttachmentKeepingTheLinksMadeSoFar) {
    FichierExistant({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // A saved query holds the name B, which the table check does not see.
    orv::gDB.CreateQueryDef(QStringLiteral("B"), QStringLiteral("SELECT Nom FROM Clients"));
    orv::TablesAttacher();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 3012\r\n"))) << prompts->messages()[0].text.toStdString();
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(Tables(orv::gDB), (QStringList{"A", "Clients"}));
}

}  // namespace
