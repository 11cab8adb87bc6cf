#include "platform/GridModel.h"

#include "engine/Dao.h"
#include "engine/Errors.h"
#include "platform/GridError.h"
#include "platform/GridSource.h"
#include "platform/NombresRegionaux.h"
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
            if (const auto d = LireNombre(text)) return *d;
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
        case QMetaType::Float: return TexteNombre(v.toDouble(), fieldType == engine::dbSingle);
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
    top_ = 0;
    pending_.clear();
    endResetModel();
}

void GridModel::redraw() {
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
    return std::clamp(records() - top_, 0, window_);
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->Columns().Count(); }

// --- the window ----------------------------------------------------------------------------------

int GridModel::maxTop() const { return std::max(0, records() - fullRows_); }

int GridModel::modelRow(int record) const {
    const int r = record - top_;
    return record >= 0 && r >= 0 && r < rowCount() ? r : -1;
}

void GridModel::setWindow(int top, int rows, int fullRows) {
    rows = std::max(1, rows);
    fullRows = std::clamp(fullRows, 1, rows);
    const int before = rowCount();
    const int newTop = std::clamp(top, 0, std::max(0, records() - fullRows));
    const int after = std::clamp(records() - newTop, 0, rows);
    const bool moved = newTop != top_;
    auto apply = [&] {
        top_ = newTop;
        window_ = rows;
        fullRows_ = fullRows;
    };
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        apply();
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        apply();
        endInsertRows();
    } else {
        apply();
    }
    if (moved && after > 0) {
        if (columnCount() > 0) emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, after - 1);
    }
}

void GridModel::recordsChanged(int rows) {
    const int before = rowCount();
    const int oldRows = rows_;
    rows_ = rows;
    const int newTop = std::clamp(top_, 0, maxTop());
    const int after = std::clamp(records() - newTop, 0, window_);
    // The rows' count in the view follows in two steps, the number of records already changed.
    rows_ = oldRows;
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_ = rows;
        top_ = newTop;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_ = rows;
        top_ = newTop;
        endInsertRows();
    } else {
        rows_ = rows;
        top_ = newTop;
    }
    // The records after a change move up or down: every row shown is read again.
    redraw();
    if (after > 0) emit headerDataChanged(Qt::Vertical, 0, after - 1);
}

// --- values --------------------------------------------------------------------------------------

QVariant GridModel::value(int record, int col) const {
    if (col < 0 || col >= grid_->Columns().Count()) return {};
    const int field = grid_->Columns().Item(col).fieldIndex();
    if (isNewRow(record)) return pending_.value(field);
    if (record < 0 || record >= rows_) return {};
    if (array_) {
        const int r = array_->LowerBound(1) + record, c = array_->LowerBound(2) + field;
        return array_->Contains(r, c) ? array_->Get(r, c) : QVariant();
    }
    return source_ && field >= 0 && field < source_->columnCount() ? source_->value(record, field) : QVariant();
}

int GridModel::fieldType(int col) const {
    if (!source_ || col < 0 || col >= grid_->Columns().Count()) return -1;
    const int field = grid_->Columns().Item(col).fieldIndex();
    return field >= 0 && field < source_->columnCount() ? source_->columnType(field) : -1;
}

QString GridModel::displayText(int col, const QVariant& v) const { return gridValueText(v, fieldType(col)); }

QString GridModel::text(int record, int col) const { return displayText(col, value(record, col)); }

bool GridModel::editable(int col) const {
    if (!grid_->allowUpdate_ || col < 0 || col >= grid_->Columns().Count()) return false;
    const Column& column = grid_->Columns().Item(col);
    if (column.Locked()) return false;
    if (array_) return true;
    if (!source_) return false;
    const int field = column.fieldIndex();
    return field >= 0 && field < source_->columnCount() && source_->columnUpdatable(field);
}

QVariant GridModel::bookmark(int record) const {
    if (record < 0 || record >= rows_) return {};
    if (array_) return array_->LowerBound(1) + record;
    return source_ ? source_->bookmark(record) : QVariant();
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
    const int record = recordAt(index.row()), col = index.column();
    const Column& column = grid_->Columns().Item(col);
    switch (role) {
        case Qt::DisplayRole:
            return column.CheckBox() ? QVariant() : QVariant(text(record, col));
        case Qt::EditRole:
            return column.CheckBox() ? QVariant(gridTruthy(value(record, col))) : QVariant(text(record, col));
        case Qt::CheckStateRole:
            if (!column.CheckBox()) return {};
            return gridTruthy(value(record, col)) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(column.Alignment() | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole: {
            if (grid_->rowSelected(record) || grid_->colSelected(col))
                return QApplication::palette().brush(role == Qt::BackgroundRole ? QPalette::Highlight
                                                                                : QPalette::HighlightedText);
            if (!grid_->fetchRowStyle_ || isNewRow(record)) return {};
            const RowStyle style = grid_->rowStyle(record);
            const QColor& c = role == Qt::BackgroundRole ? style.BackColor : style.ForeColor;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default: return {};
    }
}

bool GridModel::write(int record, int col, const QVariant& v) {
    const int field = grid_->Columns().Item(col).fieldIndex();
    const int row = modelRow(record);
    if (isNewRow(record)) {
        if (v.isValid()) pending_[field] = v;
        else pending_.remove(field);
        if (row >= 0) emit dataChanged(index(row, col), index(row, col));
        return true;
    }
    if (array_) {
        const int r = array_->LowerBound(1) + record, c = array_->LowerBound(2) + field;
        if (!array_->Contains(r, c)) return false;
        array_->Set(r, c, v);
        if (row >= 0) emit dataChanged(index(row, col), index(row, col));
        return true;
    }
    if (!source_) return false;
    try {
        source_->setValue(record, field, v);  // the source's rowsChanged redraws the row
        return true;
    } catch (const std::exception& e) {
        grid_->showError(e);
        return false;
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (!index.isValid() || !editable(index.column()) || index.row() >= rowCount()) return false;
    const int record = recordAt(index.row()), col = index.column();
    const Column& column = grid_->Columns().Item(col);
    if (column.CheckBox()) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole) return false;
        const bool b = role == Qt::CheckStateRole ? v.toInt() == Qt::Checked : gridTruthy(v);
        if (gridTruthy(value(record, col)) == b && value(record, col).isValid()) return true;
        return write(record, col, b);
    }
    if (role != Qt::EditRole) return false;
    const QString typed = v.toString();
    if (typed == text(record, col)) return true;  // unchanged: nothing to write
    if (array_) return write(record, col, typedLike(value(record, col), typed));
    if (typed.isEmpty()) return write(record, col, QVariant());
    if (engine::storage::isNumeric(fieldType(col))) {
        // A number is typed as the regional settings write it (1250,5 for a French user) and
        // handed to the engine in its own form; a text the settings cannot read is refused.
        const std::optional<QString> nombre = NombreMoteur(typed);
        if (!nombre) {
            grid_->showError(engine::makeError(engine::Err::TypeMismatchField, {grid_->Columns().Item(col).DataField()},
                                               QStringLiteral("DAO.Recordset")));
            return false;
        }
        return write(record, col, nombre->trimmed());
    }
    return write(record, col, typed);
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
        const int record = recordAt(section);
        if (record == grid_->Row()) return isNewRow(record) && newRowPending() ? QStringLiteral("✎") : QStringLiteral("▶");
        return isNewRow(record) ? QStringLiteral("*") : QString();
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void GridModel::rowHeaderChanged(int record) {
    const int row = modelRow(record);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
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
    const int row = modelRow(rows_);
    if (hasNewRow() && row >= 0) emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    rowHeaderChanged(rows_);
}

void GridModel::onRowsChanged(int first, int last) {
    const int from = std::max(first - top_, 0), to = std::min(last - top_, rowCount() - 1);
    if (columnCount() > 0 && from <= to) emit dataChanged(index(from, 0), index(to, columnCount() - 1));
}

void GridModel::onRowInserted(int row) {
    grid_->recordsChanging();
    recordsChanged(rows_ + 1);
    grid_->recordInserted(std::clamp(row, 0, rows_ - 1));
}

void GridModel::onRowRemoved(int row) {
    if (row < 0 || row >= rows_) return;
    grid_->recordsChanging();
    recordsChanged(rows_ - 1);
    grid_->recordRemoved(row);
}

}  // namespace orv
