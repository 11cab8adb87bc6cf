// Named layouts: one store for the program, applied by DataField to any grid with those fields.
#include "platform/DataControl.h"
#include "platform/GridSource.h"
#include "platform/Settings.h"
#include "platform/TDBGrid.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

using orv::MemoryGridSource;
using orv::TDBGrid;

namespace {

std::shared_ptr<MemoryGridSource> source(const QStringList& fields) {
    std::vector<MemoryGridSource::ColumnInfo> columns;
    QVariantList row;
    for (const QString& f : fields) {
        columns.push_back({f, 10});
        row.append(f.toLower());
    }
    return std::make_shared<MemoryGridSource>(columns, std::vector<QVariantList>{row});
}

struct Bound {
    orv::DataControl data;
    TDBGrid grid;
    explicit Bound(const QStringList& fields) {
        grid.setDataSource(&data);
        data.setRecordset(source(fields));
    }
    QTableView* view() const { return grid.view(); }
    QStringList order() const {
        QStringList out;
        for (int i = 0; i < grid.Columns().Count(); ++i) out << grid.Columns(i).DataField();
        return out;
    }
};

class GridLayouts : public ::testing::Test {
protected:
    void SetUp() override { orv::DeleteSetting(orv::kAppName, QStringLiteral("Grilles"), QStringLiteral("MisesEnPage")); }
};

}  // namespace

TEST_F(GridLayouts, LayoutSavedFromOneGridAppliesToAnotherWithTheSameFields) {
    Bound a({"Nom", "Ville", "CP"});
    a.grid.Columns(1).setVisible(false);
    a.grid.Columns(0).setWidth(150);
    // Reorder through a layout: CP first.
    a.grid.ApplyLayout({{{"CP", true, 60}, {"Nom", true, 150}, {"Ville", false, 90}}});
    EXPECT_EQ(a.order(), (QStringList{"CP", "Nom", "Ville"}));
    a.view()->horizontalHeader()->resizeSection(0, 70);  // as the user drags the header's edge
    EXPECT_EQ(a.grid.Columns(0).Width(), 70);
    a.grid.Layouts().Add(QStringLiteral("std"));

    // Another grid (another window) with the fields in another order, one more, and one name in
    // another case: the layout places, hides and sizes the fields it knows; the others follow.
    Bound b({"ville", "Extra", "Nom", "CP"});
    b.grid.setLayoutName(QStringLiteral("std"));
    b.grid.LoadLayout();
    EXPECT_EQ(b.order(), (QStringList{"CP", "Nom", "ville", "Extra"}));
    EXPECT_FALSE(b.grid.Columns(2).Visible());
    EXPECT_TRUE(b.view()->isColumnHidden(2)) << "hidden in the view too";
    EXPECT_EQ(b.grid.Columns(1).Width(), 150);
    EXPECT_EQ(b.grid.view()->horizontalHeader()->sectionSize(1), 150);
    EXPECT_EQ(b.grid.Columns(0).Width(), 70);
    // The cells follow their columns.
    b.grid.setRow(0);
    EXPECT_EQ(b.grid.Columns(0).Text(), QStringLiteral("cp"));
    EXPECT_EQ(b.grid.Columns(3).Text(), QStringLiteral("extra"));

    // The order survives a re-binding on the same fields (a filter re-opening the set).
    b.data.setRecordset(source({"ville", "Extra", "Nom", "CP"}));
    EXPECT_EQ(b.order(), (QStringList{"CP", "Nom", "ville", "Extra"}));
    EXPECT_EQ(b.grid.Columns(1).Text(), QStringLiteral("nom"));
}

TEST_F(GridLayouts, StoreCountsNamesAndRemoves) {
    Bound a({"Nom"});
    auto layouts = a.grid.Layouts();
    EXPECT_EQ(layouts.Count(), 0);
    layouts.Add(QStringLiteral("std"));
    layouts.Add(QStringLiteral(" avec blancs "));
    layouts.Add(QStringLiteral("a/b\\c"));
    layouts.Add(QStringLiteral("std"));  // stored again: replaced in place
    ASSERT_EQ(layouts.Count(), 3);
    EXPECT_EQ(layouts.Item(0), QStringLiteral("std"));
    EXPECT_EQ(layouts.Item(1), QStringLiteral(" avec blancs "));
    EXPECT_EQ(layouts.Item(2), QStringLiteral("a/b\\c"));
    EXPECT_THROW(layouts.Item(3), orv::GridError);

    // Kept in the per-user settings store, so the next run finds them.
    EXPECT_TRUE(orv::GetSetting(orv::kAppName, QStringLiteral("Grilles"), QStringLiteral("MisesEnPage"))
                    .contains(QStringLiteral("avec blancs")));

    layouts.Remove(QStringLiteral(" avec blancs "));
    EXPECT_EQ(layouts.Count(), 2);
    EXPECT_EQ(layouts.Item(1), QStringLiteral("a/b\\c"));
    EXPECT_THROW(layouts.Remove(QStringLiteral("avec blancs")), orv::GridError);
}

TEST_F(GridLayouts, LoadingAnUnknownLayoutFailsAndChangesNothing) {
    Bound a({"Nom", "Ville"});
    a.grid.Columns(1).setVisible(false);
    for (const QString& name : {QStringLiteral("absente"), QStringLiteral("STD"), QString()}) {
        a.grid.setLayoutName(name);
        try {
            a.grid.LoadLayout();
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const orv::GridError& e) {
            EXPECT_EQ(e.number(), orv::kErrMiseEnPage);
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    EXPECT_FALSE(a.grid.Columns(1).Visible());
    EXPECT_EQ(a.order(), (QStringList{"Nom", "Ville"}));
}
