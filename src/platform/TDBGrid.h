#pragma once
// The grid control of the program's windows, in two modes:
//
// Array mode (structure windows, column chooser): the grid shows an XArray that the window keeps
// and binds by reference (setArray). Grid column i shows the array's i-th column (from its lower
// bound); rows are the array's rows, and the Bookmark is the array's row number. ReBind re-reads
// content and bounds after the window changed the array.
//
// Bound mode (record grid): the grid shows the source of a data control (setDataSource), one
// column per field in field order, and rebuilds its columns each time the data control gets a new
// source, after which it emits OnReliaison. Rows are fetched lazily, a page at a time, as they
// are drawn; edits are written through the source, and the engine's refusals are shown in the
// program's error box "Erreur " & number & CR LF & description.
//
// Both modes: whole columns are selected by clicking their headers (never a sort; Shift or Ctrl
// extends the range), rows through the record selectors when MultiSelect is on, columns cannot
// be moved by dragging; check-box columns, locked columns, a filter bar, named layouts, print
// settings with preview and print. Events are the Qt signals below, named after them.
//
// The view holds a window of rows, as many as it has room for, whatever the number of records:
// its vertical scroll bar stands for the record position, and scrolling moves the window over the
// records (a grid of ten million records costs what a grid of a hundred does). Rows are numbered
// from 0 over every record (Row, setRow, RowCount), not over the rows shown.
//
// Mouse coordinates are pixels in the grid's own coordinates; column widths are pixels.

#include "platform/GridColumns.h"
#include "platform/GridError.h"
#include "platform/GridLayouts.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTableView;
class QLineEdit;

namespace orv {

class XArray;
class DataControl;
class GridSource;
class GridPrintInfo;
class GridModel;
class GridView;
class FilterHeader;


// The style of a row, handed to FetchRowStyle handlers: set BackColor (and ForeColor) to colour
// the row; an invalid colour keeps the grid's own.
struct RowStyle {
    QColor BackColor;
    QColor ForeColor;
};

// The selected rows' bookmarks, in the order they were selected (TDBGrid::SelBookmarks()).
class SelBookmarks {
public:
    int Count() const { return int(items_.size()); }
    // GridError 9 outside 0 .. Count() - 1.
    QVariant Item(int index) const;
    QVariant operator[](int index) const { return Item(index); }
    bool Contains(const QVariant& bookmark) const { return items_.contains(bookmark); }
    void Add(const QVariant& bookmark);
    void Remove(int index);
    void Clear();
    const QList<QVariant>& items() const { return items_; }

private:
    friend class TDBGrid;
    explicit SelBookmarks(TDBGrid* grid) : grid_(grid) {}
    void changed();
    TDBGrid* grid_;
    QList<QVariant> items_;
};

// The named layouts as one grid sees them (TDBGrid::Layouts()): the program-wide store of
// GridLayouts.h, plus Add, which stores this grid's present layout.
class GridLayoutsView {
public:
    int Count() const;
    // The stored name at a position from 0; GridError 9 outside.
    QString Item(int index) const;
    // Stores the grid's present layout (visibility, width and order of its columns by DataField)
    // under a name; a name already stored is replaced in place.
    void Add(const QString& name) const;
    // Removes a stored name; GridError 6160 when it is not stored.
    void Remove(const QString& name) const;

private:
    friend class TDBGrid;
    explicit GridLayoutsView(const TDBGrid* grid) : grid_(grid) {}
    const TDBGrid* grid_;
};

class TDBGrid : public QWidget {
    Q_OBJECT
public:
    enum MultiSelectMode { MultiSelectNone = 0, MultiSelectSimple = 1, MultiSelectExtended = 2 };

    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // ---- binding ------------------------------------------------------------------------------
    // Array mode: binds the array by reference (the caller keeps it alive while it is bound; pass
    // nullptr to unbind) and reads it.
    void setArray(XArray* array);
    XArray* Array() const { return array_; }
    // Bound mode: shows the source of a data control and follows it when it gets a new one.
    void setDataSource(DataControl* data);
    DataControl* DataSource() const { return data_; }
    // The source shown in bound mode (nullptr when none).
    GridSource* Source() const;

    // Re-reads content and bounds (array mode) or the source and its fields (bound mode), keeping
    // the current row where possible. In bound mode it then emits OnReliaison.
    void ReBind();
    // Redraws every cell, reading the values again.
    void Refresh();
    // Commits a pending cell edit (into the array or through the source), and a pending new row.
    // Returns false when the source refused it (the error was shown).
    bool Update();
    // Keeps the present columns (captions, widths, visibility, order, filter texts) through the
    // next re-binding even when the fields change. Columns whose field stays are always kept.
    void HoldFields();

    // ---- position -----------------------------------------------------------------------------
    // The current row's bookmark: the array row number in array mode, the source's bookmark in
    // bound mode; null when there is no current row. Setting it moves to that row.
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);
    // The current row (0 = the first record), -1 when none.
    int Row() const;
    void setRow(int row);
    // Number of data rows (the new-row line excluded).
    int RowCount() const;
    // The current column (display position), -1 when none.
    int Col() const;
    void setCol(int col);
    // The text of the current cell.
    QString Text() const;
    // Cell editing: true while a cell editor is open. Setting true opens the current cell's
    // editor, unless an editor of the filter bar holds the focus (typing there goes on); false
    // commits and closes it.
    bool EditActive() const;
    void setEditActive(bool active);
    // Bound mode with AllowAddNew: makes the new-row line current, ready for a new record.
    void AddNew();

    // ---- editing rights and selection -----------------------------------------------------------
    bool AllowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool allow);
    bool AllowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool allow);
    // Del deletes the selected rows (or the current one) after a question.
    bool AllowDelete() const { return allowDelete_; }
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    // 0 none, 1 each record-selector click adds or removes one row, 2 Ctrl and Shift as in lists.
    int MultiSelect() const { return multiSelect_; }
    void setMultiSelect(int mode);
    // Record selectors: the row headers at the left (an arrow on the current row, * on the new row).
    bool RecordSelectors() const;
    void setRecordSelectors(bool shown);
    // Header clicks select whole columns (on by default).
    bool AllowColSelect() const { return allowColSelect_; }
    void setAllowColSelect(bool allow);
    // When on, FetchRowStyle is emitted for every row drawn.
    bool FetchRowStyleEnabled() const { return fetchRowStyle_; }
    void setFetchRowStyleEnabled(bool on);

    GridColumns& Columns() { return columns_; }
    const GridColumns& Columns() const { return columns_; }
    Column& Columns(int index) const { return columns_.Item(index); }
    // First and last selected column, -1 when none is selected.
    int SelStartCol() const { return selStart_; }
    int SelEndCol() const { return selEnd_; }
    void setSelCols(int first, int last);
    void ClearSelCols() { setSelCols(-1, -1); }
    orv::SelBookmarks& SelBookmarks() { return selBookmarks_; }
    const orv::SelBookmarks& SelBookmarks() const { return selBookmarks_; }

    // ---- filter bar ---------------------------------------------------------------------------
    // One editor per column under the headers. Each user edit of a text emits FilterChange.
    bool FilterBar() const { return filterBar_; }
    void setFilterBar(bool on);

    // ---- Tag ----------------------------------------------------------------------------------
    // Free text of the window (kept as the widget property "Tag").
    QString Tag() const;
    void setTag(const QString& tag);

    // ---- layouts ------------------------------------------------------------------------------
    QString LayoutName() const { return layoutName_; }
    void setLayoutName(const QString& name) { layoutName_ = name; }
    // Applies the stored layout named LayoutName; GridError 6160 when none of that name is stored.
    void LoadLayout();
    GridLayoutsView Layouts() const { return GridLayoutsView(this); }
    // The present layout, and applying one (columns matched by DataField without regard to case;
    // columns that the layout does not name keep their settings and follow the named ones).
    GridLayout CurrentLayout() const;
    void ApplyLayout(const GridLayout& layout);

    // ---- printing -----------------------------------------------------------------------------
    // This grid's print settings, preview and print.
    GridPrintInfo& PrintInfo() { return *printInfo_; }

    // ---- for tests and particular uses --------------------------------------------------------
    QTableView* view() const;
    // The filter bar's editor of a column (nullptr when there is none).
    QLineEdit* filterEditor(int col) const;
    // Display text of a value of a column, as the cells show it.
    QString displayText(int col, const QVariant& value) const;
    // The values of visible cells for printing: rows first .. first + count - 1 of the given
    // columns, Booleans of check-box columns as bool, the others as display text.
    std::vector<QVariantList> printRows(const std::vector<int>& cols, int first, int count) const;

signals:
    void DblClick();
    void HeadClick(int col);
    // After the current cell changed: the previous row's bookmark and the previous column.
    void RowColChange(const QVariant& lastBookmark, int lastCol);
    // Emitted (when FetchRowStyleEnabled) for each row drawn; connect directly and set the style.
    void FetchRowStyle(const QVariant& bookmark, orv::RowStyle& style);
    // Bound mode: the grid has been re-bound to its data control's source.
    void OnReliaison();
    // The user changed a text of the filter bar.
    void FilterChange();
    // Mouse buttons: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Column;
    friend class GridColumns;
    friend class orv::SelBookmarks;
    friend class GridModel;
    friend class GridView;

    // The current cell: a record (the new-row line after the data records) and a column, -1 when
    // none. setCurrentCell makes a cell current, bringing its record into the window (scroll),
    // and tells what follows a move (header marks, the data control, RowColChange).
    void setCurrentCell(int record, int col, bool scroll = true);
    // No current cell (the rows were read again from scratch).
    void forgetCurrent();
    void ensureVisible(int record);
    void setTop(int top);
    // The view's current index on the current record, or none while it is outside the window.
    void syncViewCurrent();
    // From the view: the rows it has room for, its scroll bar moved, a cell made current by the
    // user, a key moving the current cell, a key typed while the current record is out of sight.
    void layoutRows(int viewportHeight, int rowHeight);
    void scrolledTo(int top);
    void onViewCurrentChanged(const QModelIndex& current);
    enum class CursorMove { Up, Down, PageUp, PageDown, Home, End, Left, Right, Previous, Next };
    QModelIndex cursorTarget(CursorMove action, Qt::KeyboardModifiers modifiers);
    void bringCurrentIntoView();
    // From the model: records added or removed by the source.
    void recordsChanging();
    void recordInserted(int row);
    void recordRemoved(int row);
    int firstVisibleColumn() const;
    int nextVisibleColumn(int col, int step) const;

    enum class ColumnChange { Caption, Visible, Filter, Width, Look };
    void columnChanged(Column* column, ColumnChange what);
    void columnsChanged();  // columns added, removed or reordered
    void renumberArrayColumns();
    void resetModel();
    void syncView();
    void rebuildFromSource(bool emitReliaison);
    void sizeNewColumns(const std::vector<Column*>& columns);
    void onCurrentChanged(int row, int col, int prevRow, int prevCol);
    void onHeaderClicked(int col);
    void onRowHeaderClicked(int row);
    void onFilterEdited(int col, const QString& text);
    void onDataPosition(int row);
    void deleteRows();
    bool commitNewRow();
    void showError(const std::exception& error) const;
    bool rowSelected(int row) const;
    bool colSelected(int col) const { return selStart_ >= 0 && col >= selStart_ && col <= selEnd_; }
    RowStyle rowStyle(int row) const;

    GridColumns columns_;
    orv::SelBookmarks selBookmarks_;
    GridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    FilterHeader* header_ = nullptr;
    std::unique_ptr<GridPrintInfo> printInfo_;

    XArray* array_ = nullptr;
    DataControl* data_ = nullptr;
    QPointer<GridSource> source_;  // cleared when the source goes

    bool allowUpdate_ = true;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
    bool allowColSelect_ = true;
    bool fetchRowStyle_ = false;
    bool filterBar_ = false;
    bool holdFields_ = false;
    int multiSelect_ = MultiSelectNone;
    int selStart_ = -1;
    int selEnd_ = -1;
    int selAnchor_ = -1;
    int rowAnchor_ = -1;
    int positionGuard_ = 0;
    int current_ = -1;
    int curCol_ = -1;
    int scrolling_ = 0;  // while the grid itself moves the window or the view's current index
    int errorCount_ = 0;
    int syncing_ = 0;
    Qt::KeyboardModifiers lastModifiers_;
    QString layoutName_;
};

}  // namespace orv
