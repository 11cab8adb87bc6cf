#pragma once
// The columns of a grid (TDBGrid::Columns()): numbered from 0 in the grid's display order, the
// numbering of the selection bounds SelStartCol/SelEndCol. Column objects belong to the grid and
// stay valid until the grid drops them (a re-binding to other fields, Remove).

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace orv {

class TDBGrid;

class Column {
public:
    // Header text. Bound mode: the field name at first.
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Bound mode: the field the column shows (set by the grid from the source). Array mode: "".
    QString DataField() const { return dataField_; }
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    // Text of the column's editor in the filter bar. Setting it from code sends no FilterChange.
    QString FilterText() const { return filterText_; }
    void setFilterText(const QString& text);
    // Width in pixels.
    int Width() const;
    void setWidth(int pixels);
    // A locked column accepts no edit, whatever the grid's AllowUpdate.
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    // Shows the values as check boxes (true when the value converts to a true Boolean) and edits
    // them as Booleans. Set by default in bound mode for Boolean fields.
    bool CheckBox() const { return checkBox_; }
    void setCheckBox(bool checkBox);
    // Horizontal alignment of the cells (Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter).
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);

    // Position in the grid (0 = first column).
    int ColIndex() const;
    // The value and the displayed text of this column in the grid's current row (empty when the
    // grid has no current row).
    QVariant Value() const;
    QString Text() const;
    // The displayed text of this column in the row of a bookmark.
    QString CellText(const QVariant& bookmark) const;

    // Internal: the field (bound mode) or array column offset (array mode) the column shows.
    int fieldIndex() const { return field_; }

private:
    friend class TDBGrid;
    friend class GridColumns;
    explicit Column(TDBGrid* grid) : grid_(grid) {}

    TDBGrid* grid_;
    int field_ = -1;
    QString caption_;
    QString dataField_;
    QString filterText_;
    bool visible_ = true;
    bool locked_ = false;
    bool checkBox_ = false;
    int alignment_ = 0x0001;  // Qt::AlignLeft
    int width_ = 100;
};

class GridColumns {
public:
    int Count() const { return int(columns_.size()); }
    // A column by position; GridError 9 when there is none.
    Column& Item(int index) const;
    // A column by DataField (without regard to case), else by Caption; GridError 9 when none.
    Column& Item(const QString& name) const;
    Column& operator[](int index) const { return Item(index); }
    // Position of the column with that DataField (without regard to case), -1 when none.
    int IndexOf(const QString& dataField) const;

    // Array mode: adds a column at a position (-1: at the end) and returns it. Columns of an
    // array-mode grid show the array's columns in order (grid column i shows the i-th array column).
    Column& Add(int index = -1);
    void Remove(int index);

private:
    friend class TDBGrid;
    friend class Column;
    explicit GridColumns(TDBGrid* grid) : grid_(grid) {}
    TDBGrid* grid_;
    std::vector<std::unique_ptr<Column>> columns_;
};

}  // namespace orv
