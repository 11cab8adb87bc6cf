// The main window's Données button opens a new query builder on the database opened shared.
#include "data/frmDonnees.h"
#include "shell/EngineFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace shelltest;

namespace {

class DonneesButton : public ShellTest {
protected:
    static std::vector<orv::frmDonnees*> Builders() { return LoadedFormsOf<orv::frmDonnees>(); }
};

TEST_F(DonneesButton, OpensANewBuilderOnTheSharedDatabase) {
    const QString base = dir.filePath("base.mdb");
    MakeDatabase(base, {{"Clients", {}}, {"Zones", {}}});
    StoreMru({base});
    Start();
    prompts->clear();

    Click("cmdDonnées");
    auto builders = Builders();
    ASSERT_EQ(builders.size(), 1u);
    QPointer<orv::frmDonnees> premier(builders[0]);
    EXPECT_FALSE(orv::gDB.isNull());
    EXPECT_FALSE(orv::gDB.Exclusive());
    QStringList tables;
    for (int i = 0; i < premier->lstTables->count(); ++i) tables << premier->lstTables->item(i)->text();
    EXPECT_EQ(tables, (QStringList{"Clients", "Zones"}));
    EXPECT_EQ(premier->subWindow()->mdiArea(), main().MdiArea);
    EXPECT_EQ(premier->subWindow()->pos(), QPoint(0, 0));

    // The next click closes the first window and makes a fresh one.
    premier->lstTables->setCurrentRow(0);
    Click("cmdDonnées");
    builders = Builders();
    ASSERT_EQ(builders.size(), 1u);
    EXPECT_NE(builders[0], premier.data());
    EXPECT_TRUE(builders[0]->lblTable->text().isEmpty());
    EXPECT_TRUE(prompts->messages().empty());
}

}  // namespace
