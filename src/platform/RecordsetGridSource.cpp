#include "platform/RecordsetGridSource.h"

#include "engine/Errors.h"

#include <limits>

namespace orv {

RecordsetGridSource::RecordsetGridSource(engine::Recordset recordset, QObject* parent)
    : GridSource(parent), rs_(std::move(recordset)) {
    try {
        const engine::Collection<engine::Field> fields = rs_.Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            const engine::Field f = fields.Item(i);
            fields_.push_back({f.Name(), f.Type(), (f.Attributes() & engine::dbUpdatableField) != 0});
        }
    } catch (const engine::EngineError&) {
        fields_.clear();  // a closed set: no columns
    }
}

bool RecordsetGridSource::updatable() const {
    try {
        return rs_.Updatable();
    } catch (const engine::EngineError&) {
        return false;
    }
}

int RecordsetGridSource::rowCount() const {
    try {
        const qint64 n = rs_.RecordCount();
        return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
    } catch (const engine::EngineError&) {
        return 0;
    }
}

int RecordsetGridSource::columnCount() const { return int(fields_.size()); }

QString RecordsetGridSource::columnName(int column) const {
    return column >= 0 && column < columnCount() ? fields_[std::size_t(column)].name : QString();
}

int RecordsetGridSource::columnType(int column) const {
    return column >= 0 && column < columnCount() ? fields_[std::size_t(column)].type : int(engine::dbText);
}

bool RecordsetGridSource::columnUpdatable(int column) const {
    return column >= 0 && column < columnCount() && fields_[std::size_t(column)].updatable;
}

QVariant RecordsetGridSource::value(int row, int column) {
    try {
        return rs_.ValueAt(row, column);
    } catch (const engine::EngineError& e) {
        reportReadFailure(e);
        return {};
    }
}

void RecordsetGridSource::reportReadFailure(const engine::EngineError& error) {
    if (readFailureReported_) return;
    readFailureReported_ = true;
    emit readFailed(error);
}

void RecordsetGridSource::sync() {
    try {
        rs_.Resync();
    } catch (const engine::EngineError&) {
        // A closed set shows nothing.
    }
}

std::vector<QVariantList> RecordsetGridSource::fetchRows(int first, int count) {
    try {
        return rs_.ReadRows(first, count);
    } catch (const engine::EngineError& e) {
        reportReadFailure(e);
        return {};
    }
}

QVariant RecordsetGridSource::bookmark(int row) const {
    try {
        return rs_.BookmarkAt(row);
    } catch (const engine::EngineError&) {
        return {};
    }
}

int RecordsetGridSource::rowOfBookmark(const QVariant& bookmark) const {
    try {
        const qint64 p = rs_.PositionOf(bookmark);
        return p >= 0 && p <= std::numeric_limits<int>::max() ? int(p) : -1;
    } catch (const engine::EngineError&) {
        return -1;
    }
}

void RecordsetGridSource::setCurrentRow(int row) {
    try {
        if (row >= 0 && row < rs_.RecordCount()) rs_.setAbsolutePosition(row);
    } catch (const engine::EngineError&) {
        // A closed set has no current record to keep.
    }
}

void RecordsetGridSource::goTo(int row) {
    if (row < 0 || row >= rs_.RecordCount())
        throw engine::makeError(engine::Err::NoCurrentRecord, {}, QStringLiteral("DAO.Recordset"));
    rs_.setAbsolutePosition(row);
}

void RecordsetGridSource::writeValue(int row, int column, const QVariant& value) {
    goTo(row);
    rs_.Edit();
    try {
        rs_.Fields().Item(column).setValue(value);
        rs_.Update();
    } catch (...) {
        if (rs_.EditMode() != engine::dbEditNone) rs_.CancelUpdate();
        throw;
    }
}

int RecordsetGridSource::insertRow(const QMap<int, QVariant>& values) {
    rs_.AddNew();
    try {
        const engine::Collection<engine::Field> fields = rs_.Fields();
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key() >= 0 && it.key() < columnCount()) fields.Item(it.key()).setValue(it.value());
        rs_.Update();
    } catch (...) {
        if (rs_.EditMode() != engine::dbEditNone) rs_.CancelUpdate();
        throw;
    }
    // A keyset takes a new record at its end.
    return rowCount() - 1;
}

int RecordsetGridSource::deleteRows(const QList<QVariant>& bookmarks) {
    const std::vector<qint64> rows = rs_.DeleteBookmarks(bookmarks);
    // From the last: each row told is where the grid still has it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) emit rowRemoved(int(*it));
    return int(rows.size());
}

void RecordsetGridSource::removeRow(int row) {
    goTo(row);
    rs_.Delete();
}

}  // namespace orv
