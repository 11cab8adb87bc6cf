#include "platform/XArray.h"

#include "platform/GridError.h"

#include <algorithm>

namespace orv {

namespace {
[[noreturn]] void horsLimites() { throw GridError(kErrIndice, texteErrIndice(), QStringLiteral("XArray")); }
}  // namespace

void XArray::Clear() {
    cells_.clear();
    firstRow_ = 1;
    rowCount_ = 0;
    firstCol_ = 1;
    colCount_ = 0;
}

void XArray::ReDim(int firstRow, int lastRow, int firstCol, int lastCol) {
    if (lastRow < firstRow - 1 || lastCol < firstCol - 1) horsLimites();
    const int rows = lastRow - firstRow + 1;
    const int cols = lastCol - firstCol + 1;
    std::vector<QVariant> cells(std::size_t(rows) * std::size_t(cols));
    // Copy the cells lying inside both the old and the new bounds.
    const int r0 = std::max(firstRow, firstRow_), r1 = std::min(lastRow, firstRow_ + rowCount_ - 1);
    const int c0 = std::max(firstCol, firstCol_), c1 = std::min(lastCol, firstCol_ + colCount_ - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells[std::size_t(r - firstRow) * cols + (c - firstCol)] = std::move(cells_[index(r, c)]);
    cells_ = std::move(cells);
    firstRow_ = firstRow;
    rowCount_ = rows;
    firstCol_ = firstCol;
    colCount_ = cols;
}

bool XArray::Contains(int row, int col) const {
    return row >= firstRow_ && row < firstRow_ + rowCount_ && col >= firstCol_ && col < firstCol_ + colCount_;
}

QVariant XArray::Get(int row, int col) const {
    if (!Contains(row, col)) horsLimites();
    return cells_[index(row, col)];
}

void XArray::Set(int row, int col, const QVariant& value) {
    if (!Contains(row, col)) horsLimites();
    cells_[index(row, col)] = value;
}

int XArray::LowerBound(int dimension) const {
    if (dimension == 1) return firstRow_;
    if (dimension == 2) return firstCol_;
    horsLimites();
}

int XArray::UpperBound(int dimension) const {
    if (dimension == 1) return firstRow_ + rowCount_ - 1;
    if (dimension == 2) return firstCol_ + colCount_ - 1;
    horsLimites();
}

int XArray::Count(int dimension) const {
    if (dimension == 1) return rowCount_;
    if (dimension == 2) return colCount_;
    horsLimites();
}

}  // namespace orv
