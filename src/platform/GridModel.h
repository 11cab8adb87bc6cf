#pragma once
// Inner part of TDBGrid: the item model over an array (array mode) or a source (bound mode).
//
// The model holds a window of rows, never one row per record: model row r shows record
// top() + r, for as many rows as the view has room for (setWindow); the grid moves the window as
// the user scrolls, the view's scroll bar standing for the record position. Records are numbered
// from 0 over every data row, the new-row line after them. Values are read where the source keeps
// them (its value()), without a copy here. Model column i is the grid's column i (display order);
// the column says which array column or field it shows. Not for use outside the grid.

#include <QAbstractTableModel>
#include <QMap>
#include <vector>

namespace orv {

class TDBGrid;
class XArray;
class GridSource;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(TDBGrid* grid);

    void bindArray(XArray* array);
    void bindSource(GridSource* source);
    GridSource* source() const { return source_; }
    // Re-reads the number of records and shows the window from the first (a model reset).
    void reload();
    // Redraws every row shown, reading the values again.
    void redraw();

    bool arrayMode() const { return array_ != nullptr; }
    // Data records, the new-row line excluded, and every record the grid can show.
    int dataRows() const { return rows_; }
    int records() const { return rows_ + (hasNewRow() ? 1 : 0); }
    bool hasNewRow() const;
    bool isNewRow(int record) const { return hasNewRow() && record == rows_; }
    bool newRowPending() const { return !pending_.isEmpty(); }
    // Adds the pending new row through the source; false when refused (error shown) or nothing
    // was pending.
    bool commitNewRow();
    void discardNewRow();

    // The window: the first record shown and the number of rows the view has room for. setWindow
    // keeps the first record between 0 and records() less the rows fully shown.
    int top() const { return top_; }
    int windowRows() const { return window_; }
    int fullRows() const { return fullRows_; }
    void setWindow(int top, int rows, int fullRows);
    int maxTop() const;
    int recordAt(int modelRow) const { return top_ + modelRow; }
    // The model row of a record, -1 when it is outside the window.
    int modelRow(int record) const;

    // By record: a value by grid column, the field type of a grid column (-1 in array mode), ...
    QVariant value(int record, int col) const;
    int fieldType(int col) const;
    QString text(int record, int col) const;
    QString displayText(int col, const QVariant& value) const;
    bool editable(int col) const;
    QVariant bookmark(int record) const;
    int rowOf(const QVariant& bookmark) const;
    // Rows for printing, read from the array or from the source in one go.
    std::vector<QVariantList> fieldRows(int first, int count) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Tells the views that columns changed shape (caption, count, order).
    void columnsReset();
    void headerChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }
    void rowHeaderChanged(int record);

private:
    bool write(int record, int col, const QVariant& value);
    void onRowsChanged(int first, int last);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    // The number of records changed: the window follows.
    void recordsChanged(int rows);

    TDBGrid* grid_;
    XArray* array_ = nullptr;
    GridSource* source_ = nullptr;
    int rows_ = 0;
    int top_ = 0;
    int window_ = 1;     // rows the view has room for, the last one maybe in part
    int fullRows_ = 1;   // rows it shows whole
    QMap<int, QVariant> pending_;  // new-row values by field
};

// The text a value shows as in a grid cell: Null empty, Booleans Vrai/Faux, dates dd/mm/yyyy
// [hh:mm:ss], numbers without exponent where possible, binary data "(binaire)".
QString gridValueText(const QVariant& value, int fieldType = -1);
// A value read as a check box: true Booleans, non-zero numbers, "Vrai"/"True"/"Oui"/"-1"/"1".
bool gridTruthy(const QVariant& value);

}  // namespace orv
