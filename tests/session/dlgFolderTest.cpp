// The folder chooser driven while it is shown modally: its starting folder, the path typed and
// validated, the close button, the tree and the keys.
#include "SessionFixture.h"

#include "platform/Paths.h"
#include "session/basOrvaneDB.h"
#include "session/dlgFolder.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override {
        orv::Couleurs[0] = 0x869C1B;
        boite().Unload();
        boite().chemin.clear();
    }
    void TearDown() override { boite().Unload(); }
    static orv::dlgFolder& boite() { return orv::Default<orv::dlgFolder>(); }

    // Shows the dialog modally; `pendant` drives it while it is shown.
    void Montrer(std::function<void(orv::dlgFolder&)> pendant) {
        bool vu = false;
        prompts->dialogHandlers.push_back([&](QDialog&) {
            vu = true;
            pendant(boite());
        });
        boite().ShowModal();
        EXPECT_TRUE(vu);
    }

    orvtest::PromptGuard prompts;
};

TEST_F(FolderChooser, EmptyStartOpensOnTheProgramFolderAndCloseKeepsIt) {
    const QString programme = orv::programFolder();
    Montrer([&](orv::dlgFolder& d) {
        QWidget* w = d.widget();
        EXPECT_EQ(w->objectName(), QStringLiteral("dlgFolder"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Choisir un dossier"));
        EXPECT_EQ(d.lblMessage->text(), QStringLiteral("Veuillez sélectionner un dossier :"));
        EXPECT_EQ(d.pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));
        EXPECT_EQ(d.CmdQuitter->toolTip(), QStringLiteral("Quitter"));
        // The drive of the program folder, the folder in the tree and in the path box.
        EXPECT_EQ(d.Drive1->currentData().toString(), orv::LecteurDe(programme, orv::Lecteurs()));
        EXPECT_FALSE(d.Drive1->currentData().toString().isEmpty());
        EXPECT_EQ(d.Dir1Path(), programme);
        EXPECT_EQ(d.txtChemin->text(), programme);
        d.txtChemin->setText(QStringLiteral("/ailleurs"));
        QTest::mouseClick(d.CmdQuitter, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(boite().chemin, programme);
    EXPECT_TRUE(boite().IsLoaded());  // hidden, not unloaded
}

TEST_F(FolderChooser, TypedPathIsHandedBackAsTypedByTheButtonAndByF12) {
    QTemporaryDir dir;
    boite().chemin = dir.path();
    const QString tape = dir.filePath(QStringLiteral("pas encore créé"));
    Montrer([&](orv::dlgFolder& d) {
        EXPECT_EQ(d.txtChemin->text(), dir.path());
        d.txtChemin->setText(tape);
        QTest::mouseClick(d.cmdValider, Qt::LeftButton);
    });
    EXPECT_EQ(boite().chemin, tape);

    // Loaded again from the folder handed back; F12 validates what is typed.
    boite().Unload();
    Montrer([&](orv::dlgFolder& d) {
        EXPECT_EQ(d.Dir1Path(), dir.path());  // the folder above the one that does not exist
        d.txtChemin->setText(QStringLiteral("relatif/à/rien"));
        QTest::keyClick(d.txtChemin, Qt::Key_F12);
    });
    EXPECT_EQ(boite().chemin, QStringLiteral("relatif/à/rien"));
}

TEST_F(FolderChooser, FolderChosenInTheTreeFillsThePathBoxAndEscUnloads) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Exports/2024")));
    boite().chemin = dir.path();
    Montrer([&](orv::dlgFolder& d) {
        auto* modele = static_cast<QFileSystemModel*>(d.Dir1->model());
        d.Dir1->setCurrentIndex(modele->index(dir.filePath(QStringLiteral("Exports/2024"))));
        EXPECT_EQ(d.txtChemin->text(), dir.filePath(QStringLiteral("Exports/2024")));
        // Another drive shows that drive's root.
        if (d.Drive1->count() > 1) {
            d.Drive1->setCurrentIndex(d.Drive1->currentIndex() == 0 ? 1 : 0);
            EXPECT_EQ(d.txtChemin->text(), d.Drive1->currentData().toString());
        }
        QTest::keyClick(d.txtChemin, Qt::Key_Escape);
    });
    EXPECT_FALSE(boite().IsLoaded());
    EXPECT_EQ(boite().chemin, dir.path());
}

}  // namespace
