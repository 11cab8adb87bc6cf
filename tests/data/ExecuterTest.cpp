// Exécuter: the typed text classified and run, the duplicates query, and the error box.
#include "DonneesFixture.h"

#include <QApplication>
#include <QMdiSubWindow>

using namespace donneestest;

namespace {

using Execution = DonneesTest;

const QString kRefus = QStringLiteral("Erreur dans votre requête !");

// Texts that are neither SELECT nor UPDATE, DELETE, INSERT: refused before the engine sees them.
TEST_F(Execution, RefusedTextsLeaveTheDatabaseAlone) {
    Ouvrir();
    SQLOuvrir();
    const QStringList avant = Contenu();
    for (const QString& texte : {QString(), QStringLiteral("   "), QStringLiteral("\n  \n"), QStringLiteral("CREATE TABLE X (A LONG)"),
                                QStringLiteral("DROP TABLE Clients"), QStringLiteral("alter table Clients drop column Nom"),
                                QStringLiteral("(SELECT * FROM Clients)"), QStringLiteral("PARAMETERS p Long; DELETE FROM Clients"),
                                QStringLiteral("TRANSFORM Count(Id) SELECT Nom FROM Clients GROUP BY Nom PIVOT Ville"),
                                QStringLiteral("DELET FROM Clients")}) {
        orv::MessageAfficher(QString());
        Texte(texte);
        Executer();
        EXPECT_EQ(orv::MessageDernier(), kRefus) << texte.toStdString();
    }
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(Grilles().empty());
    EXPECT_EQ(Contenu(), avant);
}

TEST_F(Execution, TypedSelectsGoToTheSharedGridWindowAsOneLine) {
    Ouvrir();
    SQLOuvrir();
    Texte("  select *\nFROM Clients\n WHERE Id = 1  ");
    Executer();
    ASSERT_EQ(Grilles().size(), 1u);
    EXPECT_EQ(Grilles()[0], &Defaut());
    EXPECT_EQ(Defaut().sql, "select * FROM Clients  WHERE Id = 1");
    EXPECT_FALSE(Defaut().okSuppression);
    EXPECT_TRUE(Defaut().subWindow()->isVisible());
    EXPECT_EQ(Defaut().Caption(), "Affichage SQL");
    // The text box keeps its lines.
    EXPECT_EQ(Texte(), "  select *\nFROM Clients\n WHERE Id = 1  ");

    // A second run, from another builder window, replaces the text in the same window; six
    // letters are all that is looked at.
    Ouvrir();
    SQLOuvrir();
    Texte("SELECTION");
    Executer();
    ASSERT_EQ(Grilles().size(), 1u);
    EXPECT_EQ(Defaut().sql, "SELECTION");
    // What the engine makes of it is the grid window's to report, not in the builder's box.
    for (const auto& m : prompts->messages()) EXPECT_NE(m.buttons, orv::MsgButtons::AbortRetryIgnore);
}

// Exécuter twice: each time the user comes back to the builder first, which covers the grid
// window; the second time a click of his on the builder is still waiting in the queue when the
// SELECT has run, as a busy machine delivers it. The grid window ends in front and active.
TEST_F(Execution, TheGridWindowComesInFrontAndActiveAtEachRun) {
    Ouvrir();
    SQLOuvrir();
    Texte("SELECT * FROM Clients");
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour);
        QTest::mouseClick(f().txtSQL->viewport(), Qt::LeftButton);
        ASSERT_EQ(zone.activeSubWindow(), f().subWindow());
        if (tour == 1) {
            // The focus that the user's click gives to the builder, delivered after the run.
            QPlainTextEdit* texte = f().txtSQL;
            QMetaObject::invokeMethod(texte, [texte] { texte->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
        }
        f().cmdExecuter->click();  // no event runs in between
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(zone.activeSubWindow(), Defaut().subWindow());
        EXPECT_EQ(zone.subWindowList(QMdiArea::StackingOrder).last(), Defaut().subWindow());
        EXPECT_TRUE(Defaut().subWindow()->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(Execution, TheDuplicatesOptionShowsTheDuplicatesOfTheSelectedFields) {
    Ouvrir();
    SQLOuvrir();
    f().optDoublons->click();
    prompts->clear();
    Table("Clients");
    Texte("DELETE FROM Clients");
    const QStringList avant = Contenu();
    Executer();
    EXPECT_EQ(prompts->lastMessage(), "Vous n'avez sélectionné aucun champ de recherche !");
    EXPECT_TRUE(Grilles().empty());

    // The fields moved without clicking the table again (which would insert its name).
    for (const QString champ : {"Ville", "Nom"}) {
        Choisir(f().lstChamps[0], {champ});
        f().Transferer(0);
    }
    Executer();
    ASSERT_EQ(Grilles().size(), 1u);
    EXPECT_EQ(Defaut().sql, orv::RequeteDoublons("Clients", {"Ville", "Nom"}));
    EXPECT_TRUE(Defaut().okSuppression);
    EXPECT_EQ(Texte(), "DELETE FROM Clients");
    EXPECT_EQ(Contenu(), avant);

    // A typed SELECT in the same, still open window keeps the delete button; once the window
    // was closed it starts without it.
    f().optSelection->click();
    Texte("SELECT * FROM Zones");
    Executer();
    EXPECT_TRUE(Defaut().okSuppression);
    Defaut().Unload();
    Executer();
    EXPECT_FALSE(Defaut().okSuppression);
}

TEST_F(Execution, TheDuplicatesQueryBracketsEveryNameAndAliasesTheInnerTable) {
    EXPECT_EQ(orv::RequeteDoublons("Clients", {"Nom"}),
              "SELECT * FROM [Clients] WHERE [Nom] IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom] HAVING COUNT(*) > 1) "
              "ORDER BY [Nom];");
    EXPECT_EQ(orv::RequeteDoublons("Clients", {"Nom", "Ville", "Code"}),
              "SELECT * FROM [Clients] WHERE [Nom] IN (SELECT [Nom] FROM [Clients] AS tmp GROUP BY [Nom],[Ville],[Code] "
              "HAVING COUNT(*) > 1 AND [Ville] = [Clients].[Ville] AND [Code] = [Clients].[Code]) ORDER BY [Nom], [Ville], [Code];");
    EXPECT_EQ(orv::RequeteDoublons("TMP", {"Nom", "Ville"}),
              "SELECT * FROM [TMP] WHERE [Nom] IN (SELECT [Nom] FROM [TMP] AS tmp1 GROUP BY [Nom],[Ville] "
              "HAVING COUNT(*) > 1 AND [Ville] = [TMP].[Ville]) ORDER BY [Nom], [Ville];");
    EXPECT_EQ(orv::Crochets("a]b"), "[a]]b]");
    EXPECT_EQ(orv::RequeteAffichage("Ligne de commande", {"Prix unitaire"}), "SELECT [Prix unitaire] FROM [Ligne de commande]");
}

// The error box of Exécuter, for a typed SELECT on the shared window: an Abort leaves no window
// that was not shown, and does not close one that was open before.
TEST_F(Execution, AnAbortLeavesNoHiddenGridWindow) {
    Ouvrir();
    SQLOuvrir();
    Table("Clients", {"Nom"});
    f().optDoublons->click();
    prompts->clear();
    orv::setPanneDonnees([](orv::EtapeDonnees e, orv::frmDonneesAfficher*) {
        if (e == orv::EtapeDonnees::Affichage) throw engine::EngineError(7, "Mémoire insuffisante");
    });
    Executer();
    // The builder's one box (the grid window reports its empty result in its own).
    std::vector<orv::MessageRequest> boites;
    for (const auto& m : prompts->messages())
        if (m.buttons == orv::MsgButtons::AbortRetryIgnore) boites.push_back(m);
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].text, "Erreur 7\r\nMémoire insuffisante");
    EXPECT_EQ(prompts->lastMessage(), "Erreur 7\r\nMémoire insuffisante");
    EXPECT_FALSE(Defaut().IsLoaded());
    // Nothing of the aborted duplicates run stays for the next one.
    EXPECT_FALSE(Defaut().okSuppression);

    f().optSelection->click();
    Texte("SELECT * FROM Zones");
    Executer();
    EXPECT_FALSE(Defaut().IsLoaded());

    orv::setPanneDonnees(nullptr);
    Executer();
    ASSERT_TRUE(Defaut().IsLoaded());
    orv::setPanneDonnees([](orv::EtapeDonnees e, orv::frmDonneesAfficher*) {
        if (e == orv::EtapeDonnees::RecordSetInit) throw engine::EngineError(7, "Mémoire insuffisante");
    });
    Texte("SELECT * FROM Clients");
    Executer();
    EXPECT_TRUE(Defaut().IsLoaded());
    EXPECT_EQ(Defaut().sql, "SELECT * FROM Clients");
}

// --- Action queries (the engine runs them) -------------------------------------------------------

struct CasAction {
    const char* nom;
    QString texte;
    QString statut;
    QString table;
    QStringList lignes;
};
void PrintTo(const CasAction& c, std::ostream* os) { *os << c.nom; }

class Actions : public DonneesTest, public ::testing::WithParamInterface<CasAction> {};

TEST_P(Actions, RunAndCount) {
    const CasAction& c = GetParam();
    Ouvrir();
    SQLOuvrir();
    Texte(c.texte);
    Executer();
    EXPECT_EQ(orv::MessageDernier(), c.statut);
    EXPECT_EQ(Lignes(c.table), c.lignes);
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(Grilles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Execution, Actions,
    ::testing::Values(
        CasAction{"DeleteAfterBlanks", "   DELETE FROM Clients WHERE Ville = 'Paris'", "Exécution OK !\t2 enregistrements concernés.",
                  "Clients", {"3|Durand|Lyon|-|-"}},
        CasAction{"DeleteNothing", "DELETE FROM Clients WHERE Id = 99", "Exécution OK !\t0 enregistrements concernés.", "Clients",
                  {"1|Dupont|Paris|-|-", "2|Martin|Paris|-|-", "3|Durand|Lyon|-|-"}},
        CasAction{"UpdateOnLines", "update Clients\nSET Ville = 'Nice'\nWHERE Id = 3", "Exécution OK !\t1 enregistrements concernés.",
                  "Clients", {"1|Dupont|Paris|-|-", "2|Martin|Paris|-|-", "3|Durand|Nice|-|-"}},
        CasAction{"Insert", "INSERT INTO Zones (Code) VALUES ('75')", "Exécution OK !\t1 enregistrements concernés.", "Zones",
                  {"Z1", "75"}}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasRefusMoteur {
    const char* nom;
    QString texte;
    std::deque<orv::MsgResult> reponses;
    size_t boites;
};
void PrintTo(const CasRefusMoteur& c, std::ostream* os) { *os << c.nom; }

class RefusMoteur : public DonneesTest, public ::testing::WithParamInterface<CasRefusMoteur> {};

// What the engine refuses changes nothing and is never reported as done.
TEST_P(RefusMoteur, ErrorBoxAndNothingChanged) {
    const CasRefusMoteur& c = GetParam();
    Ouvrir();
    SQLOuvrir();
    const QStringList avant = Contenu();
    Texte(c.texte);
    prompts->messageAnswers = c.reponses;
    Executer();
    ASSERT_EQ(prompts->messages().size(), c.boites);
    for (const auto& m : prompts->messages()) {
        EXPECT_TRUE(m.text.startsWith("Erreur ")) << m.text.toStdString();
        EXPECT_EQ(m.buttons, orv::MsgButtons::AbortRetryIgnore);
    }
    EXPECT_FALSE(orv::MessageDernier().startsWith("Exécution OK"));
    EXPECT_EQ(Contenu(), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Execution, RefusMoteur,
    ::testing::Values(
        // Ids 2 and 3 would take the key of Id 1: the whole statement is undone.
        CasRefusMoteur{"KeyBrokenHalfWay", "UPDATE Clients SET Id = 1 WHERE Id > 1", {orv::MsgResult::Ignore}, 1},
        CasRefusMoteur{"RetriedThenAborted", "INSERT INTO Clients (Id, Nom) VALUES (2, 'Bis')",
                       {orv::MsgResult::Retry, orv::MsgResult::Abort}, 2},
        CasRefusMoteur{"UnknownTable", "DELETE FROM Inconnue", {}, 1},
        CasRefusMoteur{"SecondStatement", "DELETE FROM Clients; DROP TABLE Zones", {}, 1},
        CasRefusMoteur{"InsertThenSelectInto", "INSERT INTO Zones SELECT Nom FROM Clients; SELECT * INTO Copie FROM Clients", {}, 1}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
