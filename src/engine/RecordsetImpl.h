#pragma once
// The engine object behind a Recordset handle.
//
// A set is a keyset: the keys of its rows in result order, read once when it opens, and a small
// cache of rows read by key in pages of 64 ("... WHERE key IN (?1, ..., ?64)"). A set read from one
// table uses the table's row ids as keys and is updatable; any other set (joins, grouping,
// DISTINCT, UNION) has its result copied once into a table of the connection's temporary schema,
// whose row ids are its keys, and is read-only. Positions are indexes into the keyset, never
// OFFSETs; the cache holds at most kCachedPages pages, whatever the set's size.

#include "engine/DaoImpl.h"
#include "engine/jet/Translator.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

namespace engine::detail {

// A read-only set's result in the connection's temporary schema; dropped with its last set.
struct TempResult {
    std::weak_ptr<DatabaseImpl> db;
    QString name;                 // the temporary table
    std::vector<QString> columns;  // its column names: the output names, made unique
    ~TempResult();
};

struct RecordsetImpl : std::enable_shared_from_this<RecordsetImpl> {
    static constexpr int kPageSize = 64;
    static constexpr int kCachedPages = 32;

    std::weak_ptr<DatabaseImpl> db;
    bool open = true;
    int type = dbOpenDynaset;
    QString name;     // the text the set was opened on
    QString baseSql;  // the SELECT that Filter and Sort apply to
    QString appliedFilter, appliedSort;  // what this set was opened with on top of baseSql
    QString filter, sort;                // the properties, for the sets opened from this one

    jet::Translation translation;
    std::vector<std::shared_ptr<FieldImpl>> fields;
    std::shared_ptr<TempResult> temp;
    QString rowsPrefix;  // "SELECT key, <columns> FROM ... WHERE key IN ("

    // Writing: the table's place in the connection and its definition; per output column, the
    // table's field it shows (or none).
    bool updatable = false;
    bool readOnlyFile = false;  // a set that would be updatable on a database opened read-only
    QString targetTable;  // "schema"."table"
    QString targetRowid;
    TableData targetDef;
    std::vector<int> targetField;

    // The keyset and the current record: pos -1 before the first record, keys.size() after the
    // last; onDeleted while the current record is one this set has just deleted (pos then names
    // the record after it).
    std::vector<qint64> keys;
    bool keysSorted = true;
    qint64 pos = -1;
    bool onDeleted = false;

    // Editing (AddNew / Edit): values as the fields show them, their stored form, what was set.
    int editMode = dbEditNone;
    std::vector<QVariant> editValues, editStored;
    std::vector<bool> editChanged;

    bool noMatch = false;

    // Rows by page.
    struct Row {
        bool deleted = true;
        QVariantList values;
    };
    struct Page {
        std::vector<Row> rows;
        quint64 used = 0;
    };
    QHash<qint64, Page> cache;
    quint64 useClock = 0;
    qint64 cacheWrites = -1;  // DatabaseImpl::writes when the cache was filled
    qint64 cacheVersion = -1; // the file's data version then
    std::optional<Statement> rowsStatement, rangeStatement, versionStatement;

    ~RecordsetImpl();

    // Opens a set on a SELECT (or the name of a table or saved query) with an optional filter and
    // sort on top.
    static std::shared_ptr<RecordsetImpl> openSet(const std::shared_ptr<DatabaseImpl>& db, const QString& name, const QString& baseSql,
                                                  const QString& filter, const QString& sort, int type);
    // Releases the statements and the temporary result: the set is closed.
    void release();

    DatabaseImpl& database() const;  // 3420 once the set or its database is closed
    qint64 size() const { return qint64(keys.size()); }
    bool hasCurrent() const { return !onDeleted && pos >= 0 && pos < size(); }
    void requireCurrent() const;

    // Moves; a pending edit is dropped.
    void moveTo(qint64 position);
    void moveBy(qint64 rows);
    void moveNext();
    void movePrevious();

    const Row& row(qint64 position);
    QVariant value(int column);
    void setValue(int column, const QVariant& value);
    qint64 positionOf(qint64 key) const;

    void find(const QString& criteria, bool forward, qint64 from);

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void remove();

    std::shared_ptr<RecordsetImpl> clone();
    void refreshCacheState();
    void clearCache() { cache.clear(); }

private:
    void load(const jet::Translation& t, DatabaseImpl& d);
    void materialise(DatabaseImpl& d);
    void makeFields();
    void loadPage(qint64 page);
    void endEdit();
    void requireUpdatable() const;
};

}  // namespace engine::detail
