#include "platform/GridSource.h"

#include "engine/Errors.h"

#include <algorithm>

namespace orv {

namespace {
const QString kSourceRecordset = QStringLiteral("DAO.Recordset");

[[noreturn]] void lectureSeule() { engine::raise(engine::Err::ReadOnly, {}, kSourceRecordset); }
}  // namespace

void GridSource::setValue(int row, int column, const QVariant& value) {
    try {
        writeValue(row, column, value);
    } catch (...) {
        // A refused write (another user changed or deleted the record) shows the row as it is now.
        emit rowsChanged(row, row);
        throw;
    }
    emit rowsChanged(row, row);
}

int GridSource::addRow(const QMap<int, QVariant>& values) {
    const int row = insertRow(values);
    emit rowInserted(row);
    return row;
}

void GridSource::deleteRow(int row) {
    removeRow(row);
    emit rowRemoved(row);
}

int GridSource::deleteRows(const QList<QVariant>& bookmarks) {
    int deleted = 0;
    for (const QVariant& bookmark : bookmarks) {
        const int row = rowOfBookmark(bookmark);
        if (row < 0) continue;
        deleteRow(row);
        ++deleted;
    }
    return deleted;
}

void GridSource::refresh() {
    requery();
    emit sourceReset();
}

void GridSource::writeValue(int, int, const QVariant&) { lectureSeule(); }
int GridSource::insertRow(const QMap<int, QVariant>&) { lectureSeule(); }
void GridSource::removeRow(int) { lectureSeule(); }

// ---------------------------------------------------------------------------------------------

MemoryGridSource::MemoryGridSource(std::vector<ColumnInfo> columns, std::vector<QVariantList> rows, QObject* parent)
    : GridSource(parent), columns_(std::move(columns)) {
    setRows(std::move(rows));
}

void MemoryGridSource::setRows(std::vector<QVariantList> rows) {
    rows_ = std::move(rows);
    ids_.clear();
    for (auto& r : rows_) {
        while (r.size() < int(columns_.size())) r.append(QVariant());
        ids_.push_back(nextId_++);
    }
    notifyReset();
}

QString MemoryGridSource::columnName(int column) const { return columns_.at(std::size_t(column)).name; }
int MemoryGridSource::columnType(int column) const { return columns_.at(std::size_t(column)).type; }
bool MemoryGridSource::columnUpdatable(int column) const { return columns_.at(std::size_t(column)).updatable; }

QVariant MemoryGridSource::value(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return rows_[std::size_t(row)].at(column);
}

std::vector<QVariantList> MemoryGridSource::fetchRows(int first, int count) {
    std::vector<QVariantList> out;
    if (first < 0 || count <= 0 || first >= rowCount()) return out;
    const int last = std::min(rowCount(), first + count);
    out.reserve(std::size_t(last - first));
    for (int r = first; r < last; ++r) out.push_back(rows_[std::size_t(r)]);
    rowsFetched_ += last - first;
    ++fetchCalls_;
    largestFetch_ = std::max(largestFetch_, last - first);
    return out;
}

QVariant MemoryGridSource::bookmark(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return QVariant::fromValue(ids_[std::size_t(row)]);
}

int MemoryGridSource::rowOfBookmark(const QVariant& bookmark) const {
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    if (!ok) return -1;
    // Ids grow with the rows' order of creation and rows are only appended, so the list is sorted.
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return (it != ids_.end() && *it == id) ? int(it - ids_.begin()) : -1;
}

void MemoryGridSource::writeValue(int row, int column, const QVariant& value) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        engine::raise(engine::Err::NoCurrentRecord, {}, kSourceRecordset);
    if (!columns_[std::size_t(column)].updatable)
        engine::raise(engine::Err::FieldNotUpdatable, {columns_[std::size_t(column)].name}, QStringLiteral("DAO.Field"));
    if (check) check(Change::Write, row, column, value);
    rows_[std::size_t(row)][column] = value;
}

int MemoryGridSource::insertRow(const QMap<int, QVariant>& values) {
    QVariantList r;
    for (int c = 0; c < columnCount(); ++c) r.append(QVariant());
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() < 0 || it.key() >= columnCount()) continue;
        if (check) check(Change::Add, -1, it.key(), it.value());
        r[it.key()] = it.value();
    }
    rows_.push_back(r);
    ids_.push_back(nextId_++);
    return rowCount() - 1;
}

void MemoryGridSource::removeRow(int row) {
    if (row < 0 || row >= rowCount()) engine::raise(engine::Err::NoCurrentRecord, {}, kSourceRecordset);
    if (check) check(Change::Delete, row, -1, {});
    rows_.erase(rows_.begin() + row);
    ids_.erase(ids_.begin() + row);
}

// ---------------------------------------------------------------------------------------------

GeneratedGridSource::GeneratedGridSource(std::vector<MemoryGridSource::ColumnInfo> columns, int rows,
                                         std::function<QVariantList(int)> generate, QObject* parent)
    : GridSource(parent), columns_(std::move(columns)), rows_(std::max(0, rows)), generate_(std::move(generate)) {}

QVariant GeneratedGridSource::value(int row, int column) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount()) return {};
    const int first = row - row % 64;
    if (pages_[0].first != first) {
        if (pages_[1].first == first) {
            std::swap(pages_[0], pages_[1]);
        } else {
            pages_[1] = std::move(pages_[0]);
            pages_[0] = {first, fetchRows(first, 64)};
        }
    }
    const auto& r = pages_[0].rows[std::size_t(row - first)];
    return column < r.size() ? r.at(column) : QVariant();
}

std::vector<QVariantList> GeneratedGridSource::fetchRows(int first, int count) {
    std::vector<QVariantList> out;
    const int last = std::min(rows_, first + std::max(0, count));
    for (int r = std::max(0, first); r < last; ++r) out.push_back(generate_(r));
    rowsFetched_ += qint64(out.size());
    largestFetch_ = std::max(largestFetch_, int(out.size()));
    return out;
}

QVariant GeneratedGridSource::bookmark(int row) const {
    return row >= 0 && row < rows_ ? QVariant(qint64(row) + 1) : QVariant();
}

int GeneratedGridSource::rowOfBookmark(const QVariant& bookmark) const {
    bool ok = false;
    const qint64 r = bookmark.toLongLong(&ok) - 1;
    return ok && r >= 0 && r < rows_ ? int(r) : -1;
}

}  // namespace orv
