#pragma once
// The rows a grid in bound mode shows: an abstract source of records, read lazily.
//
// A data control (DataControl.h) holds one source; the grids bound to that data control read it.
// The engine's record sets come in through an adapter that implements this interface; tests and
// windows without a database use MemoryGridSource below.
//
// Contract for an implementation (a keyset record set implements it cheaply):
//   - rowCount() is the number of rows now (a keyset's size); it is asked once per reset, never
//     by walking the rows.
//   - value(row, column) is the value of one cell, Null as an invalid QVariant, read where the
//     source keeps its rows (a record set's one cache of pages, a memory source's rows): the grid
//     keeps no copy. It asks only for the cells it draws, a window of rows over the set, never for
//     every row. sync() runs before each drawing: a source whose rows may have changed behind it
//     (another program wrote to the file) looks there.
//   - fetchRows(first, count) returns the values of rows first .. first + count - 1 (fewer at the
//     end), one QVariantList of columnCount() values per row: what printing reads, a page at a
//     time.
//   - bookmark(row) identifies a row for as long as the row exists (a key of the keyset, for
//     instance); rowOfBookmark() finds it again (-1 when gone). Both must be cheap.
//   - value and fetchRows never throw. Rows they cannot read come back empty (or short of the
//     end), and the engine's error goes out through readFailed(), which the grid shows in the
//     program's error box once the paint that asked is over. A source reports a failure once,
//     not at every value or page.
//   - writeValue / insertRow / removeRow change the data; a refusal raises engine::EngineError
//     (number, French description, source), which the grid shows in the program's error box.
//   - When the rows change behind the grid's back (requery, change of filter or sort on the same
//     object), the implementation calls notifyReset().
// Rows and columns are numbered from 0.

#include "engine/EngineError.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace orv {

class GridSource : public QObject {
    Q_OBJECT
public:
    explicit GridSource(QObject* parent = nullptr) : QObject(parent) {}
    ~GridSource() override = default;

    // ---- shape
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The field name (the grid column's DataField and default Caption).
    virtual QString columnName(int column) const = 0;
    // The engine's field type number (1 Boolean, 4 Long, 8 Date, 10 Text ...).
    virtual int columnType(int column) const = 0;
    // False for a column that cannot be written (counter, calculated expression).
    virtual bool columnUpdatable(int column) const { return true; }

    // ---- values, read lazily
    virtual QVariant value(int row, int column) = 0;
    virtual void sync() {}
    virtual std::vector<QVariantList> fetchRows(int first, int count) = 0;
    virtual QVariant bookmark(int row) const = 0;
    virtual int rowOfBookmark(const QVariant& bookmark) const = 0;

    // ---- what the source allows at all (the grid's AllowUpdate/AllowAddNew/AllowDelete come on top)
    virtual bool canUpdate() const { return true; }
    virtual bool canAddNew() const { return true; }
    virtual bool canDelete() const { return true; }

    // The current row of the data control moved (-1: none). A record-set adapter positions its
    // record set there, so that code working on "the current record" finds it.
    virtual void setCurrentRow(int row) {}

    // ---- changes. Each raises engine::EngineError when refused and leaves the data as it was;
    // on success it tells the bound grids (signals below).
    // Writes one value of an existing row.
    void setValue(int row, int column, const QVariant& value);
    // Adds a record with the given values (by column; the others take their defaults); returns the
    // row where it now stands (the last row for a keyset).
    int addRow(const QMap<int, QVariant>& values);
    // Deletes a row; the rows after it move up by one.
    void deleteRow(int row);
    // Deletes the rows of these bookmarks (those no longer there are passed over) and returns how
    // many went. A source over a database deletes them all together, or none when one is refused;
    // this one deletes them one after the other and stops at the first refusal.
    virtual int deleteRows(const QList<QVariant>& bookmarks);
    // Re-reads everything (the grids reset and ask again).
    void refresh();

signals:
    void rowsChanged(int first, int last);
    void rowInserted(int row);
    void rowRemoved(int row);
    void sourceReset();
    // Rows could not be read: the engine's error.
    void readFailed(const engine::EngineError& error);

protected:
    virtual void writeValue(int row, int column, const QVariant& value);
    virtual int insertRow(const QMap<int, QVariant>& values);
    virtual void removeRow(int row);
    // Called by refresh() before the grids are told; a record set re-runs its query here.
    virtual void requery() {}
    void notifyReset() { emit sourceReset(); }
};

// A source held in memory: columns given once, rows as lists of values. Bookmarks are row
// identities that stay valid across deletions. Counters tell how many rows were fetched (tests
// check that a grid reads lazily), and `check` lets a test or a caller refuse a change.
class MemoryGridSource : public GridSource {
    Q_OBJECT
public:
    struct ColumnInfo {
        QString name;
        int type = 10;  // Text
        bool updatable = true;
    };
    enum class Change { Write, Add, Delete };

    explicit MemoryGridSource(std::vector<ColumnInfo> columns, std::vector<QVariantList> rows = {},
                              QObject* parent = nullptr);

    int rowCount() const override { return int(rows_.size()); }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override;
    int columnType(int column) const override;
    bool columnUpdatable(int column) const override;
    QVariant value(int row, int column) override;
    std::vector<QVariantList> fetchRows(int first, int count) override;
    QVariant bookmark(int row) const override;
    int rowOfBookmark(const QVariant& bookmark) const override;
    void setCurrentRow(int row) override { current_ = row; }

    // The row as stored (no fetch counted).
    const QVariantList& row(int r) const { return rows_.at(std::size_t(r)); }
    int currentRow() const { return current_; }
    // Replaces every row (the grids reset).
    void setRows(std::vector<QVariantList> rows);

    // Runs before each change; raise engine::EngineError to refuse it. row is -1 for an addition.
    std::function<void(Change change, int row, int column, const QVariant& value)> check;

    // Rows read by fetchRows (printing).
    qint64 rowsFetched() const { return rowsFetched_; }
    int fetchCalls() const { return fetchCalls_; }
    int largestFetch() const { return largestFetch_; }
    void resetCounters() { rowsFetched_ = 0; fetchCalls_ = 0; largestFetch_ = 0; }

protected:
    void writeValue(int row, int column, const QVariant& value) override;
    int insertRow(const QMap<int, QVariant>& values) override;
    void removeRow(int row) override;

private:
    std::vector<ColumnInfo> columns_;
    std::vector<QVariantList> rows_;
    std::vector<qint64> ids_;
    qint64 nextId_ = 1;
    int current_ = -1;
    qint64 rowsFetched_ = 0;
    int fetchCalls_ = 0;
    int largestFetch_ = 0;
};

// A read-only source whose rows are computed from their number, for large test and benchmark
// tables that are never held in memory: it computes them a page of 64 rows at a time, and keeps
// the last two pages it computed. Bookmarks are the row numbers from 1.
class GeneratedGridSource : public GridSource {
    Q_OBJECT
public:
    GeneratedGridSource(std::vector<MemoryGridSource::ColumnInfo> columns, int rows,
                        std::function<QVariantList(int row)> generate, QObject* parent = nullptr);

    int rowCount() const override { return rows_; }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.at(std::size_t(column)).name; }
    int columnType(int column) const override { return columns_.at(std::size_t(column)).type; }
    bool canUpdate() const override { return false; }
    bool canAddNew() const override { return false; }
    bool canDelete() const override { return false; }
    QVariant value(int row, int column) override;
    std::vector<QVariantList> fetchRows(int first, int count) override;
    QVariant bookmark(int row) const override;
    int rowOfBookmark(const QVariant& bookmark) const override;

    // Rows computed, and the most in one go.
    qint64 rowsFetched() const { return rowsFetched_; }
    int largestFetch() const { return largestFetch_; }
    void resetCounters() { rowsFetched_ = 0; largestFetch_ = 0; }

private:
    std::vector<MemoryGridSource::ColumnInfo> columns_;
    int rows_;
    std::function<QVariantList(int)> generate_;
    struct Page {
        int first = -1;
        std::vector<QVariantList> rows;
    };
    Page pages_[2];  // the last two pages computed, the newest first
    qint64 rowsFetched_ = 0;
    int largestFetch_ = 0;
};

}  // namespace orv
