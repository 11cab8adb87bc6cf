// The support archive window driven by clicks, offscreen.
#include "archive/ZipFixtures.h"
#include "archive/frmZip.h"
#include "platform/DossierOuvrir.h"
#include "platform/Paths.h"
#include "session/basOrvaneDB.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace ziptest;

namespace {

class FenetreZip : public ::testing::Test {
protected:
    void SetUp() override {
        orv::Form::setMdiArea(&zone);
        orv::Couleurs[0] = 0x869C1B;
        QDir(orv::DossierAssistance()).removeRecursively();
        QDir().mkpath(orv::DossierAssistance());  // the main window's Zip button makes it
        base = ecrire(tmp.path() + QStringLiteral("/Bases/Stock.mdb"), 150000);
        orv::setSourceBase([this] { return base; });
        ouvreurPrecedent = orv::setOuvreurDossier([this](const QString& d) {
            dossiersOuverts << d;
            return true;
        });
    }
    void TearDown() override {
        f().Unload();
        routinesRemettre();
        orv::setOuvreurDossier(ouvreurPrecedent);
        orv::Form::setMdiArea(nullptr);
    }

    orv::frmZip& f() { return orv::Default<orv::frmZip>(); }
    void cliquer(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QColor fondFin() { return f().lblFin->palette().color(QPalette::Window); }

    orvtest::PromptGuard prompts;
    QMdiArea zone;
    QTemporaryDir tmp;
    QString base;
    QStringList dossiersOuverts;
    orv::OuvreurDossier ouvreurPrecedent;
};

}  // namespace

TEST_F(FenetreZip, FirstUseShowsTheArchivePathAndAnEmptyList) {
    f().Show();
    ASSERT_TRUE(f().IsLoaded());
    QWidget* w = f().widget();
    EXPECT_EQ(w->objectName(), QStringLiteral("frmZip"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Compression de fichier"));
    const QString chemin = orv::programFolder() + QStringLiteral("/Assistance/EnvoiOrvane.zip");
    EXPECT_EQ(f().lblNombase->text(), chemin);
    EXPECT_EQ(orv::FichierZipLire(), chemin);
    EXPECT_EQ(f().lvwZipFiles->topLevelItemCount(), 0);
    const QStringList colonnes{"Nom", "Taille", "Modifié le", "Dossier"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f().lvwZipFiles->headerItem()->text(i), colonnes[i]);
    EXPECT_TRUE(f().lblFin->isHidden());
    EXPECT_EQ(f().ProgressBar1->minimum(), 0);
    EXPECT_EQ(f().ProgressBar1->maximum(), 100);
    EXPECT_EQ(f().pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
    for (auto* b : {f().CmdQuitter, f().cmdValider, f().cmdEffacer}) EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(w->findChild<QObject*>(QStringLiteral("bszSOS")), f().bszSOS);
    EXPECT_FALSE(QFile::exists(chemin));
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(FenetreZip, ValiderCompressesTheBaseEffacerRemovesTheArchive) {
    f().Show();
    std::vector<int> valeurs;
    QObject::connect(f().bszSOS, &orv::ZipComposant::Progression, [&] { valeurs.push_back(f().ProgressBar1->value()); });
    cliquer(f().cmdValider);
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_FALSE(f().lblFin->isHidden());
    EXPECT_EQ(f().lblFin->text(), QStringLiteral("La compression est terminée !"));
    EXPECT_EQ(fondFin(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(orv::gDossierBase, tmp.path() + QStringLiteral("/Bases/"));
    ASSERT_FALSE(valeurs.empty());
    EXPECT_EQ(valeurs.back(), 100);
    EXPECT_EQ(f().lblPourCent->text(), base + QStringLiteral("..."));
    const QStringList rangees = lignes(f().lvwZipFiles);
    ASSERT_EQ(rangees.size(), 1);
    EXPECT_TRUE(rangees[0].startsWith(QStringLiteral("Stock.mdb | 146Ko | ")));
    EXPECT_EQ(unzipTest(orv::CheminArchiveSOS()), 0);

    // Again: the same label, still one entry.
    cliquer(f().cmdValider);
    EXPECT_EQ(f().lblFin->text(), QStringLiteral("La compression est terminée !"));
    EXPECT_EQ(f().lvwZipFiles->topLevelItemCount(), 1);

    cliquer(f().cmdEffacer);
    EXPECT_FALSE(QFile::exists(orv::CheminArchiveSOS()));
    EXPECT_EQ(f().lvwZipFiles->topLevelItemCount(), 0);
    EXPECT_TRUE(f().lblFin->isHidden());
    // Effacer without an archive does nothing more.
    cliquer(f().cmdEffacer);
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(FenetreZip, AFailedCompressionShowsTheRedLabel) {
    f().Show();
    base = tmp.path() + QStringLiteral("/Bases/Absente.mdb");
    cliquer(f().cmdValider);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Erreur 16 : Le fichier n'existe pas !"));
    EXPECT_EQ(f().lblFin->text(), QStringLiteral("La compression a échoué !"));
    EXPECT_EQ(fondFin(), QColor(0xFF, 0xC0, 0xC0));
    EXPECT_FALSE(f().lblFin->isHidden());
    EXPECT_FALSE(QFile::exists(orv::CheminArchiveSOS()));
}

// Events that run while the archive is written cannot start anything: the buttons and the close
// box of the window do nothing until the compression is over.
TEST_F(FenetreZip, ButtonsAndCloseBoxDoNothingDuringACompression) {
    f().Show();
    bool essaye = false;
    QObject::connect(f().bszSOS, &orv::ZipComposant::Progression, [&] {
        if (essaye) return;
        essaye = true;
        cliquer(f().cmdEffacer);
        cliquer(f().cmdValider);
        cliquer(f().cmdExplorer);
        cliquer(f().CmdQuitter);
        f().subWindow()->close();
    });
    cliquer(f().cmdValider);
    ASSERT_TRUE(essaye);
    EXPECT_TRUE(f().IsLoaded());
    EXPECT_TRUE(dossiersOuverts.isEmpty());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(f().lblFin->text(), QStringLiteral("La compression est terminée !"));
    EXPECT_EQ(f().lvwZipFiles->topLevelItemCount(), 1);
    EXPECT_EQ(unzipTest(orv::CheminArchiveSOS()), 0);

    // Afterwards the close box works again; the archive's name is kept.
    f().subWindow()->close();
    EXPECT_FALSE(f().IsLoaded());
    EXPECT_EQ(orv::FichierZipLire(), orv::CheminArchiveSOS());
}

TEST_F(FenetreZip, ExplorerOpensTheSupportFolderAndQuitterCloses) {
    f().Show();
    cliquer(f().cmdValider);
    cliquer(f().cmdExplorer);
    EXPECT_EQ(dossiersOuverts, QStringList{orv::DossierAssistance()});
    EXPECT_TRUE(f().lblFin->isHidden());

    orv::setOuvreurDossier([](const QString&) { return false; });
    cliquer(f().cmdExplorer);
    EXPECT_EQ(prompts->lastMessage(),
              QStringLiteral("Le dossier ") + orv::DossierAssistance() + QStringLiteral(" ne peut être ouvert."));

    cliquer(f().CmdQuitter);
    EXPECT_FALSE(f().IsLoaded());
    // Shown again, the window lists the archive left by the first compression.
    f().Show();
    EXPECT_EQ(f().lvwZipFiles->topLevelItemCount(), 1);
    EXPECT_TRUE(f().lblFin->isHidden());
}
