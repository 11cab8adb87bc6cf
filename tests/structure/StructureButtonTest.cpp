// The main window's Structure button shows the table list, and quitting the program appends the
// table being created in the editor.
#include "shell/EngineFixture.h"
#include "structure/basDBStructure.h"
#include "structure/frmStructure.h"
#include "structure/frmStructureSuite.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace shelltest;

namespace {

class StructureButton : public ShellTest {
protected:
    orv::frmStructure& liste() { return orv::Default<orv::frmStructure>(); }
    QString StartWithBase() {
        const QString base = dir.filePath("base.mdb");
        MakeDatabase(base, {{"Clients", {{"PrimaryKey", "+Id", true, true}}}, {"Zones", {}}});
        StoreMru({base});
        Start();
        prompts->clear();
        return base;
    }
};

TEST_F(StructureButton, ShowsTheTableListOfTheDatabaseOpenedExclusively) {
    StartWithBase();
    Click("cmdStructure");
    ASSERT_TRUE(liste().IsLoaded());
    EXPECT_TRUE(orv::gDB.Exclusive());
    EXPECT_EQ(liste().lblEntete->text(), "Base ouverte en Mode Exclusif (Structure modifiable)");
    QStringList noms;
    for (int r = 1; r <= orv::gTables.UpperBound(1); ++r) noms << orv::gTables.Get(r, 1).toString();
    EXPECT_EQ(noms, (QStringList{"Clients", "Zones"}));
    // A child of the main window, in the top left corner of its client area, as high as it.
    QMdiSubWindow* sub = liste().subWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main().MdiArea);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    EXPECT_EQ(sub->height(), main().MdiArea->viewport()->height());
    // 7,200 twips wide, or wider when its button bar needs more to show every button.
    EXPECT_GE(sub->width(), 480);
    EXPECT_GE(liste().widget()->width(), liste().widget()->minimumSizeHint().width());
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(StructureButton, SharedAfterTheLockFileQuestion) {
    const QString base = StartWithBase();
    Holder other(base, false);
    ASSERT_TRUE(other.ready()) << other.line.toStdString();
    prompts->messageAnswers = {orv::MsgResult::Yes};
    Click("cmdStructure");
    ASSERT_TRUE(liste().IsLoaded());
    EXPECT_FALSE(orv::gDB.Exclusive());
    EXPECT_EQ(liste().lblEntete->text(), "Base ouverte en Mode Partagé (Structure non modifiable)");
    EXPECT_FALSE(liste().cmdAction[1]->isEnabled());
}

TEST_F(StructureButton, QuittingAppendsTheTableBeingCreated) {
    const QString base = StartWithBase();
    Click("cmdStructure");
    prompts->inputAnswers = {"Essai"};
    QTest::mouseClick(liste().cmdAction[0], Qt::LeftButton);
    auto& editeur = orv::Default<orv::frmStructureSuite>();
    ASSERT_TRUE(editeur.IsLoaded());
    editeur.txtChampNom->setText("Libellé");
    editeur.txtChampLongueur->setText("30");
    QTest::mouseClick(editeur.cmdAction[6], Qt::LeftButton);
    main().fenetre->close();
    EXPECT_FALSE(editeur.IsLoaded());
    EXPECT_TRUE(orv::gDB.isNull());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(IndexesOf(base).count("Essai"), 1u);
}

}  // namespace
