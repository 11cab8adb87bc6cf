#pragma once
// A two-dimensional array of variant cells, the row store behind the grids in array mode.
// Rows and columns carry their own lower and upper bounds (rows 1 to n, columns 0 to m as the
// structure windows use it). A new or cleared array has no rows and no columns (bounds 1 to 0),
// so its upper bounds are 0.

#include <QVariant>
#include <vector>

namespace orv {

class XArray {
public:
    XArray() = default;

    // Drops every cell and the bounds.
    void Clear();

    // New bounds, rows firstRow to lastRow and columns firstCol to lastCol. The cells that lie
    // inside both the old and the new bounds keep their values; the others are empty. lastRow may
    // be firstRow - 1 (no rows) and lastCol firstCol - 1 (no columns); anything smaller raises
    // GridError 9.
    void ReDim(int firstRow, int lastRow, int firstCol, int lastCol);

    // A cell by (row, column); GridError 9 outside the bounds.
    QVariant Get(int row, int col) const;
    void Set(int row, int col, const QVariant& value);
    QVariant operator()(int row, int col) const { return Get(row, col); }

    // True when (row, col) lies inside the bounds.
    bool Contains(int row, int col) const;

    // Bounds and sizes of a dimension: 1 the rows, 2 the columns (GridError 9 for another).
    int LowerBound(int dimension) const;
    int UpperBound(int dimension) const;
    int Count(int dimension) const;

private:
    int index(int row, int col) const { return (row - firstRow_) * colCount_ + (col - firstCol_); }

    int firstRow_ = 1;
    int rowCount_ = 0;
    int firstCol_ = 1;
    int colCount_ = 0;
    std::vector<QVariant> cells_;  // row by row
};

}  // namespace orv
