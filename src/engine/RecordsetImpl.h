#pragma once
// The engine object behind a Recordset handle.
//
// A set is a keyset: the keys of its rows in result order, read once when it opens, and a small
// cache of rows read by key in pages of 64 ("... WHERE key IN (?1, ..., ?64)", or one range of
// keys "BETWEEN ?1 AND ?2" when they follow one another closely). A set read from one table uses
// the table's row ids as keys and is updatable; any other set (joins, grouping, DISTINCT, UNION)
// has its result copied once into a table of the connection's temporary schema, whose row ids are
// its keys, and is read-only. Positions are indexes into the keyset, never OFFSETs; the cache
// holds at most kCachedPages pages, whatever the set's size. A set read forward page after page
// (a loop to the end, a grid scrolled down) reads up to kReadAhead pages at once. The cache is
// dropped after a write through the connection, and when a load of pages (or a reading for a
// grid) finds that another connection has written to the file.
//
// A set of a whole table (no condition, order nor TOP) lists the table's rows in the table's
// order; when its keys are every integer from the smallest to the largest (a table where no row
// was deleted), they are known from the table's count, smallest and largest key alone; else they
// are read in one statement step as runs of consecutive keys (KeySet).

#include "engine/DaoImpl.h"
#include "engine/jet/Functions.h"
#include "engine/jet/Translator.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace engine::detail {

// The keys of a set in its order: a list, or runs of consecutive keys (first, first + 1, ...)
// kept as the first key of each run alone. A whole table with few deletions is a few runs; one
// without is one run.
class KeySet {
public:
    qint64 size() const { return runsMode_ ? count_ : qint64(list_.size()); }
    bool empty() const { return size() == 0; }
    qint64 operator[](qint64 position) const {
        if (!runsMode_) return list_[size_t(position)];
        const Run& r = runs_[runAt(position)];
        return r.key + (position - r.position);
    }
    qint64 back() const { return (*this)[size() - 1]; }
    bool ascending() const;

    void setRange(qint64 first, qint64 count);
    // Keys read as runs, in any order: kept in ascending order.
    void setSortedRuns(const std::vector<jet::KeyRun>& runs);
    // Keys in their order; kept as runs when they make few.
    void setList(std::vector<qint64>&& keys);
    void erase(qint64 position);
    void push_back(qint64 key);
    // The position of a key in ascending keys, -1 when absent.
    qint64 findAscending(qint64 key) const;
    // The position of a key in any order, looking near a position first; -1 when absent.
    qint64 find(qint64 key, qint64 near) const;
    // n keys from a position.
    void copy(qint64 from, qint64 n, qint64* out) const;

private:
    struct Run {
        qint64 position;  // where the run starts in the set; it ends where the next one starts
        qint64 key;       // its first key
    };
    size_t runAt(qint64 position) const {
        const auto it = std::upper_bound(runs_.begin(), runs_.end(), position, [](qint64 p, const Run& r) { return p < r.position; });
        return size_t(it - runs_.begin()) - 1;
    }
    qint64 runLength(size_t i) const { return (i + 1 < runs_.size() ? runs_[i + 1].position : count_) - runs_[i].position; }
    void toList();
    // Runs worth keeping for that many keys.
    static bool fewRuns(size_t runs, qint64 keys) { return qint64(runs) <= std::max<qint64>(16, keys / 8); }

    bool runsMode_ = false;
    std::vector<Run> runs_;
    qint64 count_ = 0;  // the number of keys in runs
    std::vector<qint64> list_;
};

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
    static constexpr int kReadAhead = 16;

    std::weak_ptr<DatabaseImpl> db;
    DatabaseImpl* dbObject = nullptr;  // what db points to, read while db has not expired
    bool open = true;
    int type = dbOpenDynaset;
    QString name;     // the text the set was opened on
    QString baseSql;  // the SELECT that Filter and Sort apply to
    QString appliedFilter, appliedSort;  // what this set was opened with on top of baseSql
    QString filter, sort;                // the properties, for the sets opened from this one

    jet::Translation translation;
    std::vector<std::shared_ptr<FieldImpl>> fields;
    std::shared_ptr<TempResult> temp;
    std::shared_ptr<void> tableUse;  // the table read, marked as in use while the set is open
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
    KeySet keys;
    bool keysSorted = true;
    qint64 pos = -1;
    bool onDeleted = false;

    // Editing (AddNew / Edit): values as the fields show them, their stored form, what was set.
    int editMode = dbEditNone;
    std::vector<QVariant> editValues, editStored;
    std::vector<bool> editChanged;

    bool noMatch = false;

    // Rows by page: the values of its rows one row after the other, and whether each row is
    // still in the table.
    struct Page {
        std::vector<QVariant> values;
        std::vector<char> present;
        quint64 used = 0;
    };
    QHash<qint64, Page> cache;
    quint64 useClock = 0;
    qint64 lastPage = -1;  // the page of the last row read, and that page in the cache (or none)
    const Page* lastPageData = nullptr;
    qint64 nextPage = -1;  // the page after the last ones loaded, and how many the next load reads
    int readAhead = 1;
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

    // The values of the row at a position (one per field), or null when the row has left the
    // table; valid until the next read of a row.
    const QVariant* row(qint64 position);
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
    void clearCache() {
        cache.clear();
        lastPage = -1;
        lastPageData = nullptr;
    }

private:
    void load(const jet::Translation& t, DatabaseImpl& d);
    void materialise(DatabaseImpl& d);
    void makeFields();
    void loadPage(qint64 page);
    void readKeys(const jet::Translation& t, DatabaseImpl& d);
    void endEdit();
    void requireUpdatable() const;
};

}  // namespace engine::detail
