#include "platform/GridModel.h"

#include "engine/Dao.h"
#include "platform/GridError.h"
#include "platform/GridSource.h"
#include "platform/TDBGrid.h"
#include "platform/XArray.h"

#include <QApplication>
#include <QPalette>
#include <QTableView>
#include <cmath>

namespace orv {

bool gridTruthy(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool();
        case QMetaType::QString: {
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("true") || s == QLatin1String("vrai") || s == QLatin1String("oui") ||
                   s == QLatin1String("-1") || s == QLatin1String("1") || s == QLatin1String("yes");
        }
        default: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            return ok ? d != 0 : v.toBool();
        }
    }
}

namespace {

// The text typed into an array cell, kept in the type the cell held when it converts.
QVariant typedLike(const QVariant& old, const QString& text) {
    if (text.isEmpty()) return {};
    bool ok = false;
    switch (old.typeId()) {
        case QMetaType::Int: case QMetaType::Short: {
            const int i = text.toInt(&ok);
            if (ok) return i;
            break;
        }
        case QMetaType::LongLong: {
            const qlonglong i = text.toLongLong(&ok);
            if (ok) return i;
            break;
        }
        case QMetaType::Double: {
            const double d = text.toDouble(&ok);
            if (ok) return d;
            break;
        }
        default: break;
    }
    return text;
}

}  // namespace

QString gridValueText(const QVariant& v, int fieldType) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        case QMetaType::QDateTime: return engine::storage::dateText(v.toDateTime());
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d)) return QString::number(qint64(d));
            return QString::number(d, 'g', fieldType == engine::dbSingle ? 7 : 15);
        }
        case QMetaType::QByteArray: return QStringLiteral("(binaire)");
        default: return v.toString();
    }
}

GridModel::GridModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

void GridModel::bindArray(XArray* array) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = nullptr;
    array_ = array;
    reload();
}

void GridModel::bindSource(GridSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    array_ = nullptr;
    source_ = source;
    if (source_) {
        connect(source_, &GridSource::rowsChanged, this, &GridModel::onRowsChanged);
        connect(source_, &GridSource::rowInserted, this, &GridModel::onRowInserted);
        connect(source_, &GridSource::rowRemoved, this, &GridModel::onRowRemoved);
        // Rows are read while the grid paints: their error shows after the paint.
        connect(source_, &GridSource::readFailed, this, [this](const engine::EngineError& e) {
            QMetaObject::invokeMethod(grid_, [grid = grid_, e] { grid->showError(e); }, Qt::QueuedConnection);
        });
        connect(source_, &QObject::destroyed, this, [this] {
            source_ = nullptr;
            reload();
        });
    }
    reload();
}

void GridModel::reload() {
    beginResetModel();
    rows_ = array_ ? array_->Count(1) : source_ ? std::max(0, source_->rowCount()) : 0;
    pages_.clear();
    lru_.clear();
    pending_.clear();
    endResetModel();
}

void GridModel::dropCache() {
    pages_.clear();
    lru_.clear();
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::columnsReset() {
    beginResetModel();
    endResetModel();
}

bool GridModel::hasNewRow() const {
    return source_ && grid_->allowAddNew_ && source_->canAddNew() && grid_->Columns().Count() > 0;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return rows_ + (hasNewRow() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->Columns().Count(); }

const QVariantList* GridModel::cachedRow(int row) const {
    if (!source_ || row < 0 || row >= rows_) return nullptr;
    const int page = row / kPageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        Page p;
        p.rows = source_->fetchRows(page * kPageSize, kPageSize);
        lru_.push_front(page);
        p.lru = lru_.begin();
        it = pages_.emplace(page, std::move(p)).first;
        while (int(pages_.size()) > kMaxPages) {
            pages_.erase(lru_.back());
            lru_.pop_back();
        }
    } else if (it->second.lru != lru_.begin()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
    }
    const int offset = row - page * kPageSize;
    return offset < int(it->second.rows.size()) ? &it->second.rows[std::size_t(offset)] : nullptr;
}

QVariant GridModel::value(int row, int col) const {
    if (col < 0 || col >= grid_->Columns().Count()) return {};
    const int field = grid_->Columns().Item(col).fieldIndex();
    if (isNewRow(row)) return pending_.value(field);
    if (array_) {
        const int r = array_->LowerBound(1) + row, c = array_->LowerBound(2) + field;
        return array_->Contains(r, c) ? array_->Get(r, c) : QVariant();
    }
    const QVariantList* values = cachedRow(row);
    return values && field >= 0 && field < values->size() ? values->at(field) : QVariant();
}

int GridModel::fieldType(int col) const {
    if (!source_ || col < 0 || col >= grid_->Columns().Count()) return -1;
    const int field = grid_->Columns().Item(col).fieldIndex();
    return field >= 0 && field < source_->columnCount() ? source_->columnType(field) : -1;
}

QString GridModel::displayText(int col, const QVariant& v) const { return gridValueText(v, fieldType(col)); }

QString GridModel::text(int row, int col) const { return displayText(col, value(row, col)); }

bool GridModel::editable(int col) const {
    if (!grid_->allowUpdate_ || col < 0 || col >= grid_->Columns().Count()) return false;
    const Column& column = grid_->Columns().Item(col);
    if (column.Locked()) return false;
    if (array_) return true;
    if (!source_) return false;
    const int field = column.fieldIndex();
    return field >= 0 && field < source_->columnCount() && source_->columnUpdatable(field);
}

QVariant GridModel::bookmark(int row) const {
    if (row < 0 || row >= rows_) return {};
    if (array_) return array_->LowerBound(1) + row;
    return source_ ? source_->bookmark(row) : QVariant();
}

int GridModel::rowOf(const QVariant& bookmark) const {
    if (!bookmark.isValid()) return -1;
    if (array_) {
        bool ok = false;
        const int r = bookmark.toInt(&ok) - array_->LowerBound(1);
        return ok && r >= 0 && r < rows_ ? r : -1;
    }
    const int r = source_ ? source_->rowOfBookmark(bookmark) : -1;
    return r >= 0 && r < rows_ ? r : -1;
}

std::vector<QVariantList> GridModel::fieldRows(int first, int count) const {
    std::vector<QVariantList> out;
    const int last = std::min(rows_, first + count);
    if (array_) {
        for (int r = first; r < last; ++r) {
            QVariantList values;
            const int ar = array_->LowerBound(1) + r;
            for (int c = array_->LowerBound(2); c <= array_->UpperBound(2); ++c)
                values.append(array_->Contains(ar, c) ? array_->Get(ar, c) : QVariant());
            out.push_back(values);
        }
    } else if (source_ && first < last) {
        out = source_->fetchRows(first, last - first);
    }
    return out;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= grid_->Columns().Count()) return {};
    const int row = index.row(), col = index.column();
    const Column& column = grid_->Columns().Item(col);
    switch (role) {
        case Qt::DisplayRole:
            return column.CheckBox() ? QVariant() : QVariant(text(row, col));
        case Qt::EditRole:
            return column.CheckBox() ? QVariant(gridTruthy(value(row, col))) : QVariant(text(row, col));
        case Qt::CheckStateRole:
            if (!column.CheckBox()) return {};
            return gridTruthy(value(row, col)) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(column.Alignment() | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole: {
            if (grid_->rowSelected(row) || grid_->colSelected(col))
                return QApplication::palette().brush(role == Qt::BackgroundRole ? QPalette::Highlight
                                                                                : QPalette::HighlightedText);
            if (!grid_->fetchRowStyle_ || isNewRow(row)) return {};
            const RowStyle style = grid_->rowStyle(row);
            const QColor& c = role == Qt::BackgroundRole ? style.BackColor : style.ForeColor;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default: return {};
    }
}

bool GridModel::write(int row, int col, const QVariant& v) {
    const int field = grid_->Columns().Item(col).fieldIndex();
    if (isNewRow(row)) {
        if (v.isValid()) pending_[field] = v;
        else pending_.remove(field);
        emit dataChanged(index(row, col), index(row, col));
        return true;
    }
    if (array_) {
        const int r = array_->LowerBound(1) + row, c = array_->LowerBound(2) + field;
        if (!array_->Contains(r, c)) return false;
        array_->Set(r, c, v);
        emit dataChanged(index(row, col), index(row, col));
        return true;
    }
    if (!source_) return false;
    try {
        source_->setValue(row, field, v);  // the source's rowsChanged redraws the row
        return true;
    } catch (const std::exception& e) {
        grid_->showError(e);
        return false;
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (!index.isValid() || !editable(index.column()) || index.row() >= rowCount()) return false;
    const int row = index.row(), col = index.column();
    const Column& column = grid_->Columns().Item(col);
    if (column.CheckBox()) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole) return false;
        const bool b = role == Qt::CheckStateRole ? v.toInt() == Qt::Checked : gridTruthy(v);
        if (gridTruthy(value(row, col)) == b && value(row, col).isValid()) return true;
        return write(row, col, b);
    }
    if (role != Qt::EditRole) return false;
    const QString typed = v.toString();
    if (typed == text(row, col)) return true;  // unchanged: nothing to write
    if (array_) return write(row, col, typedLike(value(row, col), typed));
    return write(row, col, typed.isEmpty() ? QVariant() : QVariant(typed));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable(index.column()))
        f |= grid_->Columns().Item(index.column()).CheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < grid_->Columns().Count())
            return grid_->Columns().Item(section).Caption();
        return {};
    }
    if (role == Qt::DisplayRole) {
        const QTableView* v = grid_->view();
        const bool current = v && v->currentIndex().isValid() && v->currentIndex().row() == section;
        if (current) return isNewRow(section) && newRowPending() ? QStringLiteral("✎") : QStringLiteral("▶");
        return isNewRow(section) ? QStringLiteral("*") : QString();
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void GridModel::rowHeaderChanged(int row) {
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

bool GridModel::commitNewRow() {
    if (!source_ || pending_.isEmpty()) return false;
    try {
        const QMap<int, QVariant> values = pending_;
        pending_.clear();
        try {
            source_->addRow(values);
        } catch (...) {
            pending_ = values;
            throw;
        }
        return true;
    } catch (const std::exception& e) {
        grid_->showError(e);
        return false;
    }
}

void GridModel::discardNewRow() {
    if (pending_.isEmpty()) return;
    pending_.clear();
    if (hasNewRow()) emit dataChanged(index(rows_, 0), index(rows_, std::max(0, columnCount() - 1)));
    rowHeaderChanged(rows_);
}

void GridModel::dropPagesFrom(int row) {
    const int first = row / kPageSize;
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first >= first) {
            lru_.erase(it->second.lru);
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
}

void GridModel::onRowsChanged(int first, int last) {
    for (int p = first / kPageSize; p <= last / kPageSize; ++p) {
        auto it = pages_.find(p);
        if (it != pages_.end()) {
            lru_.erase(it->second.lru);
            pages_.erase(it);
        }
    }
    if (columnCount() > 0 && first >= 0 && last < rows_)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void GridModel::onRowInserted(int row) {
    row = std::clamp(row, 0, rows_);
    dropPagesFrom(row);
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void GridModel::onRowRemoved(int row) {
    if (row < 0 || row >= rows_) return;
    const int current = grid_->Row(), col = grid_->Col();
    dropPagesFrom(row);
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
    // The current record gone, the record now in its place becomes current (the last one when it
    // was the last).
    if (current == row && rowCount() > 0) grid_->setCurrent(std::min(row, rowCount() - 1), col);
}

}  // namespace orv
