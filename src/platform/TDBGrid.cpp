#include "platform/TDBGrid.h"

#include "engine/Dao.h"
#include "platform/DataControl.h"
#include "platform/GridError.h"
#include "platform/GridModel.h"
#include "platform/GridPrint.h"
#include "platform/GridSource.h"
#include "platform/GridView.h"
#include "platform/Prompts.h"
#include "platform/XArray.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace orv {

namespace {

int buttonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The key a layout knows a column by: its DataField, or its position in array mode.
QString layoutKey(const Column& c) {
    return c.DataField().isEmpty() ? QStringLiteral("#%1").arg(c.fieldIndex()) : c.DataField();
}

}  // namespace

// ---- Column ------------------------------------------------------------------------------------

void Column::setCaption(const QString& caption) {
    caption_ = caption;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Caption);
}

void Column::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Visible);
}

void Column::setFilterText(const QString& text) {
    filterText_ = text;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Filter);
}

int Column::Width() const { return width_; }

void Column::setWidth(int pixels) {
    width_ = std::max(0, pixels);
    grid_->columnChanged(this, TDBGrid::ColumnChange::Width);
}

void Column::setLocked(bool locked) {
    locked_ = locked;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Look);
}

void Column::setCheckBox(bool checkBox) {
    checkBox_ = checkBox;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Look);
}

void Column::setAlignment(int alignment) {
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    grid_->columnChanged(this, TDBGrid::ColumnChange::Look);
}

int Column::ColIndex() const {
    const auto& list = grid_->columns_.columns_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

QVariant Column::Value() const { return grid_->model_->value(grid_->Row(), ColIndex()); }
QString Column::Text() const { return grid_->model_->text(grid_->Row(), ColIndex()); }
QString Column::CellText(const QVariant& bookmark) const {
    return grid_->model_->text(grid_->model_->rowOf(bookmark), ColIndex());
}

// ---- GridColumns -------------------------------------------------------------------------------

Column& GridColumns::Item(int index) const {
    if (index < 0 || index >= Count()) throw GridError(kErrIndice, texteErrIndice());
    return *columns_[std::size_t(index)];
}

int GridColumns::IndexOf(const QString& dataField) const {
    for (int i = 0; i < Count(); ++i)
        if (!dataField.isEmpty() && columns_[std::size_t(i)]->dataField_.compare(dataField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Column& GridColumns::Item(const QString& name) const {
    if (const int i = IndexOf(name); i >= 0) return *columns_[std::size_t(i)];
    for (const auto& c : columns_)
        if (c->caption_ == name) return *c;
    throw GridError(kErrIndice, texteErrIndice());
}

Column& GridColumns::Add(int index) {
    if (index < 0 || index > Count()) index = Count();
    auto c = std::unique_ptr<Column>(new Column(grid_));
    Column& ref = *c;
    columns_.insert(columns_.begin() + index, std::move(c));
    grid_->columnsChanged();
    return ref;
}

void GridColumns::Remove(int index) {
    Item(index);  // raises when there is no such column
    columns_.erase(columns_.begin() + index);
    grid_->columnsChanged();
}

// ---- SelBookmarks ------------------------------------------------------------------------------

QVariant SelBookmarks::Item(int index) const {
    if (index < 0 || index >= Count()) throw GridError(kErrIndice, texteErrIndice());
    return items_[index];
}

void SelBookmarks::Add(const QVariant& bookmark) {
    if (!bookmark.isValid() || items_.contains(bookmark)) return;
    items_.append(bookmark);
    changed();
}

void SelBookmarks::Remove(int index) {
    Item(index);
    items_.removeAt(index);
    changed();
}

void SelBookmarks::Clear() {
    if (items_.isEmpty()) return;
    items_.clear();
    changed();
}

void SelBookmarks::changed() {
    grid_->view_->viewport()->update();
}

// ---- GridLayoutsView ---------------------------------------------------------------------------

int GridLayoutsView::Count() const { return LayoutStore::Count(); }
QString GridLayoutsView::Item(int index) const { return LayoutStore::Name(index); }
void GridLayoutsView::Add(const QString& name) const { LayoutStore::Store(name, grid_->CurrentLayout()); }
void GridLayoutsView::Remove(const QString& name) const {
    if (!LayoutStore::Remove(name))
        throw GridError(kErrMiseEnPage, QStringLiteral("La mise en page « %1 » n'existe pas.").arg(name));
}

// ---- TDBGrid -----------------------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent) : QWidget(parent), columns_(this), selBookmarks_(this) {
    model_ = new GridModel(this);
    view_ = new GridView(this);
    view_->setObjectName(QStringLiteral("vue"));
    header_ = new FilterHeader(view_);
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this, view_));
    // Header presses select nothing through the view: whole columns and rows are this grid's own
    // selection, kept apart from the current cell.
    QObject::disconnect(header_, SIGNAL(sectionPressed(int)), view_, nullptr);
    QObject::disconnect(header_, SIGNAL(sectionEntered(int)), view_, nullptr);
    QObject::disconnect(view_->verticalHeader(), SIGNAL(sectionPressed(int)), view_, nullptr);
    QObject::disconnect(view_->verticalHeader(), SIGNAL(sectionEntered(int)), view_, nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    connect(header_, &QHeaderView::sectionClicked, this, &TDBGrid::onHeaderClicked);
    connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::onRowHeaderClicked);
    connect(header_, &FilterHeader::filterEdited, this, &TDBGrid::onFilterEdited);
    connect(header_, &FilterHeader::filterFocused, this, [this](int col) {
        if (col != Col()) setCol(col);
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Only the user's resizing counts: the grid's own showing and sizing of sections is
        // already in the columns.
        if (syncing_ == 0 && section < columns_.Count() && size > 0 && !header_->isSectionHidden(section))
            columns_.Item(section).width_ = size;
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { emit DblClick(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, header_, &FilterHeader::adjustPositions);
    for (QWidget* w : {view_->viewport(), header_->viewport(), view_->verticalHeader()->viewport()})
        w->installEventFilter(this);

    printInfo_ = std::make_unique<GridPrintInfo>(this);
}

TDBGrid::~TDBGrid() {
    // The model reads the columns while the view goes: drop the view first.
    delete view_;
    view_ = nullptr;
}

QTableView* TDBGrid::view() const { return view_; }
GridSource* TDBGrid::Source() const { return source_; }
QLineEdit* TDBGrid::filterEditor(int col) const { return header_->editor(col); }
QString TDBGrid::displayText(int col, const QVariant& value) const { return model_->displayText(col, value); }

// ---- binding -------------------------------------------------------------------------------------

void TDBGrid::setArray(XArray* array) {
    if (data_) disconnect(data_, nullptr, this, nullptr);
    data_ = nullptr;
    source_ = nullptr;
    array_ = array;
    selBookmarks_.items_.clear();
    model_->bindArray(array);
    ReBind();
}

void TDBGrid::setDataSource(DataControl* data) {
    if (data_) disconnect(data_, nullptr, this, nullptr);
    array_ = nullptr;
    data_ = data;
    if (data_) {
        connect(data_, &DataControl::RecordsetChanged, this, [this] { rebuildFromSource(true); });
        connect(data_, &DataControl::Reposition, this, &TDBGrid::onDataPosition);
        connect(data_, &QObject::destroyed, this, [this] {
            data_ = nullptr;
            rebuildFromSource(false);
        });
    }
    rebuildFromSource(true);
}

void TDBGrid::ReBind() {
    if (!array_ && !data_) {
        model_->reload();
        syncView();
        return;
    }
    if (!array_) {
        rebuildFromSource(true);
        return;
    }
    const int row = Row(), col = Col();
    view_->cancelEdit();
    forgetCurrent();
    model_->reload();
    std::vector<Column*> created;
    while (columns_.Count() < array_->Count(2)) {
        auto c = std::unique_ptr<Column>(new Column(this));
        created.push_back(c.get());
        columns_.columns_.push_back(std::move(c));
    }
    renumberArrayColumns();
    model_->columnsReset();
    syncView();
    sizeNewColumns(created);
    if (model_->records() > 0 && columns_.Count() > 0)
        setCurrentCell(std::clamp(row, 0, model_->records() - 1), std::clamp(col, 0, columns_.Count() - 1));
    emit OnReliaison();
}

void TDBGrid::rebuildFromSource(bool emitReliaison) {
    view_->cancelEdit();
    GridSource* src = data_ ? data_->Recordset().get() : nullptr;
    const bool sameSource = src && src == source_;
    const QVariant keepBookmark = sameSource ? Bookmark() : QVariant();
    const int keepCol = Col();
    source_ = src;

    // One column per field in field order. A column whose field is still there keeps its caption,
    // width, visibility, filter text and place; HoldFields keeps the others by position.
    std::vector<std::unique_ptr<Column>> old = std::move(columns_.columns_);
    std::vector<std::unique_ptr<Column>> fresh;
    std::vector<int> oldPlace;
    std::vector<Column*> created;
    const int fields = src ? src->columnCount() : 0;
    for (int f = 0; f < fields; ++f) {
        const QString name = src->columnName(f);
        const int type = src->columnType(f);
        std::unique_ptr<Column> c;
        int place = -1;
        for (std::size_t i = 0; i < old.size() && !c; ++i)
            if (old[i] && old[i]->dataField_.compare(name, Qt::CaseInsensitive) == 0) {
                c = std::move(old[i]);
                place = int(i);
            }
        if (!c && holdFields_ && std::size_t(f) < old.size() && old[std::size_t(f)]) {
            c = std::move(old[std::size_t(f)]);
            place = f;
        }
        if (!c) {
            c.reset(new Column(this));
            c->caption_ = name;
            c->checkBox_ = type == engine::dbBoolean;
            if (engine::storage::isNumeric(type) || engine::storage::isDate(type)) c->alignment_ = Qt::AlignRight;
            created.push_back(c.get());
        }
        c->dataField_ = name;
        c->field_ = f;
        oldPlace.push_back(place);
        fresh.push_back(std::move(c));
    }
    const bool allKept = created.empty() && fresh.size() == old.size();
    if (allKept) {
        // Same fields: keep the order the columns had (a layout may have changed it).
        std::vector<std::unique_ptr<Column>> ordered(fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) ordered[std::size_t(oldPlace[i])] = std::move(fresh[i]);
        fresh = std::move(ordered);
    } else {
        selStart_ = selEnd_ = selAnchor_ = -1;
    }
    columns_.columns_ = std::move(fresh);
    holdFields_ = false;
    selBookmarks_.items_.clear();
    rowAnchor_ = -1;

    forgetCurrent();
    model_->bindSource(src);
    syncView();
    sizeNewColumns(created);
    if (model_->records() > 0 && columns_.Count() > 0) {
        const int row = sameSource ? std::max(0, model_->rowOf(keepBookmark)) : 0;
        ++positionGuard_;
        setCurrentCell(row, std::clamp(keepCol, 0, columns_.Count() - 1));
        --positionGuard_;
        if (data_) data_->setPosition(row);
    }
    if (emitReliaison) emit OnReliaison();
}

void TDBGrid::renumberArrayColumns() {
    if (!array_) return;
    for (int i = 0; i < columns_.Count(); ++i) columns_.columns_[std::size_t(i)]->field_ = i;
}

void TDBGrid::columnsChanged() {
    renumberArrayColumns();
    ClearSelCols();
    resetModel();
}

void TDBGrid::resetModel() {
    const int row = Row(), col = Col();
    view_->cancelEdit();
    forgetCurrent();
    model_->columnsReset();
    syncView();
    if (row >= 0 && row < model_->records() && columns_.Count() > 0) setCurrentCell(row, std::clamp(col, 0, columns_.Count() - 1));
}

void TDBGrid::syncView() {
    ++syncing_;
    header_->syncEditors(columns_.Count());
    for (int i = 0; i < columns_.Count(); ++i) {
        const Column& c = columns_.Item(i);
        view_->setColumnHidden(i, !c.visible_);
        if (c.visible_) header_->resizeSection(i, c.width_);
        header_->setEditorText(i, c.filterText_);
    }
    header_->adjustPositions();
    --syncing_;
}

void TDBGrid::sizeNewColumns(const std::vector<Column*>& created) {
    if (created.empty()) return;
    const QFontMetrics fm = view_->fontMetrics();
    const QFontMetrics hfm = header_->fontMetrics();
    // The first screenful is read anyway; longer tables are never walked to size a column.
    const int rows = std::min(model_->dataRows(), 50);
    for (Column* c : created) {
        const int col = c->ColIndex();
        int w = hfm.horizontalAdvance(c->caption_) + 20;
        if (!c->checkBox_) {
            // The widest texts are among the longest: the three longest are measured (measuring
            // a text costs its layout).
            std::array<QString, 3> longest;
            for (int r = 0; r < rows; ++r) {
                QString t = model_->text(r, col);
                auto shortest = std::min_element(longest.begin(), longest.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
                if (t.size() > shortest->size()) *shortest = std::move(t);
            }
            for (const QString& t : longest)
                if (!t.isEmpty()) w = std::max(w, fm.horizontalAdvance(t) + 12);
        }
        c->width_ = std::clamp(w, 40, 300);
        ++syncing_;
        if (c->visible_) header_->resizeSection(col, c->width_);
        --syncing_;
    }
}

void TDBGrid::columnChanged(Column* column, ColumnChange what) {
    const int i = column->ColIndex();
    if (i < 0) return;
    ++syncing_;
    switch (what) {
        case ColumnChange::Caption: model_->headerChanged(); break;
        case ColumnChange::Visible:
            view_->setColumnHidden(i, !column->visible_);
            if (column->visible_) header_->resizeSection(i, column->width_);
            header_->adjustPositions();
            break;
        case ColumnChange::Filter: header_->setEditorText(i, column->filterText_); break;
        case ColumnChange::Width:
            if (column->visible_) header_->resizeSection(i, column->width_);
            break;
        case ColumnChange::Look: view_->viewport()->update(); break;
    }
    --syncing_;
}

void TDBGrid::Refresh() {
    syncView();
    if (source_) source_->sync();
    model_->redraw();
    view_->viewport()->update();
    view_->verticalHeader()->viewport()->update();
}

bool TDBGrid::Update() {
    const int before = errorCount_;
    view_->commitEdit();
    if (model_->newRowPending()) model_->commitNewRow();
    return errorCount_ == before;
}

void TDBGrid::HoldFields() { holdFields_ = true; }

// ---- position ------------------------------------------------------------------------------------

int TDBGrid::Row() const { return current_; }
int TDBGrid::Col() const { return curCol_; }
int TDBGrid::RowCount() const { return model_->dataRows(); }

void TDBGrid::setRow(int row) {
    if (row < 0 || row >= model_->records() || columns_.Count() == 0) return;
    setCurrentCell(row, std::clamp(Col(), 0, columns_.Count() - 1));
}

void TDBGrid::setCol(int col) {
    if (col < 0 || col >= columns_.Count() || model_->records() == 0) return;
    setCurrentCell(std::max(Row(), 0), col);
}

QVariant TDBGrid::Bookmark() const { return model_->bookmark(Row()); }

void TDBGrid::setBookmark(const QVariant& bookmark) {
    const int row = model_->rowOf(bookmark);
    if (row >= 0) setRow(row);
}

QString TDBGrid::Text() const { return model_->text(Row(), Col()); }

bool TDBGrid::EditActive() const { return view_->editing(); }

void TDBGrid::setEditActive(bool active) {
    if (!active) {
        view_->commitEdit();
        return;
    }
    for (int i = 0; i < columns_.Count(); ++i)
        if (header_->editor(i) && header_->editor(i)->hasFocus()) return;
    bringCurrentIntoView();
    if (view_->currentIndex().isValid()) view_->edit(view_->currentIndex());
}

void TDBGrid::AddNew() {
    if (model_->hasNewRow()) setRow(model_->dataRows());
}

// ---- the current cell and the window of rows -----------------------------------------------------

void TDBGrid::setCurrentCell(int record, int col, bool scroll) {
    const int prevRow = current_, prevCol = curCol_;
    current_ = record;
    curCol_ = col;
    if (scroll && record >= 0) ensureVisible(record);
    syncViewCurrent();
    if (record != prevRow || col != prevCol) onCurrentChanged(record, col, prevRow, prevCol);
}

void TDBGrid::forgetCurrent() {
    current_ = -1;
    curCol_ = -1;
}

void TDBGrid::syncViewCurrent() {
    if (!view_) return;
    const int row = current_ >= 0 ? model_->modelRow(current_) : -1;
    const QModelIndex wanted = row >= 0 && curCol_ >= 0 && curCol_ < model_->columnCount() ? model_->index(row, curCol_) : QModelIndex();
    if (view_->currentIndex() == wanted) return;
    ++scrolling_;
    view_->selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::NoUpdate);
    --scrolling_;
}

void TDBGrid::ensureVisible(int record) {
    const int top = model_->top(), full = model_->fullRows();
    if (record < top) setTop(record);
    else if (record >= top + full) setTop(record - full + 1);
}

void TDBGrid::setTop(int top) {
    top = std::clamp(top, 0, model_->maxTop());
    if (top == model_->top()) return;
    // An open editor stands on a row that is about to show another record.
    if (view_->editing()) view_->commitEdit();
    ++scrolling_;
    model_->setWindow(top, model_->windowRows(), model_->fullRows());
    view_->syncScrollBar();
    --scrolling_;
    syncViewCurrent();
}

void TDBGrid::layoutRows(int viewportHeight, int rowHeight) {
    if (!view_ || rowHeight <= 0) return;
    const int rows = std::max(1, (viewportHeight + rowHeight - 1) / rowHeight);
    const int full = std::max(1, viewportHeight / rowHeight);
    if (rows == model_->windowRows() && full == model_->fullRows()) return;
    ++scrolling_;
    model_->setWindow(model_->top(), rows, full);
    --scrolling_;
    syncViewCurrent();
}

void TDBGrid::scrolledTo(int top) { setTop(top); }

void TDBGrid::bringCurrentIntoView() {
    if (current_ >= 0 && model_->modelRow(current_) < 0) ensureVisible(current_);
    syncViewCurrent();
}

void TDBGrid::onViewCurrentChanged(const QModelIndex& current) {
    // The grid's own moves, and an index lost with its row, are no moves of the user's.
    if (scrolling_ > 0 || !current.isValid()) return;
    setCurrentCell(model_->recordAt(current.row()), current.column(), false);
}

int TDBGrid::firstVisibleColumn() const { return nextVisibleColumn(-1, 1); }

int TDBGrid::nextVisibleColumn(int col, int step) const {
    for (int c = col + step; c >= 0 && c < columns_.Count(); c += step)
        if (columns_.Item(c).visible_) return c;
    return -1;
}

QModelIndex TDBGrid::cursorTarget(CursorMove action, Qt::KeyboardModifiers modifiers) {
    const int records = model_->records();
    const int first = firstVisibleColumn();
    if (records == 0 || first < 0) return {};
    int record = current_ >= 0 ? std::min(current_, records - 1) : model_->top();
    int col = curCol_ >= 0 && curCol_ < columns_.Count() && columns_.Item(curCol_).visible_ ? curCol_ : first;
    const int page = model_->fullRows();
    const int last = nextVisibleColumn(columns_.Count(), -1);
    switch (action) {
        case CursorMove::Up: --record; break;
        case CursorMove::Down: ++record; break;
        case CursorMove::PageUp: record -= page; break;
        case CursorMove::PageDown: record += page; break;
        case CursorMove::Home:
            col = first;
            if (modifiers & Qt::ControlModifier) record = 0;
            break;
        case CursorMove::End:
            col = last;
            if (modifiers & Qt::ControlModifier) record = records - 1;
            break;
        case CursorMove::Left:
        case CursorMove::Previous: {
            const int c = nextVisibleColumn(col, -1);
            if (c >= 0) col = c;
            else if (action == CursorMove::Previous && record > 0) {
                --record;
                col = last;
            }
            break;
        }
        case CursorMove::Right:
        case CursorMove::Next: {
            const int c = nextVisibleColumn(col, 1);
            if (c >= 0) col = c;
            else if (action == CursorMove::Next && record < records - 1) {
                ++record;
                col = first;
            }
            break;
        }
    }
    record = std::clamp(record, 0, records - 1);
    ensureVisible(record);
    const int row = model_->modelRow(record);
    return row >= 0 ? model_->index(row, col) : QModelIndex();
}

void TDBGrid::recordsChanging() { ++scrolling_; }

void TDBGrid::recordInserted(int row) {
    --scrolling_;
    // The new-row line stays current (it was at the record now added); the data control, when
    // there is one, has already moved its row to follow its record.
    const bool onNewRow = model_->hasNewRow() && current_ == model_->dataRows() - 1;
    if (current_ >= 0 && (onNewRow || (!data_ && current_ >= row))) ++current_;
    if (current_ >= model_->records()) current_ = model_->records() - 1;
    syncViewCurrent();
}

void TDBGrid::recordRemoved(int row) {
    --scrolling_;
    const bool onNewRow = model_->hasNewRow() && current_ == model_->dataRows() + 1;
    if (current_ >= 0 && (onNewRow || (!data_ && current_ > row))) --current_;
    if (current_ >= model_->records()) current_ = model_->records() - 1;
    if (current_ < 0) curCol_ = -1;
    syncViewCurrent();
}

void TDBGrid::onCurrentChanged(int row, int col, int prevRow, int prevCol) {
    if (row != prevRow) {
        model_->rowHeaderChanged(prevRow);
        model_->rowHeaderChanged(row);
        // Leaving the new-row line adds the record typed there.
        if (prevRow >= 0 && prevRow == model_->dataRows() && model_->newRowPending() && !model_->commitNewRow()) {
            QMetaObject::invokeMethod(this, [this] { AddNew(); }, Qt::QueuedConnection);
        }
        if (data_ && positionGuard_ == 0) {
            ++positionGuard_;
            data_->setPosition(row < model_->dataRows() ? row : data_->Position());
            --positionGuard_;
        }
    }
    if (row != prevRow || col != prevCol) emit RowColChange(model_->bookmark(prevRow), prevCol);
}

void TDBGrid::onDataPosition(int row) {
    if (positionGuard_ > 0) return;
    ++positionGuard_;
    setRow(row);
    --positionGuard_;
}

// ---- rights and selection --------------------------------------------------------------------

void TDBGrid::setAllowUpdate(bool allow) {
    if (!allow) view_->cancelEdit();
    allowUpdate_ = allow;
    view_->viewport()->update();
}

void TDBGrid::setAllowAddNew(bool allow) {
    if (allowAddNew_ == allow) return;
    if (!allow) model_->discardNewRow();
    allowAddNew_ = allow;
    resetModel();
}

void TDBGrid::setMultiSelect(int mode) {
    multiSelect_ = std::clamp(mode, 0, 2);
    if (multiSelect_ == MultiSelectNone) selBookmarks_.Clear();
}

bool TDBGrid::RecordSelectors() const { return !view_->verticalHeader()->isHidden(); }
void TDBGrid::setRecordSelectors(bool shown) { view_->verticalHeader()->setVisible(shown); }

void TDBGrid::setAllowColSelect(bool allow) {
    allowColSelect_ = allow;
    if (!allow) ClearSelCols();
}

void TDBGrid::setFetchRowStyleEnabled(bool on) {
    fetchRowStyle_ = on;
    view_->viewport()->update();
}

void TDBGrid::setSelCols(int first, int last) {
    if (first < 0 || last < 0 || columns_.Count() == 0) {
        first = last = -1;
    } else {
        if (first > last) std::swap(first, last);
        first = std::min(first, columns_.Count() - 1);
        last = std::min(last, columns_.Count() - 1);
    }
    if (first == selStart_ && last == selEnd_) return;
    selStart_ = first;
    selEnd_ = last;
    if (first < 0) selAnchor_ = -1;
    view_->viewport()->update();
}

void TDBGrid::onHeaderClicked(int col) {
    if (allowColSelect_ && col >= 0 && col < columns_.Count()) {
        if ((lastModifiers_ & (Qt::ShiftModifier | Qt::ControlModifier)) && selAnchor_ >= 0) {
            setSelCols(selAnchor_, col);
        } else {
            setSelCols(col, col);
            selAnchor_ = col;
        }
        selBookmarks_.Clear();
    }
    emit HeadClick(col);
}

void TDBGrid::onRowHeaderClicked(int section) {
    const int row = model_->recordAt(section);
    setRow(row);
    if (row >= model_->dataRows() || multiSelect_ == MultiSelectNone) return;
    ClearSelCols();
    const QVariant bm = model_->bookmark(row);
    const int i = selBookmarks_.items_.indexOf(bm);
    if (multiSelect_ == MultiSelectSimple || (lastModifiers_ & Qt::ControlModifier)) {
        if (i >= 0) selBookmarks_.Remove(i);
        else selBookmarks_.Add(bm);
        rowAnchor_ = row;
    } else if ((lastModifiers_ & Qt::ShiftModifier) && rowAnchor_ >= 0) {
        selBookmarks_.items_.clear();
        for (int r = std::min(rowAnchor_, row); r <= std::max(rowAnchor_, row); ++r)
            selBookmarks_.items_.append(model_->bookmark(r));
        selBookmarks_.changed();
    } else {
        selBookmarks_.items_ = {bm};
        selBookmarks_.changed();
        rowAnchor_ = row;
    }
}

bool TDBGrid::rowSelected(int row) const {
    return !selBookmarks_.items_.isEmpty() && selBookmarks_.items_.contains(model_->bookmark(row));
}

RowStyle TDBGrid::rowStyle(int row) const {
    RowStyle style;
    emit const_cast<TDBGrid*>(this)->FetchRowStyle(model_->bookmark(row), style);
    return style;
}

// ---- deletion and errors ---------------------------------------------------------------------

void TDBGrid::deleteRows() {
    if (!source_ || !allowDelete_) return;
    QList<QVariant> bookmarks = selBookmarks_.items_;
    if (bookmarks.isEmpty() && Row() >= 0 && Row() < model_->dataRows()) bookmarks.append(Bookmark());
    if (bookmarks.isEmpty()) return;
    const QString question = QStringLiteral("Voulez-vous supprimer %1 enregistrement(s) ?").arg(bookmarks.size());
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question, kTitreProgramme, 1) != MsgResult::Yes) return;
    selBookmarks_.Clear();
    try {
        source_->deleteRows(bookmarks);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TDBGrid::showError(const std::exception& error) const {
    ++const_cast<TDBGrid*>(this)->errorCount_;
    if (const auto* e = dynamic_cast<const engine::EngineError*>(&error))
        MsgBox(QStringLiteral("Erreur ") + QString::number(e->number()) + vbCrLf + e->description());
    else
        MsgBox(QStringLiteral("Erreur ") + vbCrLf + QString::fromLocal8Bit(error.what()));
}

// ---- filter bar, tag ---------------------------------------------------------------------------

void TDBGrid::setFilterBar(bool on) {
    filterBar_ = on;
    header_->setFilterBar(on);
    view_->relayout();
}

void TDBGrid::onFilterEdited(int col, const QString& text) {
    if (col < 0 || col >= columns_.Count()) return;
    columns_.Item(col).filterText_ = text;
    if (col != Col()) setCol(col);
    emit FilterChange();
}

QString TDBGrid::Tag() const { return property("Tag").toString(); }
void TDBGrid::setTag(const QString& tag) { setProperty("Tag", tag); }

// ---- layouts ---------------------------------------------------------------------------------

void TDBGrid::LoadLayout() {
    const auto layout = LayoutStore::Find(layoutName_);
    if (!layout) throw GridError(kErrMiseEnPage, QStringLiteral("La mise en page « %1 » n'existe pas.").arg(layoutName_));
    ApplyLayout(*layout);
}

GridLayout TDBGrid::CurrentLayout() const {
    GridLayout layout;
    for (int i = 0; i < columns_.Count(); ++i) {
        const Column& c = columns_.Item(i);
        layout.columns.push_back({layoutKey(c), c.visible_, c.width_});
    }
    return layout;
}

void TDBGrid::ApplyLayout(const GridLayout& layout) {
    std::vector<std::unique_ptr<Column>> rest = std::move(columns_.columns_);
    std::vector<std::unique_ptr<Column>> ordered;
    for (const ColumnLayout& cl : layout.columns) {
        for (auto& c : rest) {
            if (!c || layoutKey(*c).compare(cl.dataField, Qt::CaseInsensitive) != 0) continue;
            c->visible_ = cl.visible;
            if (cl.width > 0) c->width_ = cl.width;
            ordered.push_back(std::move(c));
            break;
        }
    }
    for (auto& c : rest)
        if (c) ordered.push_back(std::move(c));
    bool moved = false;
    for (std::size_t i = 0; i < ordered.size(); ++i) moved = moved || ordered[i]->field_ != int(i);
    columns_.columns_ = std::move(ordered);
    if (moved) ClearSelCols();
    resetModel();
}

// ---- printing support -----------------------------------------------------------------------

std::vector<QVariantList> TDBGrid::printRows(const std::vector<int>& cols, int first, int count) const {
    std::vector<QVariantList> out;
    for (const QVariantList& values : model_->fieldRows(first, count)) {
        QVariantList row;
        for (int col : cols) {
            const Column& c = columns_.Item(col);
            const QVariant v = c.field_ >= 0 && c.field_ < values.size() ? values.at(c.field_) : QVariant();
            row.append(c.checkBox_ ? QVariant(gridTruthy(v)) : QVariant(model_->displayText(col, v)));
        }
        out.push_back(row);
    }
    return out;
}

// ---- mouse -----------------------------------------------------------------------------------

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        lastModifiers_ = me->modifiers();
        const QPoint p = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
        const int button = buttonCode(me->button());
        if (button) {
            if (type == QEvent::MouseButtonPress) emit MouseDown(button, shiftCode(me->modifiers()), p.x(), p.y());
            else emit MouseUp(button, shiftCode(me->modifiers()), p.x(), p.y());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv
