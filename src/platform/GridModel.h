#pragma once
// Inner part of TDBGrid: the item model over an array (array mode) or a source (bound mode).
// Model column i is the grid's column i (display order); the column says which array column or
// field it shows. Bound-mode rows are read through a small page cache, so that only the rows
// drawn are fetched. Not for use outside the grid.

#include <QAbstractTableModel>
#include <QMap>
#include <list>
#include <unordered_map>
#include <vector>

namespace orv {

class TDBGrid;
class XArray;
class GridSource;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 64;
    static constexpr int kMaxPages = 32;

    explicit GridModel(TDBGrid* grid);

    void bindArray(XArray* array);
    void bindSource(GridSource* source);
    // Re-reads the number of rows and drops the cached values (a model reset).
    void reload();
    // Drops the cached values and redraws, rows unchanged.
    void dropCache();

    bool arrayMode() const { return array_ != nullptr; }
    // Data rows, the new-row line excluded.
    int dataRows() const { return rows_; }
    bool hasNewRow() const;
    bool isNewRow(int row) const { return hasNewRow() && row == rows_; }
    bool newRowPending() const { return !pending_.isEmpty(); }
    // Adds the pending new row through the source; false when refused (error shown) or nothing
    // was pending.
    bool commitNewRow();
    void discardNewRow();

    // A value by (row, grid column) and the field type of a grid column (-1 in array mode).
    QVariant value(int row, int col) const;
    int fieldType(int col) const;
    QString text(int row, int col) const;
    QString displayText(int col, const QVariant& value) const;
    bool editable(int col) const;
    QVariant bookmark(int row) const;
    int rowOf(const QVariant& bookmark) const;
    // Rows for printing, read from the array or straight from the source (not through the cache).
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
    void rowHeaderChanged(int row);

private:
    const QVariantList* cachedRow(int row) const;
    bool write(int row, int col, const QVariant& value);
    void onRowsChanged(int first, int last);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void dropPagesFrom(int row);

    TDBGrid* grid_;
    XArray* array_ = nullptr;
    GridSource* source_ = nullptr;
    int rows_ = 0;
    QMap<int, QVariant> pending_;  // new-row values by field

    struct Page {
        std::vector<QVariantList> rows;
        std::list<int>::iterator lru;
    };
    mutable std::unordered_map<int, Page> pages_;
    mutable std::list<int> lru_;  // most recent first
};

// The text a value shows as in a grid cell: Null empty, Booleans Vrai/Faux, dates dd/mm/yyyy
// [hh:mm:ss], numbers without exponent where possible, binary data "(binaire)".
QString gridValueText(const QVariant& value, int fieldType = -1);
// A value read as a check box: true Booleans, non-zero numbers, "Vrai"/"True"/"Oui"/"-1"/"1".
bool gridTruthy(const QVariant& value);

}  // namespace orv
