#pragma once
// Inner part of TDBGrid: the table view, its header with the filter bar, and the cell delegate
// (check boxes, text editors). The view shows the model's window of rows from its top, never
// scrolled: its vertical scroll bar stands for the record position, and moving it moves the
// grid's window (TDBGrid::scrolledTo); the keys move the current cell over the records
// (TDBGrid::cursorTarget). Not for use outside the grid.

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

class QLineEdit;

namespace orv {

class TDBGrid;

// Column header with the filter bar: one line edit per column, drawn under the section titles
// while the bar is on, following the sections' positions and widths.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent);

    void setFilterBar(bool on);
    bool filterBar() const { return on_; }
    // One editor per section; existing editors (and their focus) are kept.
    void syncEditors(int count);
    QLineEdit* editor(int section) const;
    // Sets an editor's text without a filterEdited signal.
    void setEditorText(int section, const QString& text);
    void adjustPositions();

    QSize sizeHint() const override;

signals:
    void filterEdited(int section, const QString& text);
    void filterFocused(int section);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int editorHeight() const;
    std::vector<QLineEdit*> editors_;
    bool on_ = false;
    mutable int emptyEditorHeight_ = -1;
};

class GridView;

// Check-box cells drawn centred and toggled by a click anywhere in the cell or by Space; text
// cells edited in a plain line edit holding the displayed text.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(TDBGrid* grid, GridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool isCheck(const QModelIndex& index) const;
    TDBGrid* grid_;
    GridView* view_;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(TDBGrid* grid);

    bool editing() const { return state() == QAbstractItemView::EditingState && editor_; }
    // Writes the open editor's text into the model and closes it.
    void commitEdit();
    void cancelEdit();
    void relayout() { updateGeometries(); }
    void setEditor(QWidget* editor) { editor_ = editor; }
    // The vertical scroll bar over the records: its range, page and position from the model's
    // window.
    void syncScrollBar();

    // Rows are never scrolled inside the view (the grid moves its window of rows instead); the
    // columns are, to show the cell's column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TDBGrid* grid_;
    QPointer<QWidget> editor_;
    int scrollGuard_ = 0;  // while the view sets its own scroll bar
    int laying_ = 0;
};

}  // namespace orv
