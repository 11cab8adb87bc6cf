#include "platform/GridView.h"

#include "platform/GridModel.h"
#include "platform/GridSource.h"
#include "platform/TDBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace orv {

// ---- FilterHeader ------------------------------------------------------------------------------

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    connect(this, &QHeaderView::sectionResized, this, [this] { adjustPositions(); });
}

int FilterHeader::editorHeight() const {
    if (!editors_.empty()) return editors_.front()->sizeHint().height();
    // Measured once: a line edit is costly to make.
    if (emptyEditorHeight_ < 0) emptyEditorHeight_ = QLineEdit().sizeHint().height();
    return emptyEditorHeight_;
}

QSize FilterHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (on_) s.setHeight(s.height() + editorHeight());
    return s;
}

void FilterHeader::updateGeometries() {
    setViewportMargins(0, 0, 0, on_ ? editorHeight() : 0);
    QHeaderView::updateGeometries();
    adjustPositions();
}

void FilterHeader::setFilterBar(bool on) {
    if (on_ == on) return;
    on_ = on;
    updateGeometries();
    updateGeometry();
}

void FilterHeader::syncEditors(int count) {
    while (int(editors_.size()) > count) {
        delete editors_.back();
        editors_.pop_back();
    }
    while (int(editors_.size()) < count) {
        const int section = int(editors_.size());
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("filtre_%1").arg(section));
        e->setFrame(true);
        e->hide();
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, section](const QString& text) { emit filterEdited(section, text); });
        editors_.push_back(e);
    }
    adjustPositions();
}

QLineEdit* FilterHeader::editor(int section) const {
    return section >= 0 && section < int(editors_.size()) ? editors_[std::size_t(section)] : nullptr;
}

void FilterHeader::setEditorText(int section, const QString& text) {
    if (QLineEdit* e = editor(section); e && e->text() != text) e->setText(text);  // setText sends no textEdited
}

void FilterHeader::adjustPositions() {
    const int h = editorHeight();
    const int y = viewport()->geometry().bottom() + 1;
    for (int i = 0; i < int(editors_.size()); ++i) {
        QLineEdit* e = editors_[std::size_t(i)];
        const bool shown = on_ && i < count() && !isSectionHidden(i);
        if (shown) e->setGeometry(viewport()->x() + sectionViewportPosition(i), y, sectionSize(i), h);
        e->setVisible(shown);
    }
}

bool FilterHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < int(editors_.size()); ++i)
            if (editors_[std::size_t(i)] == watched) emit filterFocused(i);
    return QHeaderView::eventFilter(watched, event);
}

// ---- GridDelegate ------------------------------------------------------------------------------

GridDelegate::GridDelegate(TDBGrid* grid, GridView* view) : QStyledItemDelegate(view), grid_(grid), view_(view) {}

bool GridDelegate::isCheck(const QModelIndex& index) const {
    return index.isValid() && index.column() < grid_->Columns().Count() && grid_->Columns().Item(index.column()).CheckBox();
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!isCheck(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool checked = opt.checkState == Qt::Checked;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
    box.rect = QRect(option.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!isCheck(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(model->flags(index) & Qt::ItemIsUserCheckable)) return false;
    bool toggle = false;
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* me = static_cast<QMouseEvent*>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            break;
        }
        case QEvent::MouseButtonDblClick: return true;  // no editor on a check box
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
            break;
        }
        default: break;
    }
    if (!toggle) return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (isCheck(index)) return nullptr;
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    e->setObjectName(QStringLiteral("editeurCellule"));
    view_->setEditor(e);
    return e;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text(), Qt::EditRole);
}

// ---- GridView ----------------------------------------------------------------------------------

GridView::GridView(TDBGrid* grid) : QTableView(grid), grid_(grid) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 12);
    rows->setSectionsClickable(true);
}

void GridView::commitEdit() {
    if (!editing()) return;
    QWidget* e = editor_;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void GridView::cancelEdit() {
    if (!editing()) return;
    closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (!editing()) {
        // Typing reaches the current record even when it was scrolled out of sight.
        grid_->bringCurrentIntoView();
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && grid_->AllowDelete()) {
            grid_->deleteRows();
            return;
        }
        auto* m = static_cast<GridModel*>(model());
        if (event->key() == Qt::Key_Escape && m->newRowPending()) {
            m->discardNewRow();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) grid_->ClearSelCols();
    QTableView::mousePressEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    grid_->onViewCurrentChanged(current);
}

void GridView::updateGeometries() {
    if (laying_ > 0) {
        QTableView::updateGeometries();
        return;
    }
    ++laying_;
    ++scrollGuard_;
    // The rows laid out from the first, then the window fitted to the room there is; the scroll
    // bar is the grid's.
    verticalScrollBar()->setValue(0);
    grid_->layoutRows(viewport()->height(), verticalHeader()->defaultSectionSize());
    QTableView::updateGeometries();
    syncScrollBar();
    --scrollGuard_;
    --laying_;
}

void GridView::syncScrollBar() {
    const auto* m = static_cast<const GridModel*>(model());
    if (!m) return;
    ++scrollGuard_;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, m->maxTop());
    bar->setPageStep(m->fullRows());
    bar->setSingleStep(1);
    bar->setValue(m->top());
    --scrollGuard_;
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, 0);
    if (dy != 0 && scrollGuard_ == 0) grid_->scrolledTo(verticalScrollBar()->value());
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint) {
    if (!index.isValid() || isColumnHidden(index.column())) return;
    const int x = columnViewportPosition(index.column()), width = columnWidth(index.column()), room = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    if (x < 0) bar->setValue(bar->value() + x);
    else if (x + width > room) bar->setValue(bar->value() + std::min(x, x + width - room));
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    using Move = TDBGrid::CursorMove;
    switch (action) {
        case MoveUp: return grid_->cursorTarget(Move::Up, modifiers);
        case MoveDown: return grid_->cursorTarget(Move::Down, modifiers);
        case MovePageUp: return grid_->cursorTarget(Move::PageUp, modifiers);
        case MovePageDown: return grid_->cursorTarget(Move::PageDown, modifiers);
        case MoveHome: return grid_->cursorTarget(Move::Home, modifiers);
        case MoveEnd: return grid_->cursorTarget(Move::End, modifiers);
        case MoveLeft: return grid_->cursorTarget(Move::Left, modifiers);
        case MoveRight: return grid_->cursorTarget(Move::Right, modifiers);
        case MovePrevious: return grid_->cursorTarget(Move::Previous, modifiers);
        case MoveNext: return grid_->cursorTarget(Move::Next, modifiers);
    }
    return {};
}

void GridView::paintEvent(QPaintEvent* event) {
    // The rows as they are in the file now.
    if (GridSource* source = grid_->Source()) source->sync();
    QTableView::paintEvent(event);
}

}  // namespace orv
