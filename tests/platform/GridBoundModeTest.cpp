// The grid in bound mode: a data control's source, lazy reading, selections, filter bar, edits.
#include "engine/Errors.h"
#include "platform/DataControl.h"
#include "platform/GridSource.h"
#include "platform/TDBGrid.h"
#include "support/ScriptedPrompts.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using orv::DataControl;
using orv::GridSource;
using orv::MemoryGridSource;
using orv::TDBGrid;

namespace {

// A source of a million rows computed from their number, counting what the grid reads.
std::shared_ptr<orv::GeneratedGridSource> million() {
    return std::make_shared<orv::GeneratedGridSource>(
        std::vector<MemoryGridSource::ColumnInfo>{{"ID", 4}, {"Nom", 10}, {"Actif", 1}}, 1'000'000,
        [](int r) { return QVariantList{r + 1, QStringLiteral("Nom%1").arg(r + 1), r % 3 == 0}; });
}

std::shared_ptr<MemoryGridSource> clients(int n) {
    std::vector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({i, QStringLiteral("Nom%1").arg(i), QStringLiteral("Ville%1").arg(i % 4), i % 2 == 0});
    return std::make_shared<MemoryGridSource>(
        std::vector<MemoryGridSource::ColumnInfo>{{"ID", 4, false}, {"Nom", 10}, {"Ville", 10}, {"Actif", 1}}, rows);
}

// A window with a grid bound to a data control.
struct BoundGrid {
    QWidget window;
    TDBGrid* grid;
    DataControl* data;
    BoundGrid() {
        auto* layout = new QVBoxLayout(&window);
        grid = new TDBGrid(&window);
        data = new DataControl(&window);
        layout->addWidget(grid);
        layout->addWidget(data);
        grid->setDataSource(data);
        window.resize(700, 500);
        window.show();
        QCoreApplication::processEvents();
    }
    QTableView* view() const { return grid->view(); }
    QHeaderView* header() const { return view()->horizontalHeader(); }
    QPoint cell(int row, int col) const { return view()->visualRect(view()->model()->index(row, col)).center(); }
    void clickHeader(int col, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(header()->viewport(), b, mods, QPoint(header()->sectionViewportPosition(col) + 5, 6));
    }
    void clickSelector(int row) {
        QHeaderView* v = view()->verticalHeader();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(v->width() / 2, v->sectionViewportPosition(row) + v->sectionSize(row) / 2));
    }
};

}  // namespace

TEST(GridBoundMode, MillionRowsAreReadOnlyWhereTheyAreDrawn) {
    BoundGrid g;
    auto source = million();
    g.data->setRecordset(source);
    g.view()->viewport()->grab();  // paints the first screen
    EXPECT_EQ(g.grid->RowCount(), 1'000'000);
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom1"));
    EXPECT_GT(source->rowsFetched(), 0);
    EXPECT_LE(source->rowsFetched(), 200) << "opening read more than the first screen";

    source->resetCounters();
    g.view()->scrollToBottom();
    g.data->MoveLast();
    g.view()->viewport()->grab();
    EXPECT_EQ(g.grid->Row(), 999'999);
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom1000000"));
    EXPECT_LE(source->rowsFetched(), 200) << "scrolling to the end read the rows in between";
    EXPECT_LE(source->largestFetch(), 64);

    // Scrolling back and forth reads the pages again only as far as the cache was dropped.
    source->resetCounters();
    for (int i = 0; i < 20; ++i) {
        g.view()->verticalScrollBar()->setValue(i * 50'000);
        g.view()->viewport()->grab();
    }
    EXPECT_LE(source->rowsFetched(), 20 * 128);
}

TEST(GridBoundMode, ColumnsFollowTheFieldsAndOnReliaisonFollowsEachNewSource) {
    BoundGrid g;
    QSignalSpy rebound(g.grid, &TDBGrid::OnReliaison);
    g.data->setRecordset(clients(10));
    ASSERT_EQ(rebound.size(), 1);
    ASSERT_EQ(g.grid->Columns().Count(), 4);
    QStringList fields;
    for (int i = 0; i < 4; ++i) fields << g.grid->Columns(i).DataField();
    EXPECT_EQ(fields, (QStringList{"ID", "Nom", "Ville", "Actif"}));
    EXPECT_EQ(g.grid->Columns(1).Caption(), QStringLiteral("Nom"));
    EXPECT_TRUE(g.grid->Columns(3).CheckBox());  // a Boolean field shows check boxes
    EXPECT_FALSE(g.header()->sectionsMovable());

    // The window hides a column and names another; a new source on the same fields (a filter or
    // a sort re-opening the set) keeps both, as well as the filter text.
    g.grid->Columns(2).setVisible(false);
    g.grid->Columns(1).setCaption(QStringLiteral("Nom du client"));
    g.grid->Columns(1).setFilterText(QStringLiteral("No"));
    g.grid->Columns(1).setWidth(180);
    g.data->setRecordset(clients(3));
    EXPECT_EQ(rebound.size(), 2);
    EXPECT_EQ(g.grid->RowCount(), 3);
    EXPECT_FALSE(g.grid->Columns(2).Visible());
    EXPECT_TRUE(g.view()->isColumnHidden(2));
    EXPECT_EQ(g.grid->Columns(1).Caption(), QStringLiteral("Nom du client"));
    EXPECT_EQ(g.grid->Columns(1).FilterText(), QStringLiteral("No"));
    EXPECT_EQ(g.header()->sectionSize(1), 180);

    // Other fields: the columns are rebuilt from them.
    g.data->setRecordset(std::make_shared<MemoryGridSource>(
        std::vector<MemoryGridSource::ColumnInfo>{{"Code", 10}, {"Libellé", 10}}, std::vector<QVariantList>{{"A", "a"}}));
    EXPECT_EQ(rebound.size(), 3);
    ASSERT_EQ(g.grid->Columns().Count(), 2);
    EXPECT_EQ(g.grid->Columns(1).DataField(), QStringLiteral("Libellé"));
    EXPECT_TRUE(g.grid->Columns(1).Visible());
    EXPECT_THROW(g.grid->Columns(2), orv::GridError);

    // No source at all: an empty grid.
    g.data->setRecordset(nullptr);
    EXPECT_EQ(g.grid->Columns().Count(), 0);
    EXPECT_EQ(g.grid->RowCount(), 0);
    EXPECT_FALSE(g.grid->Bookmark().isValid());
}

TEST(GridBoundMode, HeaderClicksSelectWholeColumnsNeverASort) {
    BoundGrid g;
    auto source = clients(5);
    g.data->setRecordset(source);
    EXPECT_EQ(g.grid->SelStartCol(), -1);
    EXPECT_EQ(g.grid->SelEndCol(), -1);

    g.clickHeader(2);
    EXPECT_EQ(g.grid->SelStartCol(), 2);
    EXPECT_EQ(g.grid->SelEndCol(), 2);
    g.clickHeader(0, Qt::ShiftModifier);  // extends from the first clicked column
    EXPECT_EQ(g.grid->SelStartCol(), 0);
    EXPECT_EQ(g.grid->SelEndCol(), 2);
    EXPECT_EQ(source->row(0)[1], QVariant("Nom1"));  // nothing was sorted
    EXPECT_EQ(g.grid->Columns(1).CellText(source->bookmark(0)), QStringLiteral("Nom1"));

    // A right click (the popup menu) keeps the selection; a left click in a cell drops it.
    QTest::mouseClick(g.view()->viewport(), Qt::RightButton, {}, g.cell(3, 1));
    EXPECT_EQ(g.grid->SelEndCol(), 2);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cell(3, 1));
    EXPECT_EQ(g.grid->SelStartCol(), -1);
    EXPECT_EQ(g.grid->SelEndCol(), -1);
}

TEST(GridBoundMode, RecordSelectorsToggleRowsInMultiSelect) {
    BoundGrid g;
    auto source = clients(8);
    g.data->setRecordset(source);
    g.grid->setMultiSelect(TDBGrid::MultiSelectSimple);
    g.clickSelector(1);
    g.clickSelector(4);
    g.clickSelector(6);
    g.clickSelector(1);  // a second click removes the row
    ASSERT_EQ(g.grid->SelBookmarks().Count(), 2);
    EXPECT_EQ(source->rowOfBookmark(g.grid->SelBookmarks().Item(0)), 4);
    EXPECT_EQ(source->rowOfBookmark(g.grid->SelBookmarks()[1]), 6);
    EXPECT_THROW(g.grid->SelBookmarks().Item(2), orv::GridError);

    // Selecting columns drops the selected rows; a new source too.
    g.clickHeader(1);
    EXPECT_EQ(g.grid->SelBookmarks().Count(), 0);
    g.clickSelector(2);
    EXPECT_EQ(g.grid->SelStartCol(), -1);
    EXPECT_EQ(g.grid->SelBookmarks().Count(), 1);
    g.data->setRecordset(clients(8));
    EXPECT_EQ(g.grid->SelBookmarks().Count(), 0);

    // Without MultiSelect a selector click only moves the current row.
    g.grid->setMultiSelect(TDBGrid::MultiSelectNone);
    g.clickSelector(5);
    EXPECT_EQ(g.grid->SelBookmarks().Count(), 0);
    EXPECT_EQ(g.grid->Row(), 5);
}

TEST(GridBoundMode, FilterBarNotifiesUserEditsOnly) {
    BoundGrid g;
    auto all = clients(20);
    g.data->setRecordset(all);
    QSignalSpy changes(g.grid, &TDBGrid::FilterChange);
    g.grid->setFilterBar(true);
    QCoreApplication::processEvents();
    QLineEdit* nom = g.grid->filterEditor(1);
    ASSERT_NE(nom, nullptr);
    ASSERT_TRUE(nom->isVisible());
    // The editor stands under the column's title, as wide as the column.
    EXPECT_EQ(nom->x(), g.header()->sectionViewportPosition(1));
    EXPECT_EQ(nom->width(), g.header()->sectionSize(1));
    EXPECT_GE(nom->y(), g.header()->viewport()->height());
    EXPECT_GE(g.view()->viewport()->mapTo(g.grid, QPoint(0, 0)).y(), nom->mapTo(g.grid, QPoint(0, nom->height())).y());

    // As the window does: each change re-opens the set filtered on the texts, holding the columns.
    QObject::connect(g.grid, &TDBGrid::FilterChange, g.grid, [&] {
        const QString text = g.grid->Columns(1).FilterText();
        std::vector<QVariantList> rows;
        for (int r = 0; r < all->rowCount(); ++r)
            if (all->row(r)[1].toString().startsWith(text)) rows.push_back(all->row(r));
        g.grid->HoldFields();
        g.data->setRecordset(std::make_shared<MemoryGridSource>(
            std::vector<MemoryGridSource::ColumnInfo>{{"ID", 4}, {"Nom", 10}, {"Ville", 10}, {"Actif", 1}}, rows));
    });
    nom->setFocus();
    QTest::keyClicks(nom, QStringLiteral("Nom1"));
    EXPECT_EQ(changes.size(), 4);  // one per key
    EXPECT_EQ(g.grid->filterEditor(1), nom);  // the same editor: the user's typing goes on
    EXPECT_EQ(nom->text(), QStringLiteral("Nom1"));
    EXPECT_EQ(g.grid->Columns(1).FilterText(), QStringLiteral("Nom1"));
    EXPECT_EQ(g.grid->RowCount(), 11);  // Nom1, Nom10 .. Nom19
    EXPECT_EQ(g.grid->Col(), 1);

    // Texts set by code send nothing and show in the editors.
    g.grid->Columns(2).setFilterText(QStringLiteral("Ville2"));
    g.grid->Columns(1).setFilterText(QString());
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(g.grid->filterEditor(2)->text(), QStringLiteral("Ville2"));
    EXPECT_EQ(nom->text(), QString());

    // Off: the editors go, the texts stay.
    g.grid->setFilterBar(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(nom->isVisible());
    EXPECT_EQ(g.grid->Columns(2).FilterText(), QStringLiteral("Ville2"));
}

TEST(GridBoundMode, EditsAreWrittenThroughTheSourceAndRefusalsShown) {
    orvtest::PromptGuard prompts;
    BoundGrid g;
    auto source = clients(5);
    source->check = [](MemoryGridSource::Change change, int, int column, const QVariant& value) {
        if (change == MemoryGridSource::Change::Write && column == 1 && value.toString().isEmpty())
            throw engine::EngineError(3315, QStringLiteral("Le champ 'Nom' ne peut pas être une chaîne vide."));
    };
    g.data->setRecordset(source);

    // Typing into a cell opens its editor; Enter writes the value.
    g.grid->setBookmark(source->bookmark(2));
    g.grid->setCol(1);
    QTest::keyClick(g.view(), 'M');
    auto* typing = g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"));
    ASSERT_NE(typing, nullptr);
    QTest::keyClicks(typing, QStringLiteral("artin"));
    QTest::keyClick(typing, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits and closes once back in the event loop
    EXPECT_EQ(source->row(2)[1], QVariant("Martin"));
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Martin"));
    EXPECT_TRUE(prompts->messages().empty());

    // A refusal: the program's error box, the edit cancelled, the record unchanged.
    g.grid->setEditActive(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* editor = g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    EXPECT_FALSE(g.grid->Update());
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Erreur 3315\r\nLe champ 'Nom' ne peut pas être une chaîne vide."));
    EXPECT_EQ(source->row(2)[1], QVariant("Martin"));
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Martin"));

    // A Boolean cell is a check box written through the source; a column the source cannot
    // write (a counter) and a grid without AllowUpdate accept nothing.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cell(0, 3));
    EXPECT_EQ(source->row(0)[3], QVariant(true));
    EXPECT_FALSE(g.view()->model()->flags(g.view()->model()->index(0, 0)) & Qt::ItemIsEditable);
    g.grid->setAllowUpdate(false);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cell(0, 3));
    EXPECT_EQ(source->row(0)[3], QVariant(true));
}

TEST(GridBoundMode, SourcesRefuseWithTheEnginesOwnErrors) {
    struct Cas {
        const char* name;
        std::function<void()> change;
        engine::Err kind;
        QString argument;
    };
    auto memoire = clients(3);
    auto genere = million();
    const std::vector<Cas> cases = {
        {"a source that cannot be written", [&] { genere->setValue(0, 1, QStringLiteral("x")); }, engine::Err::ReadOnly, {}},
        {"a row that does not exist", [&] { memoire->setValue(3, 1, QStringLiteral("x")); }, engine::Err::NoCurrentRecord, {}},
        {"a deletion past the end", [&] { memoire->deleteRow(7); }, engine::Err::NoCurrentRecord, {}},
        {"a column that cannot be written", [&] { memoire->setValue(0, 0, 9); }, engine::Err::FieldNotUpdatable, "ID"},
    };
    for (const auto& c : cases) {
        try {
            c.change();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), engine::errorNumber(c.kind)) << c.name;
            EXPECT_EQ(e.description(), engine::errorText(c.kind, {c.argument})) << c.name;
        }
    }
}

TEST(GridBoundMode, NewRowLineAddsARecordWhenLeft) {
    orvtest::PromptGuard prompts;
    BoundGrid g;
    auto source = clients(3);
    g.data->setRecordset(source);
    EXPECT_EQ(g.view()->model()->rowCount(), 3);
    g.grid->setAllowAddNew(true);
    ASSERT_EQ(g.view()->model()->rowCount(), 4);
    EXPECT_EQ(g.view()->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));

    g.grid->AddNew();
    g.grid->setCol(1);
    EXPECT_EQ(g.grid->Row(), 3);
    g.grid->setEditActive(true);
    g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"))->setText(QStringLiteral("Nouveau"));
    g.grid->Update();
    EXPECT_EQ(source->rowCount(), 4);
    EXPECT_EQ(source->row(3)[1], QVariant("Nouveau"));
    EXPECT_EQ(g.grid->RowCount(), 4);
    EXPECT_EQ(g.view()->model()->rowCount(), 5);  // a fresh new-row line below

    // A record the source refuses stays on the line with its values and the error is shown.
    source->check = [](MemoryGridSource::Change change, int, int, const QVariant&) {
        if (change == MemoryGridSource::Change::Add) throw engine::EngineError(3058, QStringLiteral("Clé primaire vide."));
    };
    g.grid->AddNew();
    g.grid->setEditActive(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"))->setText(QStringLiteral("Refusé"));
    g.grid->setEditActive(false);
    g.grid->setRow(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(source->rowCount(), 4);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Erreur 3058\r\nClé primaire vide."));
    EXPECT_EQ(g.grid->Row(), 4);  // back on the new-row line
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Refusé"));
    // Esc gives the pending record up.
    QTest::keyClick(g.view(), Qt::Key_Escape);
    EXPECT_EQ(g.grid->Columns(1).Text(), QString());
}

TEST(GridBoundMode, DeleteKeyAsksThenDeletesTheSelectedRows) {
    orvtest::PromptGuard prompts;
    BoundGrid g;
    auto source = clients(6);
    g.data->setRecordset(source);
    g.grid->setMultiSelect(TDBGrid::MultiSelectSimple);
    g.clickSelector(1);
    g.clickSelector(3);

    QTest::keyClick(g.view(), Qt::Key_Delete);  // AllowDelete off: nothing
    EXPECT_TRUE(prompts->messages().empty());

    g.grid->setAllowDelete(true);
    prompts->messageAnswers.push_back(orv::MsgResult::No);
    QTest::keyClick(g.view(), Qt::Key_Delete);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].defaultButton, 1);  // No is the default: data would be lost
    EXPECT_EQ(source->rowCount(), 6);

    prompts->messageAnswers.push_back(orv::MsgResult::Yes);
    QTest::keyClick(g.view(), Qt::Key_Delete);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Voulez-vous supprimer 2 enregistrement(s) ?"));
    ASSERT_EQ(source->rowCount(), 4);
    EXPECT_EQ(source->row(1)[1], QVariant("Nom3"));
    EXPECT_EQ(source->row(2)[1], QVariant("Nom5"));
    EXPECT_EQ(g.grid->RowCount(), 4);
    EXPECT_EQ(g.grid->SelBookmarks().Count(), 0);
}

TEST(GridBoundMode, MouseButtonsAreReportedWithShiftStateAndPosition) {
    BoundGrid g;
    g.data->setRecordset(clients(4));
    QSignalSpy downs(g.grid, &TDBGrid::MouseDown);
    QSignalSpy ups(g.grid, &TDBGrid::MouseUp);
    const QPoint at = g.cell(1, 1);
    QTest::mouseClick(g.view()->viewport(), Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, at);
    QTest::mouseClick(g.view()->viewport(), Qt::MiddleButton, Qt::AltModifier, at);
    g.clickHeader(1, {}, Qt::LeftButton);
    ASSERT_EQ(downs.size(), 3);
    ASSERT_EQ(ups.size(), 3);
    const QPoint inGrid = g.view()->viewport()->mapTo(g.grid, at);
    EXPECT_EQ(downs[0], (QList<QVariant>{2, 3, inGrid.x(), inGrid.y()}));
    EXPECT_EQ(ups[0], (QList<QVariant>{2, 3, inGrid.x(), inGrid.y()}));
    EXPECT_EQ(downs[1][0].toInt(), 4);
    EXPECT_EQ(downs[1][1].toInt(), 4);
    EXPECT_EQ(downs[2][0].toInt(), 1);
    EXPECT_EQ(downs[2][1].toInt(), 0);
}

TEST(GridBoundMode, DataControlAndGridShareTheCurrentRow) {
    BoundGrid g;
    auto source = clients(10);
    g.data->setRecordset(source);
    EXPECT_EQ(g.data->Position(), 0);
    g.data->MoveLast();
    EXPECT_EQ(g.grid->Row(), 9);
    EXPECT_EQ(source->currentRow(), 9);
    QTest::mouseClick(g.data->findChild<QWidget*>(QStringLiteral("cmdPrecedent")), Qt::LeftButton);
    EXPECT_EQ(g.grid->Row(), 8);
    g.data->MoveNext();
    g.data->MoveNext();  // stays on the last row
    EXPECT_EQ(g.grid->Row(), 9);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cell(2, 1));
    EXPECT_EQ(g.data->Position(), 2);
    EXPECT_EQ(g.data->Bookmark(), g.grid->Bookmark());
    EXPECT_EQ(source->currentRow(), 2);

    // Deleting the current record through the source: both stay on the record now in its place.
    source->deleteRow(2);
    EXPECT_EQ(g.grid->RowCount(), 9);
    EXPECT_EQ(g.data->Position(), 2);
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom4"));
    // A record before the current one: both stay on the current record, one row up.
    g.data->setPosition(4);  // Nom6
    source->deleteRow(1);
    EXPECT_EQ(g.data->Position(), 3);
    EXPECT_EQ(g.grid->Row(), 3);
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom6"));

    g.data->setCaption(QStringLiteral("9 enregistrements sur 10"));
    EXPECT_EQ(g.data->Caption(), QStringLiteral("9 enregistrements sur 10"));
    EXPECT_GT(g.data->Height(), 0);
}

// The view holds a window of rows over the records, whatever their number: the scroll bar stands
// for the record position, the current record is kept while the window moves away from it.
TEST(GridBoundMode, TheViewShowsAWindowOfRowsOverTheRecords) {
    BoundGrid g;
    auto source = million();
    g.data->setRecordset(source);
    g.view()->viewport()->grab();
    QScrollBar* bar = g.view()->verticalScrollBar();
    const int shown = g.view()->model()->rowCount();
    const int full = bar->pageStep();
    EXPECT_GT(full, 5);
    EXPECT_LE(shown, full + 1) << "the rows the view has room for";
    EXPECT_EQ(g.view()->verticalHeader()->count(), shown);
    EXPECT_EQ(bar->maximum(), 1'000'000 - full);
    auto firstShown = [&] { return g.view()->model()->index(0, 1).data().toString(); };

    bar->setValue(500'000);
    g.view()->viewport()->grab();
    EXPECT_EQ(firstShown(), QStringLiteral("Nom500001"));
    EXPECT_EQ(g.grid->Row(), 0) << "the current record stays while the window moves";
    EXPECT_FALSE(g.view()->currentIndex().isValid());
    EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom1"));
    // A key moves from the current record, which comes back into the window.
    QTest::keyClick(g.view(), Qt::Key_Down);
    EXPECT_EQ(g.grid->Row(), 1);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(g.view()->currentIndex().row(), 1);

    // The last records at the bottom of the window.
    bar->setValue(bar->maximum());
    g.view()->viewport()->grab();
    const QModelIndex last = g.view()->model()->index(g.view()->model()->rowCount() - 1, 1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("Nom1000000"));
    EXPECT_TRUE(g.view()->viewport()->rect().contains(g.view()->visualRect(last))) << "shown whole";
    EXPECT_EQ(g.view()->verticalHeader()->count(), g.view()->model()->rowCount());
}

TEST(GridBoundMode, KeysMoveTheCurrentRecordAndTheWindowFollows) {
    BoundGrid g;
    auto source = clients(500);
    g.data->setRecordset(source);
    g.grid->setCol(1);
    QScrollBar* bar = g.view()->verticalScrollBar();
    const int full = bar->pageStep();
    g.view()->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row;  // the current record after the key
        int top;  // the first record shown
    } steps[] = {
        {Qt::Key_PageDown, {}, full, 1},             // a page down: the record after the window, at its bottom
        {Qt::Key_Down, {}, full + 1, 2},             // one more: the window moves by one
        {Qt::Key_Up, {}, full, 2},                   // inside the window: it stays
        {Qt::Key_End, Qt::ControlModifier, 499, 500 - full},
        {Qt::Key_PageUp, {}, 499 - full, 499 - full},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key | s.mods).toString().toStdString());
        QTest::keyClick(g.view(), s.key, s.mods);
        EXPECT_EQ(g.grid->Row(), s.row);
        EXPECT_EQ(bar->value(), s.top);
        EXPECT_EQ(g.data->Position(), s.row);
        EXPECT_EQ(g.grid->Columns(1).Text(), QStringLiteral("Nom%1").arg(s.row + 1));
        EXPECT_EQ(g.view()->currentIndex().row(), s.row - s.top);
    }
    // Tab past the last column goes on at the first column of the next record.
    g.grid->setCol(3);
    QTest::keyClick(g.view(), Qt::Key_Tab);
    EXPECT_EQ(g.grid->Row(), 1);
    EXPECT_EQ(g.grid->Col(), 0);
}

TEST(GridBoundMode, AnEditGoesToItsRecordWhenTheWindowMoves) {
    orvtest::PromptGuard prompts;
    BoundGrid g;
    auto source = clients(300);
    g.data->setRecordset(source);
    g.grid->setRow(3);
    g.grid->setCol(1);
    g.grid->setEditActive(true);
    auto* editor = g.view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Écrit"));
    // The wheel moves the window: the edit is written to record 3 first.
    QWheelEvent wheel(QPointF(50, 50), g.view()->viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g.view()->viewport(), &wheel);
    EXPECT_GT(g.view()->verticalScrollBar()->value(), 0);
    int written = 0;
    for (int r = 0; r < source->rowCount(); ++r) written += source->row(r)[1] == QVariant(QStringLiteral("Écrit"));
    EXPECT_EQ(source->row(3)[1], QVariant(QStringLiteral("Écrit")));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(g.grid->Row(), 3);
    EXPECT_TRUE(prompts->messages().empty());
}
