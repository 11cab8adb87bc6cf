#pragma once
// The engine object behind a Recordset handle.
//
// A set is a keyset: the keys of its rows in result order, and the rows read by key in pages
// into one cache (RowCache: "... WHERE key IN (?1, ..., ?64)", or one range of keys
// "BETWEEN ?1 AND ?2" when they follow one another closely). A set read from one table uses the
// table's row ids as keys and is updatable; any other set (joins, grouping, DISTINCT, UNION) has
// its result copied once into a table of the connection's temporary schema, whose row ids are its
// keys, and is read-only. Positions are indexes into the keyset, never OFFSETs. The cache is
// dropped after a write through the connection, and when a reading finds that another connection
// has written to the file.
//
// Opening a set of one table costs its count and its first keys (keysSql ... LIMIT headKeys),
// not the rest: a reader with a connection of its own (KeyReader.h) reads the other keys in the
// background, in the same snapshot of the file. A position whose key has not come yet waits for
// it, unless it lies just after the keys known or at the end of the set: while the file is as it
// was at the opening, those keys are read here (keysAfterSql, keysLastSql), so that scrolling and
// the last record wait only for what they show. A set of a whole table (no condition, order nor
// TOP) lists the table's rows in the order of their keys; when its keys are every integer from
// the smallest to the largest (a table where no row was deleted), they are known at once from
// its count, smallest and largest key. A set with TOP, and every set opened while the connection
// is inside a transaction, reads its keys at the opening.

#include "engine/DaoImpl.h"
#include "engine/KeyReader.h"
#include "engine/KeySet.h"
#include "engine/RowCache.h"
#include "engine/jet/Functions.h"
#include "engine/jet/Translator.h"

#include <functional>
#include <limits>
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

struct RecordsetImpl : std::enable_shared_from_this<RecordsetImpl>, RowCache::Reader {
    static constexpr int kPageSize = RowCache::kPageSize;
    // Keys read at the opening; the others come later. Tests set it low to read every set's keys
    // in the background.
    static int headKeys;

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
    QString targetSchema;
    QString targetRowid;
    bool keyTriggers = false;  // no counter field: new keys are kept above those given (Ddl.h)
    TableData targetDef;
    std::vector<int> targetField;

    // The keyset and the current record: pos -1 before the first record, keys.size() after the
    // last; onDeleted while the current record is one this set has just deleted (pos then names
    // the record after it).
    KeySet keys;
    bool keysSorted = true;
    qint64 pos = -1;
    bool onDeleted = false;
    // The keys still to come: the reader, how many keys it has handed over, the file's data
    // version and the connection's writes when the set was counted, and the readings here of keys
    // after an offset (each a scan of the whole set: a few only).
    std::shared_ptr<KeyLoad> keyLoad;
    qint64 keysFromLoad = 0;
    qint64 openVersion = -1, openWrites = -1;
    int offsetReads = 0;

    // Editing (AddNew / Edit): values as the fields show them, their stored form, what was set;
    // for Edit, the record as it was read then, which Update compares with the record in the
    // file under its write lock (optimistic locking: 3197 when another user changed it).
    int editMode = dbEditNone;
    std::vector<QVariant> editValues, editStored, editRead;
    std::vector<bool> editChanged;
    // The transaction of this connection in which Edit read the record (0: none), and the
    // connection's writes then.
    quint64 editLock = 0;
    qint64 editWrites = -1;

    bool noMatch = false;

    std::unique_ptr<RowCache> cache;
    std::vector<int> fieldTypes;     // the fields' types, for reading rows
    std::vector<qint64> blockKeys;   // the keys of the rows being read
    qint64 cacheWrites = -1;  // DatabaseImpl::writes when the cache was filled
    qint64 cacheVersion = -1; // the file's data version then
    std::optional<Statement> rowsStatement, rangeStatement, versionStatement, recordStatement;
    quint64 versionCheckedIn = 0;  // the connection's transaction in which the file's version was last looked at
    // Writing: the UPDATE statements by key of the last sets of fields written, with the
    // database's checks epoch and the connection's rollbacks when they were compiled; the DELETE
    // by key and the keeping of the largest key given.
    struct KeptUpdate {
        std::vector<int> written;
        Statement statement;
        quint64 checks = 0;
        quint64 rollbacks = 0;
    };
    std::vector<std::unique_ptr<KeptUpdate>> updates;
    std::vector<int> writtenFields;  // Update's fields written and their values, memory kept
    std::vector<QVariant> writtenValues;
    std::optional<Statement> deleteStatement, keyGivenStatement;
    // The current record as the set showed it before another user's write dropped the cache.
    std::optional<qint64> shownKey;
    std::vector<QVariant> shownRow;
    // When a move last looked at the file's version (milliseconds of a monotonic clock).
    qint64 checkedAt = std::numeric_limits<qint64>::min() / 2;

    ~RecordsetImpl() override;

    // Opens a set on a SELECT (or the name of a table or saved query) with an optional filter and
    // sort on top.
    static std::shared_ptr<RecordsetImpl> openSet(const std::shared_ptr<DatabaseImpl>& db, const QString& name, const QString& baseSql,
                                                  const QString& filter, const QString& sort, int type);
    // The same, its count read in the background when it can be (see OpeningImpl).
    static std::shared_ptr<OpeningImpl> openInBackground(const std::shared_ptr<DatabaseImpl>& db, const QString& name, const QString& baseSql,
                                                         const QString& filter, const QString& sort, int type, std::function<void()> ready);
    // What a reader counted for a set opened in the background (see OpeningImpl): its count, the
    // reader that goes on with the keys, the file's data version and the connection's writes when
    // the opening began.
    struct Counted {
        std::shared_ptr<KeyLoad> load;
        KeyLoad::Count count;
        qint64 version = -1, writes = -1;
    };
    // Releases the statements, the reader and the temporary result: the set is closed.
    void release();

    DatabaseImpl& database() const;  // 3420 once the set or its database is closed
    qint64 size() const { return keys.size(); }
    bool hasCurrent() const { return !onDeleted && pos >= 0 && pos < size(); }
    void requireCurrent() const;

    // The keys of positions first to last known (waiting for them, or reading them, as needed);
    // every key of the set.
    void ensureKeys(qint64 first, qint64 last);
    qint64 keyAt(qint64 position) {
        if (!keys.has(position)) ensureKeys(position, position);
        return keys[position];
    }
    void completeKeys();

    // Moves; a pending edit is dropped. `step`: a move to the next or previous record.
    void moveTo(qint64 position, bool step = false);
    void moveBy(qint64 rows);
    void moveNext();
    void movePrevious();

    // The values of the row at a position (one per field), or null when the row has left the
    // table; valid until the next read of a row.
    const QVariant* row(qint64 position) { return rowOf(database(), position); }
    const QVariant* rowOf(DatabaseImpl& d, qint64 position) {
        if (cacheWrites != d.writes) {
            clearCache();
            cacheWrites = d.writes;
        }
        return cache->row(position, size());
    }
    // The value of a field in the current record (or of the record being edited).
    QVariant value(int column) {
        // Most often: the record's page is the one read last.
        if (editMode == dbEditNone && !onDeleted && pos >= 0 && pos < keys.size() && open && !db.expired() && dbObject->connection &&
            cacheWrites == dbObject->writes)
            if (const QVariant* r = cache->row(pos, keys.size())) return r[column];
        return checkedValue(column);
    }
    QVariant checkedValue(int column);
    // Reads the record at the current position from the file into `out` (the set's columns);
    // false when it has left its table.
    bool readRecord(Connection& c, std::vector<QVariant>& out);
    // Whether two rows of the set's columns hold the same values in the fields of its table
    // (computed columns left out): the comparison of optimistic locking.
    bool sameTableValues(const QVariant* a, const QVariant* b) const;
    void setValue(int column, const QVariant& value);
    qint64 positionOf(qint64 key);

    void find(const QString& criteria, bool forward, qint64 from);

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void remove();
    // Deletes the records of these keys that the set holds, all of them in one transaction or, on
    // an error, none (the set then stays as it was). Returns their positions before the deletion,
    // in order.
    std::vector<qint64> removeKeys(const std::vector<qint64>& keys);

    std::shared_ptr<RecordsetImpl> clone();
    // Drops the cached rows when the file was written since they were read.
    void refreshCacheState();
    void clearCache() {
        if (cache) cache->clear();
    }

    // The set of a text, not read yet; its translation.
    static std::shared_ptr<RecordsetImpl> makeSet(const std::shared_ptr<DatabaseImpl>& db, const QString& name, const QString& baseSql,
                                                  const QString& filter, const QString& sort, int type, jet::Translation& t);
    // Reads the set (its keys, or what a reader counted) and lists it among the database's sets.
    void load(const jet::Translation& t, DatabaseImpl& d, const Counted* counted = nullptr);

private:
    void materialise(DatabaseImpl& d);
    void makeFields();
    void readKeys(const jet::Translation& t, DatabaseImpl& d);
    void takeCount(const Counted& counted, DatabaseImpl& d);
    void readAllKeys(const jet::Translation& t, Connection& c);
    void takeLoadedKeys();
    bool readKeysHere(qint64 first, qint64 last);
    bool fileAsOpened();
    void endEdit();
    void requireUpdatable() const;
    Statement& keptUpdate(DatabaseImpl& d, Connection& c, const std::vector<int>& written);
    void writeEdit(DatabaseImpl& d, Connection& c, const std::vector<int>& written, const std::vector<QVariant>& values);
    Statement& deleteByKey(Connection& c);
    void giveKeys(Connection& c);

public:
    // RowCache::Reader: the rows of the cache's pages.
    qint64 span(qint64 first, qint64 count) override;
    void fill(qint64 first, qint64 count, const RowCache::Block& block) override;
};

// A set opened in the background (Recordset::OpenRecordsetInBackground): the set made, the
// translation of its text, and the reader counting its records in a snapshot of its own, which
// goes on reading its keys once they are counted. The set takes them over when it is taken, as
// though it had counted them itself; what the file held when the opening began tells whether its
// own connection may read keys here too (the file as the reader saw it). A set that cannot be
// counted apart is opened at once.
struct OpeningImpl {
    std::weak_ptr<DatabaseImpl> db;
    std::shared_ptr<RecordsetImpl> set;
    jet::Translation translation;
    std::shared_ptr<KeyLoad> load;
    qint64 version = -1, writes = -1;
    bool opened = false;  // the set is read: nothing left to count
    bool taken = false;
    ~OpeningImpl();
};

}  // namespace engine::detail
