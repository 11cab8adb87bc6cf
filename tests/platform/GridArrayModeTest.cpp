// The grid in array mode: bound to an XArray by reference, check-box columns, row styles, events.
#include "platform/TDBGrid.h"
#include "platform/XArray.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using orv::TDBGrid;
using orv::XArray;

namespace {

// A table list: row number, name, linked flag (check box), print tick (check box).
XArray tables(int n) {
    XArray a;
    a.ReDim(1, n, 0, 3);
    for (int r = 1; r <= n; ++r) {
        a.Set(r, 0, r);
        a.Set(r, 1, QStringLiteral("Table%1").arg(r));
        a.Set(r, 2, r % 2 == 0);
        a.Set(r, 3, false);
    }
    return a;
}

struct ArrayGrid {
    XArray array;
    TDBGrid grid;
    explicit ArrayGrid(int rows) : array(tables(rows)) {
        grid.resize(600, 400);
        grid.setArray(&array);
        grid.Columns(1).setCaption(QStringLiteral("Nom des tables"));
        grid.Columns(2).setCheckBox(true);
        grid.Columns(2).setLocked(true);
        grid.Columns(3).setCheckBox(true);
        grid.show();
        QCoreApplication::processEvents();
    }
    QTableView* view() { return grid.view(); }
    QPoint cellCentre(int row, int col) { return view()->visualRect(view()->model()->index(row, col)).center(); }
    void click(int row, int col) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, cellCentre(row, col)); }
};

}  // namespace

TEST(GridArrayMode, ShowsTheArrayAndFollowsItAfterReBind) {
    ArrayGrid g(3);
    EXPECT_EQ(g.grid.Columns().Count(), 4);
    EXPECT_EQ(g.grid.RowCount(), 3);
    EXPECT_EQ(g.grid.Bookmark(), QVariant(1));
    EXPECT_EQ(g.grid.Columns(1).Text(), QStringLiteral("Table1"));

    g.grid.setBookmark(3);
    EXPECT_EQ(g.grid.Row(), 2);
    EXPECT_EQ(g.grid.Columns(1).Text(), QStringLiteral("Table3"));

    // The window changes the array (as a refill does) and re-binds: new content and bounds; the
    // columns keep the settings the window gave them.
    g.array.ReDim(1, 5, 0, 3);
    g.array.Set(5, 1, QStringLiteral("Nouvelle"));
    g.grid.ReBind();
    EXPECT_EQ(g.grid.RowCount(), 5);
    g.grid.setBookmark(5);
    EXPECT_EQ(g.grid.Columns(1).Text(), QStringLiteral("Nouvelle"));
    EXPECT_EQ(g.grid.Columns(1).Caption(), QStringLiteral("Nom des tables"));
    EXPECT_TRUE(g.grid.Columns(3).CheckBox());

    // Emptied to rows 1 to 0: no current row, no bookmark, and nothing breaks.
    g.array.ReDim(1, 0, 0, 3);
    g.grid.ReBind();
    EXPECT_EQ(g.grid.RowCount(), 0);
    EXPECT_FALSE(g.grid.Bookmark().isValid());
    EXPECT_EQ(g.grid.Columns(1).Text(), QString());
    g.grid.setBookmark(1);
    EXPECT_EQ(g.grid.Row(), -1);
}

TEST(GridArrayMode, CheckBoxClicksWriteBooleansIntoTheArrayUnlessLocked) {
    ArrayGrid g(3);
    g.click(1, 3);
    EXPECT_EQ(g.array.Get(2, 3), QVariant(true));
    g.click(1, 3);
    EXPECT_EQ(g.array.Get(2, 3), QVariant(false));
    // Space toggles the current cell too.
    g.grid.setBookmark(3);
    g.grid.setCol(3);
    QTest::keyClick(g.view(), Qt::Key_Space);
    EXPECT_EQ(g.array.Get(3, 3), QVariant(true));
    // The locked linked-flag column and a grid without AllowUpdate refuse the click.
    g.click(0, 2);
    EXPECT_EQ(g.array.Get(1, 2), QVariant(false));
    g.grid.setAllowUpdate(false);
    g.click(0, 3);
    EXPECT_EQ(g.array.Get(1, 3), QVariant(false));
}

TEST(GridArrayMode, TextEditsAreCommittedByUpdate) {
    ArrayGrid g(2);
    g.grid.setBookmark(2);
    g.grid.setCol(1);
    g.grid.setEditActive(true);
    ASSERT_TRUE(g.grid.EditActive());
    auto* editor = g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Renommée"));
    EXPECT_TRUE(g.grid.Update());
    EXPECT_FALSE(g.grid.EditActive());
    EXPECT_EQ(g.array.Get(2, 1), QVariant(QStringLiteral("Renommée")));
    // A number typed into a numeric cell stays a number.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    g.grid.setCol(0);
    g.grid.setEditActive(true);
    g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"))->setText(QStringLiteral("7"));
    g.grid.Update();
    EXPECT_EQ(g.array.Get(2, 0).typeId(), QMetaType::Int);
    EXPECT_EQ(g.array.Get(2, 0), QVariant(7));
}

TEST(GridArrayMode, RowStyleRequestColoursEachRow) {
    ArrayGrid g(4);
    std::vector<QVariant> asked;
    QObject::connect(&g.grid, &TDBGrid::FetchRowStyle, [&](const QVariant& bookmark, orv::RowStyle& style) {
        asked.push_back(bookmark);
        // Linked tables light yellow, the others light green.
        style.BackColor = g.array.Get(bookmark.toInt(), 2).toBool() ? QColor(255, 255, 192) : QColor(192, 255, 192);
    });
    g.grid.setFetchRowStyleEnabled(true);
    g.grid.setRow(3);  // keep the current-cell focus frame off rows 0 and 1
    const QImage shot = g.view()->viewport()->grab().toImage();
    ASSERT_FALSE(asked.empty());
    auto pixel = [&](int row) {
        const QRect r = g.view()->visualRect(g.view()->model()->index(row, 1));
        return QColor(shot.pixel(r.right() - 3, r.center().y()));
    };
    EXPECT_EQ(pixel(0), QColor(192, 255, 192));  // Table1: local
    EXPECT_EQ(pixel(1), QColor(255, 255, 192));  // Table2: linked
}

TEST(GridArrayMode, EventsCarryColumnAndPreviousPosition) {
    ArrayGrid g(3);
    QSignalSpy heads(&g.grid, &TDBGrid::HeadClick);
    QSignalSpy moves(&g.grid, &TDBGrid::RowColChange);
    QSignalSpy doubles(&g.grid, &TDBGrid::DblClick);

    QHeaderView* h = g.view()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 4, h->height() / 2));
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(heads[0][0].toInt(), 3);

    g.grid.setCol(1);
    moves.clear();
    g.click(2, 1);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][0], QVariant(1));  // previous row's bookmark
    EXPECT_EQ(moves[0][1].toInt(), 1);    // previous column
    EXPECT_EQ(g.grid.Bookmark(), QVariant(3));

    g.grid.setAllowUpdate(false);  // a read-only list: a double-click is the window's, not an editor's
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellCentre(1, 1));
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellCentre(1, 1));
    EXPECT_EQ(doubles.size(), 1);
    EXPECT_EQ(g.grid.Bookmark(), QVariant(2));
    EXPECT_FALSE(g.grid.EditActive());
}
