// Record sets: keysets over the translated SELECT, rows read in pages, writes through the table
// (see RecordsetImpl.h).
#include "engine/RecordsetImpl.h"

#include "engine/Ddl.h"
#include "engine/Storage.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace engine {

using namespace detail;

namespace detail {

namespace {

const QString kRecordset = QStringLiteral("DAO.Recordset");

// "?1, ?2, ..., ?n)": the end of a statement that lists n keys.
QString keyPlaceholders(int n) {
    QString s;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) s += QStringLiteral(", ");
        s += QLatin1Char('?') + QString::number(i);
    }
    return s + QLatin1Char(')');
}

QString kindName(jet::Kind kind) {
    switch (kind) {
        case jet::Kind::SelectInto: return QStringLiteral("SELECT ... INTO");
        case jet::Kind::Insert: return QStringLiteral("INSERT");
        case jet::Kind::Update: return QStringLiteral("UPDATE");
        case jet::Kind::Delete: return QStringLiteral("DELETE");
        default: return QStringLiteral("SELECT");
    }
}

int fieldType(int type) { return validType(type) ? type : int(dbText); }

// The translator's view of a database plus a read-only set's temporary result, so that a criterion
// over the set's output names can be tested on it.
class TempSchema : public jet::Schema {
public:
    TempSchema(DatabaseImpl& db, const TempResult& temp, const std::vector<jet::OutputColumn>& columns) : base_(db), temp_(temp) {
        table_.name = temp.name;
        table_.sqliteSchema = QStringLiteral("temp");
        for (size_t i = 0; i < columns.size(); ++i)
            table_.columns.push_back({temp.columns[i], fieldType(columns[i].type), columns[i].size, false, {}});
    }
    std::optional<jet::SchemaTable> table(const QString& name) const override {
        if (sameName(name, temp_.name)) return table_;
        return base_.table(name);
    }
    std::optional<QString> querySql(const QString& name) const override { return base_.querySql(name); }

private:
    EngineSchema base_;
    const TempResult& temp_;
    jet::SchemaTable table_;
};

}  // namespace

int RecordsetImpl::headKeys = 64;

TempResult::~TempResult() {
    const auto d = db.lock();
    if (!d || !d->connection) return;
    try {
        d->connection->exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + quoteName(name));
    } catch (const EngineError&) {
        // The connection drops its temporary tables when it closes.
    }
}

RecordsetImpl::~RecordsetImpl() { release(); }

void RecordsetImpl::release() {
    keyLoad.reset();
    rowsStatement.reset();
    rangeStatement.reset();
    versionStatement.reset();
    recordStatement.reset();
    updates.clear();
    deleteStatement.reset();
    keyGivenStatement.reset();
    temp.reset();
    tableUse.reset();
    clearCache();
    keys = {};
    editMode = dbEditNone;
    open = false;
}

DatabaseImpl& RecordsetImpl::database() const {
    // Runs for every value read: the database is known alive without taking a reference to it.
    if (!open || db.expired() || !dbObject->connection) raise(Err::ObjectClosed, {}, kRecordset);
    return *dbObject;
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::makeSet(const std::shared_ptr<DatabaseImpl>& d, const QString& name, const QString& baseSql,
                                                      const QString& filter, const QString& sort, int type, jet::Translation& t) {
    if (type != dbOpenTable && type != dbOpenDynaset && type != dbOpenSnapshot) raise(Err::InvalidArgument, {}, kRecordset);
    auto r = std::make_shared<RecordsetImpl>();
    r->db = d;
    r->dbObject = d.get();
    r->type = type;
    r->name = name;
    r->baseSql = baseSql;
    r->appliedFilter = filter;
    r->appliedSort = sort;
    const EngineSchema schema(*d);
    t = filter.trimmed().isEmpty() && sort.trimmed().isEmpty() ? jet::translate(baseSql, schema) : jet::translateFiltered(baseSql, filter, sort, schema);
    if (t.kind != jet::Kind::Select) raise(Err::ActionInRecordset, {kindName(t.kind)}, kRecordset);
    return r;
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::openSet(const std::shared_ptr<DatabaseImpl>& d, const QString& name, const QString& baseSql,
                                                      const QString& filter, const QString& sort, int type) {
    jet::Translation t;
    auto r = makeSet(d, name, baseSql, filter, sort, type, t);
    r->load(t, *d);
    return r;
}

std::shared_ptr<OpeningImpl> RecordsetImpl::openInBackground(const std::shared_ptr<DatabaseImpl>& d, const QString& name, const QString& baseSql,
                                                             const QString& filter, const QString& sort, int type, std::function<void()> ready) {
    auto o = std::make_shared<OpeningImpl>();
    o->db = d;
    o->set = makeSet(d, name, baseSql, filter, sort, type, o->translation);
    const jet::Translation& t = o->translation;
    Connection& c = d->conn();
    // Counted apart: a set of one table, outside a transaction (whose writes another connection
    // cannot see).
    if (t.keysSql.isEmpty() || t.countSql.isEmpty() || c.inTransaction()) {
        o->set->load(t, *d);
        o->opened = true;
        if (ready) ready();
        return o;
    }
    o->version = c.dataVersion();
    o->writes = d->writes;
    const bool whole = !t.keysSpanSql.isEmpty();
    o->load = KeyLoad::startCounting(d->keyReaders(), whole ? t.keysSpanSql : t.countSql, whole, t.keysSql, c.attachments(), std::move(ready));
    auto& pending = d->openings;
    pending.erase(std::remove_if(pending.begin(), pending.end(), [](const auto& w) { return w.expired(); }), pending.end());
    pending.push_back(o->load);
    return o;
}

OpeningImpl::~OpeningImpl() {
    if (load) load->cancel();
}

void RecordsetImpl::load(const jet::Translation& t, DatabaseImpl& d, const Counted* counted) {
    translation = t;
    if (t.keysSql.isEmpty()) {
        materialise(d);
    } else {
        rowsPrefix = t.rowsSqlPrefix;
        if (counted) takeCount(*counted, d);
        else readKeys(t, d);
        const auto location = d.locateTable(t.baseTable);
        const auto table = d.findTable(t.baseTable);
        if (!location || !table) raise(Err::ObjectNotFound, {t.baseTable}, kRecordset);
        if (!table->linked()) tableUse = d.useTable(table->header.id);
        targetTable = quoteName(location->schema) + QLatin1Char('.') + quoteName(location->sqliteName);
        targetSchema = location->schema;
        targetDef = location->definition;
        targetRowid = rowidName(targetDef);
        if (targetRowid.isEmpty()) targetRowid = QStringLiteral("rowid");
        keyTriggers = location->schema == QLatin1String("main") && isKeyed(targetDef);
        updatable = type != dbOpenSnapshot && !d.readOnly && !table->system();
        readOnlyFile = type != dbOpenSnapshot && d.readOnly && !table->system();
        for (const auto& col : t.columns) {
            int at = -1;
            if (!col.baseColumn.isEmpty() && sameName(col.baseTable, t.baseTable))
                for (size_t i = 0; i < targetDef.fields.size(); ++i)
                    if (sameName(targetDef.fields[i].name, col.baseColumn)) at = int(i);
            targetField.push_back(at);
        }
    }
    keysSorted = keys.complete() ? keys.ascending() : t.keysInKeyOrder;
    makeFields();
    pos = keys.empty() ? -1 : 0;
    auto& sets = d.recordsets;
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const auto& w) { return w.expired(); }), sets.end());
    sets.push_back(shared_from_this());
}

void RecordsetImpl::takeCount(const Counted& counted, DatabaseImpl& d) {
    const KeyLoad::Count& n = counted.count;
    if (n.total == 0) return keys.setRange(0, 0);
    if (n.range) return keys.setRange(n.low, n.total);
    keys.expect(n.total);
    keyLoad = counted.load;
    // The keys may be read here too while the file is as the reader saw it: as it was when the
    // opening began, nothing having been written since, by this connection or another.
    openWrites = counted.writes;
    openVersion = d.writes == counted.writes && d.conn().dataVersion() == counted.version ? counted.version : -2;
}

void RecordsetImpl::readKeys(const jet::Translation& t, DatabaseImpl& d) {
    Connection& c = d.conn();
    // Inside a transaction the connection may hold writes that another connection cannot see.
    if (t.countSql.isEmpty() || c.inTransaction()) return readAllKeys(t, c);
    const bool whole = !t.keysSpanSql.isEmpty();
    // The count. Its statement stays open until the reader has taken its snapshot: the file
    // cannot change in between.
    Statement count(c, whole ? t.keysSpanSql : t.countSql);
    const qint64 total = count.step() ? count.integer(0) : 0;
    if (total == 0) return keys.setRange(0, 0);
    if (whole && !count.isNull(1)) {
        // Every integer between the smallest key and the largest: nothing more to read.
        const qint64 low = count.integer(1), high = count.integer(2);
        if (high >= low && quint64(high) - quint64(low) == quint64(total) - 1) return keys.setRange(low, total);
    }
    std::vector<qint64> head;
    {
        const bool part = total > headKeys;
        Statement s(c, part ? t.keysSql + QStringLiteral(" LIMIT ?1") : t.keysSql);
        if (part) s.bind(1, qint64(headKeys));
        while (s.step()) head.push_back(s.integer(0));
    }
    if (qint64(head.size()) >= total) return keys.setList(std::move(head));
    keys.expect(total);
    keys.append(head.data(), qint64(head.size()));
    openVersion = c.dataVersion();
    openWrites = d.writes;
    bool started = false;
    keyLoad = KeyLoad::start(d.keyReaders(), t.keysSql, c.attachments(), started);
    if (!started) {
        // The file is being written, or cannot be opened a second time: the keys are read here,
        // while the count's snapshot holds.
        keyLoad.reset();
        readAllKeys(t, c);
    }
}

void RecordsetImpl::readAllKeys(const jet::Translation& t, Connection& c) {
    if (!t.keysSpanSql.isEmpty()) {
        // The table's count and its smallest and largest key, read together: when the keys are
        // every integer between the two, there is nothing more to read.
        Statement span(c, t.keysSpanSql);
        if (span.step()) {
            const qint64 count = span.integer(0);
            if (count == 0) return keys.setRange(0, 0);
            const qint64 low = span.integer(1), high = span.integer(2);
            if (!span.isNull(1) && high >= low && quint64(high) - quint64(low) == quint64(count) - 1) return keys.setRange(low, count);
        }
        // Keys missing: read as runs in one step, in the order of the table or of the index
        // SQLite reads them through, then put in the table's order.
        std::vector<jet::KeyRun> runs;
        Statement s(c, t.keysRunsSql);
        sqlite3_bind_pointer(s.handle(), 1, &runs, jet::kKeyRunsPointer, nullptr);
        s.run();
        return keys.setSortedRuns(runs);
    }
    Statement s(c, t.keysSql);
    std::vector<qint64> list;
    sqlite3_stmt* h = s.handle();
    while (s.step()) list.push_back(sqlite3_column_int64(h, 0));
    keys.setList(std::move(list));
}

// --- keys still to come --------------------------------------------------------------------------

bool RecordsetImpl::fileAsOpened() {
    DatabaseImpl& d = database();
    return d.writes == openWrites && d.conn().dataVersion() == openVersion;
}

void RecordsetImpl::takeLoadedKeys() {
    if (!keyLoad) return;
    std::vector<KeyChunk> chunks;
    bool finished = false, failed = false;
    keyLoad->take(chunks, finished, failed);
    for (const KeyChunk& chunk : chunks) {
        // The chunk holds the keys of positions keysFromLoad on; those read here already are passed.
        const qint64 n = chunk.count();
        qint64 skip = std::max<qint64>(0, keys.known() - keysFromLoad);
        keysFromLoad += n;
        if (skip >= n) continue;
        if (!chunk.keys.empty()) {
            keys.append(chunk.keys.data() + skip, n - skip);
            continue;
        }
        std::vector<jet::KeyRun> runs;
        for (const auto& r : chunk.runs) {
            if (skip >= r.count) {
                skip -= r.count;
                continue;
            }
            runs.push_back({r.first + skip, r.count - skip});
            skip = 0;
        }
        keys.appendRuns(runs.data(), runs.size());
    }
    if (keys.complete() || finished) keyLoad.reset();
    if (!keys.complete() && !keyLoad) {
        // The reader failed on the way (or found fewer keys than the set counted): the keys are
        // read here, from the file as it is now.
        readAllKeys(translation, database().conn());
        keysSorted = keys.ascending();
        clearCache();
    }
}

bool RecordsetImpl::readKeysHere(qint64 first, qint64 last) {
    constexpr qint64 kNear = 4 * kPageSize;
    Connection& c = database().conn();
    std::vector<qint64> read;
    if (first >= keys.known() && last >= size() - kNear) {
        // The last keys, from the end.
        const qint64 n = std::min(size() - keys.known(), std::max(size() - first, kNear));
        Statement s(c, translation.keysLastSql);
        s.bind(1, n);
        while (s.step()) read.push_back(s.integer(0));
        // Keys read from a file written since, or fewer than counted: the reader's are the set's.
        if (qint64(read.size()) < n || !fileAsOpened()) return false;
        std::reverse(read.begin(), read.end());
        keys.setTail(std::move(read));
        return true;
    }
    if (first <= keys.known() + kNear && (translation.keysInKeyOrder || offsetReads < 4)) {
        // The keys after those known.
        const qint64 n = std::min(keys.tailFrom() - keys.known(), std::max(last + 1 - keys.known(), kNear));
        Statement s(c, translation.keysAfterSql);
        if (translation.keysInKeyOrder) {
            s.bind(1, keys.known() > 0 ? keys[keys.known() - 1] : std::numeric_limits<qint64>::min());
        } else {
            s.bind(1, keys.known());
            ++offsetReads;
        }
        s.bind(2, n);
        while (s.step()) read.push_back(s.integer(0));
        if (qint64(read.size()) < n || !fileAsOpened()) return false;
        keys.append(read.data(), qint64(read.size()));
        return true;
    }
    return false;
}

void RecordsetImpl::ensureKeys(qint64 first, qint64 last) {
    first = std::max<qint64>(first, 0);
    last = std::min(last, size() - 1);
    while (!keys.has(first, last)) {
        takeLoadedKeys();
        if (keys.has(first, last)) break;
        if (readKeysHere(first, last)) continue;
        if (keyLoad) keyLoad->waitBeyond(keysFromLoad);
    }
    if (keys.complete() && keyLoad) keyLoad.reset();
}

void RecordsetImpl::completeKeys() {
    while (!keys.complete() && keyLoad) {
        takeLoadedKeys();
        if (keyLoad && !keys.complete()) keyLoad->waitBeyond(keysFromLoad);
    }
    keyLoad.reset();
}

void RecordsetImpl::materialise(DatabaseImpl& d) {
    static std::atomic<int> counter{0};
    Connection& c = d.conn();
    auto result = std::make_shared<TempResult>();
    result->db = d.weak_from_this();
    result->name = QStringLiteral("MSysTmp~rs%1").arg(++counter);
    QStringList columns;
    for (const auto& col : translation.columns) {
        QString n = col.name.isEmpty() ? QStringLiteral("Expr") : col.name;
        const QString wanted = n;
        for (int k = 2; std::any_of(result->columns.begin(), result->columns.end(), [&](const QString& x) { return sameName(x, n); }); ++k)
            n = wanted + QLatin1Char('~') + QString::number(k);
        result->columns.push_back(n);
        columns << quoteName(n);
    }
    const QString table = QStringLiteral("temp.") + quoteName(result->name);
    c.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoteName(result->name), columns.join(QStringLiteral(", "))));
    temp = result;  // from here on, the table goes with the set
    Statement fill(c, QStringLiteral("INSERT INTO %1 %2").arg(table, translation.sql));
    fill.run();
    keys.setRange(1, c.changes());
    // The result's row ids under a spelling that none of its columns (a field named RowID) takes.
    QString key = freeRowidSpelling(QStringList(result->columns.begin(), result->columns.end()));
    if (key.isEmpty()) key = QStringLiteral("oid");
    rowsPrefix = QStringLiteral("SELECT ") + key + QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                 QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (");
    updatable = false;
}

void RecordsetImpl::makeFields() {
    fields.clear();
    const auto& columns = translation.columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& col = columns[i];
        FieldData f;
        f.name = col.name;
        f.type = fieldType(col.type);
        f.size = hasTextSize(f.type) ? (col.size > 0 ? col.size : kMaxTextSize) : fixedSize(f.type);
        f.ordinal = int(i);
        f.attributes = fieldAttributes(f.type, 0);
        const int at = i < targetField.size() ? targetField[i] : -1;
        if (at >= 0) {
            const FieldData& b = targetDef.fields[size_t(at)];
            f.size = b.size;
            f.required = b.required;
            f.allowZeroLength = b.allowZeroLength;
            f.defaultValue = b.defaultValue;
            f.attributes = b.attributes;
            if (updatable && !isAutoIncrement(b)) f.attributes |= dbUpdatableField;
        }
        auto field = std::make_shared<FieldImpl>();
        field->data = f;
        field->recordset = weak_from_this();
        field->recordsetObject = this;
        field->column = int(i);
        fields.push_back(std::move(field));
    }
    fieldTypes.clear();
    std::vector<int> large;  // texts and binaries but those of a set size: memos, pictures, computed texts
    for (const auto& f : fields) {
        const FieldData& data = f->data;
        const storage::Kind kind = storage::kindOf(data.type);
        const bool sized = hasTextSize(data.type) && data.size > 0 && data.size <= kMaxTextSize;
        if ((kind == storage::Kind::Text || kind == storage::Kind::Blob) && !sized) large.push_back(int(fieldTypes.size()));
        fieldTypes.push_back(data.type);
    }
    cache = std::make_unique<RowCache>(*this, int(fields.size()), std::move(large));
}

std::shared_ptr<RecordsetImpl> RecordsetImpl::clone() {
    DatabaseImpl& d = database();
    completeKeys();
    auto c = std::make_shared<RecordsetImpl>();
    c->db = db;
    c->dbObject = dbObject;
    c->type = type;
    c->name = name;
    c->baseSql = baseSql;
    c->appliedFilter = appliedFilter;
    c->appliedSort = appliedSort;
    c->translation = translation;
    c->temp = temp;
    c->tableUse = tableUse;
    c->rowsPrefix = rowsPrefix;
    c->updatable = updatable;
    c->readOnlyFile = readOnlyFile;
    c->targetTable = targetTable;
    c->targetSchema = targetSchema;
    c->targetRowid = targetRowid;
    c->keyTriggers = keyTriggers;
    c->targetDef = targetDef;
    c->targetField = targetField;
    c->keys = keys;
    c->keysSorted = keysSorted;
    c->makeFields();
    c->pos = c->keys.empty() ? -1 : 0;
    d.recordsets.push_back(c);
    return c;
}

// --- rows ----------------------------------------------------------------------------------------

void RecordsetImpl::refreshCacheState() {
    DatabaseImpl& d = database();
    // The keys the reader found meanwhile join the set (they wait in its chunks otherwise).
    takeLoadedKeys();
    // Writes through this connection (another set, Execute) are not seen by the data version.
    if (cacheWrites != d.writes) {
        clearCache();
        cacheWrites = d.writes;
    }
    // Writes of other connections. While this connection's transaction runs, it holds the file's
    // write lock: no other connection commits, and one look in it suffices.
    Connection& c = d.conn();
    if (c.inTransaction() && versionCheckedIn == c.transactionSerial()) return;
    if (!versionStatement) versionStatement.emplace(c, QStringLiteral("PRAGMA data_version"));
    versionStatement->reset();
    const qint64 version = versionStatement->step() ? versionStatement->integer(0) : 0;
    versionStatement->reset();
    versionCheckedIn = c.inTransaction() ? c.transactionSerial() : 0;
    if (version != cacheVersion) {
        // The current record as the set showed it, for an Edit to come (see edit()).
        bool held = false;
        if (!onDeleted && pos >= 0 && pos < size() && keys.has(pos))
            if (const QVariant* r = cache->peek(pos, held); r && held) {
                shownRow.assign(r, r + fields.size());
                shownKey = keys[pos];
            }
        clearCache();
        cacheVersion = version;
    }
}

qint64 RecordsetImpl::span(qint64 first, qint64 count) {
    refreshCacheState();
    const qint64 page = std::min<qint64>(count, kPageSize);
    ensureKeys(first, first + page - 1);
    // Further as far as the keys are known, without waiting for more.
    qint64 n = page;
    if (keys.has(first, first + count - 1)) n = count;
    else if (first < keys.known()) n = std::max(page, std::min(count, keys.known() - first));
    if (n <= kPageSize) return n;
    // Keys that follow one another closely are read as one range of the table, in its order;
    // others one by one through their list, a page at a time.
    std::vector<qint64>& k = blockKeys;
    k.resize(static_cast<size_t>(n));
    keys.copy(first, n, k.data());
    const bool dense = std::is_sorted(k.begin(), k.end()) && quint64(k.back()) - quint64(k.front()) < quint64(4) * quint64(n);
    return dense ? n : page;
}

void RecordsetImpl::fill(qint64 first, qint64 count, const RowCache::Block& block) {
    DatabaseImpl& d = database();
    const int n = int(count);
    blockKeys.resize(static_cast<size_t>(n));
    keys.copy(first, n, blockKeys.data());
    const qint64* k = blockKeys.data();
    const bool ascending = std::is_sorted(k, k + n);
    const bool range = ascending && n > 0 && (n > kPageSize || quint64(k[n - 1]) - quint64(k[0]) < quint64(4) * quint64(n));

    const int columns = int(fields.size());
    const std::vector<int>& types = fieldTypes;
    Statement* s = nullptr;
    if (range) {
        if (!rangeStatement) rangeStatement.emplace(d.conn(), rowsPrefix.chopped(5) + QStringLiteral(" BETWEEN ?1 AND ?2"));
        s = &*rangeStatement;
        s->reset();
        s->bind(1, k[0]).bind(2, k[n - 1]);
    } else {
        if (!rowsStatement) rowsStatement.emplace(d.conn(), rowsPrefix + keyPlaceholders(kPageSize));
        s = &*rowsStatement;
        s->reset();
        for (int i = 0; i < n; ++i) s->bind(i + 1, k[i]);
    }
    std::vector<std::pair<qint64, int>> byKey;
    if (!ascending) {
        byKey.reserve(size_t(n));
        for (int i = 0; i < n; ++i) byKey.emplace_back(k[i], i);
        std::sort(byKey.begin(), byKey.end());
    }
    sqlite3_stmt* h = s->handle();
    try {
        int next = 0;  // where the next key is expected when the rows come in key order
        while (s->step()) {
            const qint64 key = sqlite3_column_int64(h, 0);
            int slot = -1;
            if (ascending) {
                if (next < n && k[next] == key) {
                    slot = next;
                } else {
                    const qint64* at = std::lower_bound(k, k + n, key);
                    if (at != k + n && *at == key) slot = int(at - k);
                }
                if (slot >= 0) next = slot + 1;
            } else {
                const auto at = std::lower_bound(byKey.begin(), byKey.end(), std::pair<qint64, int>(key, -1));
                if (at != byKey.end() && at->first == key) slot = at->second;
            }
            if (slot < 0 || block.isFound(slot)) continue;
            QVariant* v = block.values(slot);
            for (int c = 0; c < columns; ++c) storage::assignColumn(v[c], h, c + 1, types[size_t(c)]);
            block.found(slot);
        }
    } catch (...) {
        s->reset();
        throw;
    }
    s->reset();
}

void RecordsetImpl::requireCurrent() const {
    database();
    if (onDeleted) raise(Err::RecordDeleted, {}, kRecordset);
    if (!hasCurrent()) raise(Err::NoCurrentRecord, {}, kRecordset);
}

QVariant RecordsetImpl::checkedValue(int column) {
    DatabaseImpl& d = database();
    if (editMode != dbEditNone) return editValues[size_t(column)];
    if (onDeleted) raise(Err::RecordDeleted, {}, kRecordset);
    if (!hasCurrent()) raise(Err::NoCurrentRecord, {}, kRecordset);
    const QVariant* r = rowOf(d, pos);
    if (!r) raise(Err::RecordDeleted, {}, kRecordset);
    return r[column];
}

qint64 RecordsetImpl::positionOf(qint64 key) {
    takeLoadedKeys();
    // Near the current record first: a grid asks for the rows it shows.
    const qint64 p = keysSorted ? keys.findAscending(key) : keys.find(key, pos);
    if (p >= 0 || keys.complete()) return p;
    completeKeys();
    return keysSorted ? keys.findAscending(key) : keys.find(key, pos);
}

// --- moves ---------------------------------------------------------------------------------------

namespace {

// A monotonic clock read at every step of a loop over the records: the coarse one (a few
// milliseconds apart) costs a fraction of the precise one and is fine enough for 50 ms.
qint64 coarseMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

void RecordsetImpl::moveTo(qint64 position, bool step) {
    database();
    endEdit();
    const qint64 from = onDeleted ? -2 : pos;
    onDeleted = false;
    pos = std::clamp<qint64>(position, -1, size());
    if (pos != from) shownKey.reset();
    if (pos < 0 || pos >= size()) return;
    // A record moved onto is read again when another user wrote to the file meanwhile (a record
    // deleted elsewhere then reads as deleted). A step to the next or previous record looks at the
    // file only some time after the last look (a user's steps are that far apart), so that a loop
    // over the records does not pay a look per record.
    const qint64 now = coarseMilliseconds();
    if (!step || now - checkedAt > 50) {
        checkedAt = now;
        refreshCacheState();
    }
}

void RecordsetImpl::moveNext() {
    database();
    if (onDeleted) return moveTo(pos, true);
    if (size() == 0 || pos >= size()) raise(Err::NoCurrentRecord, {}, kRecordset);
    moveTo(pos + 1, true);
}

void RecordsetImpl::movePrevious() {
    database();
    if (onDeleted) return moveTo(pos - 1, true);
    if (size() == 0 || pos < 0) raise(Err::NoCurrentRecord, {}, kRecordset);
    moveTo(pos - 1, true);
}

void RecordsetImpl::moveBy(qint64 rows) {
    database();
    if (!onDeleted && !hasCurrent()) raise(Err::NoCurrentRecord, {}, kRecordset);
    // A record just deleted stands between the one before it and the one now at pos.
    const qint64 from = onDeleted && rows > 0 ? pos - 1 : pos;
    moveTo(from + rows);
}

// --- finding -------------------------------------------------------------------------------------

void RecordsetImpl::find(const QString& criteria, bool forward, qint64 from) {
    DatabaseImpl& d = database();
    jet::Translation t;
    if (temp) {
        const TempSchema schema(d, *temp, translation.columns);
        t = jet::translateCriterion(QStringLiteral("SELECT * FROM [%1]").arg(temp->name), criteria, schema);
    } else {
        t = jet::translateCriterion(baseSql, criteria, EngineSchema(d));
    }
    if (t.rowsSqlPrefix.isEmpty()) raise(Err::InvalidOperation, {}, kRecordset);
    // The set's keys are tested a page at a time from the starting point: the cost follows the
    // distance to the record found, not the size of the set.
    Statement s(d.conn(), t.rowsSqlPrefix + keyPlaceholders(kPageSize));
    qint64 found = -1;
    qint64 at = from;
    while (found < 0 && (forward ? at < size() : at >= 0)) {
        const qint64 first = forward ? at : std::max<qint64>(0, at - kPageSize + 1);
        const qint64 last = forward ? std::min(size(), at + kPageSize) - 1 : at;
        s.reset();
        ensureKeys(first, last);
        for (qint64 p = first; p <= last; ++p) s.bind(int(p - first) + 1, keys[p]);
        std::vector<qint64> matching;
        while (s.step()) matching.push_back(s.integer(0));
        s.reset();
        std::sort(matching.begin(), matching.end());
        for (qint64 i = 0; i <= last - first; ++i) {
            const qint64 p = forward ? first + i : last - i;
            if (std::binary_search(matching.begin(), matching.end(), keys[p])) {
                found = p;
                break;
            }
        }
        at = forward ? last + 1 : first - 1;
    }
    noMatch = found < 0;
    if (found >= 0) moveTo(found);
}

// --- writing -------------------------------------------------------------------------------------

void RecordsetImpl::endEdit() {
    editMode = dbEditNone;
    editValues.clear();
    editRead.clear();
    editStored.clear();
    editChanged.clear();
}

void RecordsetImpl::requireUpdatable() const {
    // A set of one table says that the database is read-only; other sets that they are.
    if (!updatable) raise(readOnlyFile ? Err::ReadOnly : Err::NotUpdatable, {}, kRecordset);
}

void RecordsetImpl::edit() {
    database();
    requireUpdatable();
    requireCurrent();
    // The record as the file holds it now. When another user changed it since the set showed it
    // (shownRow, kept when the cache was dropped for that change), an edit would start from
    // values the user never saw: a conflict, after which the set shows the record as it is now.
    refreshCacheState();
    const bool compare = shownKey && *shownKey == keys[pos];
    shownKey.reset();
    const QVariant* r = row(pos);
    if (!r) raise(Err::RecordDeleted, {}, kRecordset);
    if (compare && !sameTableValues(shownRow.data(), r)) raise(Err::WriteConflict, {}, kRecordset);
    editValues.assign(r, r + fields.size());
    editRead = editValues;
    // Read under the write lock of this connection's transaction, when one runs (see writeEdit).
    Connection& c = database().conn();
    editLock = c.inTransaction() ? c.transactionSerial() : 0;
    editWrites = database().writes;
    editStored.assign(fields.size(), QVariant());
    editChanged.assign(fields.size(), false);
    editMode = dbEditInProgress;
}

bool RecordsetImpl::sameTableValues(const QVariant* a, const QVariant* b) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (targetField[i] >= 0 && !(a[i] == b[i])) return false;
    return true;
}

bool RecordsetImpl::readRecord(Connection& c, std::vector<QVariant>& out) {
    if (!recordStatement) recordStatement.emplace(c, rowsPrefix + QStringLiteral("?1)"));
    Statement& s = *recordStatement;
    s.reset();
    s.bind(1, keys[pos]);
    out.clear();
    try {
        if (s.step()) {
            sqlite3_stmt* h = s.handle();
            for (size_t i = 0; i < fields.size(); ++i) out.push_back(storage::fromColumn(h, int(i) + 1, fieldTypes[i]));
        }
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
    return !out.empty();
}

void RecordsetImpl::addNew() {
    database();
    requireUpdatable();
    editValues.assign(fields.size(), QVariant());
    editStored.assign(fields.size(), QVariant());
    editChanged.assign(fields.size(), false);
    editMode = dbEditAdd;
}

void RecordsetImpl::cancelUpdate() {
    database();
    if (editMode == dbEditNone) raise(Err::UpdateWithoutEdit, {}, kRecordset);
    endEdit();
}

void RecordsetImpl::setValue(int column, const QVariant& value) {
    database();
    if (editMode == dbEditNone) raise(Err::UpdateWithoutEdit, {}, kRecordset);
    const QString& fieldName = fields[size_t(column)]->data.name;
    const int at = targetField[size_t(column)];
    if (at < 0 || isAutoIncrement(targetDef.fields[size_t(at)])) raise(Err::FieldNotUpdatable, {fieldName}, kRecordset);
    const int type = targetDef.fields[size_t(at)].type;
    QVariant stored;
    try {
        stored = storage::toStorage(value, type);
    } catch (const EngineError& e) {
        // The same error, naming the field.
        if (e.number() == errorNumber(Err::TypeMismatchField)) raise(Err::TypeMismatchField, {fieldName}, kRecordset);
        if (e.number() == errorNumber(Err::OverflowField)) raise(Err::OverflowField, {fieldName}, kRecordset);
        throw;
    }
    editStored[size_t(column)] = stored;
    editValues[size_t(column)] = storage::fromStorage(stored, type);
    editChanged[size_t(column)] = true;
}

void RecordsetImpl::update() {
    DatabaseImpl& d = database();
    if (editMode == dbEditNone) raise(Err::UpdateWithoutEdit, {}, kRecordset);
    completeKeys();
    if (d.readOnly) raise(Err::ReadOnly, {}, kRecordset);
    Connection& c = d.conn();
    // The fields written, each once (the last value given to it wins); their memory is kept from
    // one Update to the next.
    std::vector<int>& written = writtenFields;
    std::vector<QVariant>& values = writtenValues;
    written.clear();
    values.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!editChanged[i]) continue;
        const int at = targetField[i];
        const auto same = std::find(written.begin(), written.end(), at);
        if (same != written.end()) {
            values[size_t(same - written.begin())] = editStored[i];
        } else {
            written.push_back(at);
            values.push_back(editStored[i]);
        }
    }
    if (editMode == dbEditInProgress) {
        if (!written.empty()) {
            try {
                writeEdit(d, c, written, values);
            } catch (const EngineError& e) {
                // The file locked by another user before the statement could even be made: a
                // refused update all the same.
                if (e.number() == errorNumber(Err::LockedRead)) raise(Err::Locked);
                throw;
            }
        }
        endEdit();
        return;
    }
    QStringList names;
    for (int at : written) names << quoteName(targetDef.fields[size_t(at)].name);
    qint64 key = 0;
    {
        Transaction work(c);
        QString sql = written.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(targetTable)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3")
                                            .arg(targetTable, names.join(QStringLiteral(", ")), keyPlaceholders(int(names.size())));
        Statement s(c, sql);
        for (int i = 0; i < int(values.size()); ++i) s.bind(i + 1, values[size_t(i)]);
        s.run();
        key = c.lastInsertId();
        if (keyTriggers && d.keyGuards.contains(targetDef.id)) {
            // While this connection's guard of new keys is on, a key given before was moved
            // above the keys given (Ddl.h): the record is there.
            Statement here(c, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1").arg(targetTable, targetRowid));
            if (!here.bind(1, key).step()) {
                Statement given(c, QStringLiteral("SELECT CAST(Value AS INTEGER) FROM main.\"MSysInfo\" WHERE Property = ?1"));
                given.bind(1, keyProperty(targetDef.id));
                if (given.step()) key = given.integer(0);
            }
        }
        work.commit();
    }
    ++d.writes;
    // The new record joins the set at its end; the current record stays.
    const bool atEnd = !onDeleted && pos >= size();
    if (!keys.empty() && key < keys.back()) keysSorted = false;
    keys.push_back(key);
    if (atEnd) pos = size();
    endEdit();
    clearCache();
}

Statement& RecordsetImpl::keptUpdate(DatabaseImpl& d, Connection& c, const std::vector<int>& written) {
    // The statements of the last Updates are kept: one written record after another changes the
    // same fields, and compiling a statement costs most. For a table of the file, the statement
    // checks the fields it writes itself, with the rules in force when it is compiled (no trigger
    // runs for it, and SQLite keeps no statement journal for it): it is compiled again once the
    // rules may have changed since (checksEpoch) or a rollback may have taken the model's changes
    // back. Were the connection to hold update checks of the table (an UPDATE of its own made
    // them), they would run as well. A table of another file, whose rules another program may
    // change meanwhile, has its statement compiled for each Update, with the connection's checks.
    const bool keep = targetSchema == QLatin1String("main");
    auto it = std::find_if(updates.begin(), updates.end(), [&](const auto& u) { return u->written == written; });
    if (it != updates.end() && keep && (*it)->checks == d.checksEpoch && (*it)->rollbacks == c.rollbacks()) return (*it)->statement;
    if (it != updates.end()) updates.erase(it);
    if (updates.size() >= 4) updates.erase(updates.begin());

    std::optional<TableData> rules;
    if (keep) {
        d.syncIfStale();
        const auto t = d.findTable(targetDef.name);
        if (!t) raise(Err::ObjectNotFound, {targetDef.name}, kRecordset);
        rules = t->snapshot();
    }
    QStringList sets;
    for (size_t i = 0; i < written.size(); ++i) {
        const QString& field = targetDef.fields[size_t(written[i])].name;
        const QString name = quoteName(field);
        const QString value = QLatin1Char('?') + QString::number(i + 1);
        QStringList cases;
        if (rules)
            for (const FieldData& f : rules->fields)
                if (sameName(f.name, field))
                    for (const Check& check : valueChecks(*rules, f, value))
                        cases << QStringLiteral("WHEN ") + check.condition + QStringLiteral(" THEN orv_raise(") + quoteText(check.raise) + QLatin1Char(')');
        // The value, once the checks of its field hold (the conditions of the connection's checks,
        // on the value).
        sets << name + QStringLiteral(" = ") +
                    (cases.isEmpty() ? value : QStringLiteral("CASE ") + cases.join(QLatin1Char(' ')) + QStringLiteral(" ELSE ") + value + QStringLiteral(" END"));
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                            .arg(targetTable, sets.join(QStringLiteral(", ")), targetRowid, QString::number(written.size() + 1));
    Statement statement = rules ? c.prepareChecked(sql) : c.prepare(sql);
    updates.push_back(std::make_unique<KeptUpdate>(KeptUpdate{written, std::move(statement), d.checksEpoch, c.rollbacks()}));
    return updates.back()->statement;
}

void RecordsetImpl::writeEdit(DatabaseImpl& d, Connection& c, const std::vector<int>& written, const std::vector<QVariant>& values) {
    const bool cacheCurrent = cacheWrites == d.writes;
    // Optimistic locking: the record, under the write lock now, must be as Edit read it. When this
    // connection has held the lock since Edit read the record, and wrote nothing since, no one can
    // have changed it: a loop of Edit and Update in a transaction writes without reading again.
    const bool unchanged = editLock != 0 && c.inTransaction() && c.transactionSerial() == editLock && d.writes == editWrites;
    std::optional<Transaction> work;
    if (unchanged || c.inTransaction() || c.workspaceLevel() > 0) c.beginStatementWrite();
    else work.emplace(c);  // the read and the write under one lock, one commit
    Statement& s = keptUpdate(d, c, written);
    if (!unchanged) {
        std::vector<QVariant> now;
        const bool present = readRecord(c, now);
        if (!present || !sameTableValues(now.data(), editRead.data())) {
            // Nothing is written; the edit stays pending (CancelUpdate ends it) and the set shows
            // the record as it is now.
            clearCache();
            raise(present ? Err::WriteConflict : Err::RecordDeleted, {}, kRecordset);
        }
    }
    // The statement was reset after its last run (or its failure): every parameter is bound anew.
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) s.bind(i + 1, values[size_t(i)]);
    s.bind(n + 1, keys[pos]);
    // One statement: all-or-nothing by itself, inside a workspace transaction too.
    s.run();
    s.reset();
    if (c.changes() == 0) raise(Err::RecordDeleted, {}, kRecordset);
    if (work) work->commit();
    ++d.writes;
    // The record as written takes its place in the cache, which stays as it is when no other write
    // of this connection came since it was filled. A set with computed columns reads it again.
    QVariant* row = cacheCurrent && std::find(targetField.begin(), targetField.end(), -1) == targetField.end() ? cache->held(pos) : nullptr;
    if (!row) return clearCache();
    // Edit took the row as the cache holds it: only the fields written change.
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto at = std::find(written.begin(), written.end(), targetField[i]);
        if (at != written.end()) row[i] = storage::fromStorage(values[size_t(at - written.begin())], targetDef.fields[size_t(*at)].type);
    }
    cacheWrites = d.writes;
}

void RecordsetImpl::giveKeys(Connection& c) {
    // Before records of a table without a counter go, the largest key it gave is kept (Ddl.h):
    // one look at the table's last key.
    if (!keyTriggers) return;
    if (!keyGivenStatement) keyGivenStatement.emplace(c, keyGivenSql(targetDef));
    keyGivenStatement->reset();
    keyGivenStatement->run();
    keyGivenStatement->reset();
}

Statement& RecordsetImpl::deleteByKey(Connection& c) {
    // Kept for a table of the file (its compilation builds the guard of new keys, once); made
    // anew for a table of another file.
    if (!deleteStatement || targetSchema != QLatin1String("main")) {
        deleteStatement.reset();
        deleteStatement.emplace(c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(targetTable, targetRowid));
    }
    deleteStatement->reset();
    return *deleteStatement;
}

void RecordsetImpl::remove() {
    DatabaseImpl& d = database();
    requireUpdatable();
    requireCurrent();
    completeKeys();
    endEdit();
    Connection& c = d.conn();
    {
        // In a transaction of its own (one disk sync), or in the workspace's: a key kept as given
        // before a deletion that fails then does no harm.
        std::optional<Transaction> work;
        if (c.inTransaction() || c.workspaceLevel() > 0) c.beginStatementWrite();
        else work.emplace(c);
        Statement& s = deleteByKey(c);
        giveKeys(c);
        s.bind(1, keys[pos]).run();
        s.reset();
        if (c.changes() == 0) raise(Err::RecordDeleted, {}, kRecordset);
        if (work) work->commit();
    }
    ++d.writes;
    keys.erase(pos);
    onDeleted = true;
    clearCache();
}

std::vector<qint64> RecordsetImpl::removeKeys(const std::vector<qint64>& wanted) {
    DatabaseImpl& d = database();
    requireUpdatable();
    completeKeys();
    // The positions of the keys still in the set, in order.
    std::vector<qint64> positions;
    if (keysSorted) {
        for (const qint64 k : wanted)
            if (const qint64 p = keys.findAscending(k); p >= 0) positions.push_back(p);
    } else {
        // One walk over the set rather than one per key.
        QSet<qint64> sought(wanted.begin(), wanted.end());
        for (qint64 p = 0, n = size(); p < n && !sought.isEmpty(); ++p)
            if (sought.remove(keys[p])) positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty()) return positions;
    if (editMode != dbEditNone) endEdit();
    Connection& c = d.conn();
    {
        // All or nothing: one transaction (a savepoint of the workspace's), one disk sync.
        Transaction work(c);
        Statement& s = deleteByKey(c);
        giveKeys(c);
        for (const qint64 p : positions) {
            s.bind(1, keys[p]).run();
            s.reset();
            if (c.changes() == 0) raise(Err::RecordDeleted, {}, kRecordset);
        }
        work.commit();
    }
    ++d.writes;
    keys.erase(positions);
    // The current record stays current; when it went, the set stands on it as deleted, before the
    // record that followed it (as after Delete).
    if (pos >= 0) {
        const bool gone = std::binary_search(positions.begin(), positions.end(), pos);
        pos -= qint64(std::lower_bound(positions.begin(), positions.end(), pos) - positions.begin());
        if (gone) onDeleted = true;
    }
    clearCache();
    return positions;
}

}  // namespace detail

// --- the handle ----------------------------------------------------------------------------------

namespace {

RecordsetImpl& setOf(const std::shared_ptr<RecordsetImpl>& d) {
    if (!d) raise(Err::ObjectClosed, {}, kRecordset);
    d->database();
    return *d;
}

class RecordsetFieldsImpl final : public CollectionImpl<Field> {
public:
    explicit RecordsetFieldsImpl(std::shared_ptr<RecordsetImpl> r) : r_(std::move(r)) {}
    int count() override { return int(set().fields.size()); }
    Field at(int index) override {
        const auto& f = set().fields;
        if (index < 0 || index >= int(f.size())) raise(Err::ItemNotFound, {}, QStringLiteral("DAO.Fields"));
        return Field(f[size_t(index)]);
    }
    int find(const QString& name) override {
        QString n = name.trimmed();
        if (n.size() >= 2 && n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
        const auto& f = set().fields;
        for (size_t i = 0; i < f.size(); ++i)
            if (sameName(f[i]->data.name, n)) return int(i);
        return -1;
    }
    void append(const Field&) override { raise(Err::InvalidOperation, {}, QStringLiteral("DAO.Fields")); }
    void remove(const QString&) override { raise(Err::InvalidOperation, {}, QStringLiteral("DAO.Fields")); }

private:
    RecordsetImpl& set() { return setOf(r_); }
    std::shared_ptr<RecordsetImpl> r_;
};

}  // namespace

bool Recordset::IsOpen() const {
    if (!d_ || !d_->open) return false;
    const auto db = d_->db.lock();
    return db && db->connection;
}

void Recordset::Close() {
    if (d_) d_->release();
}

bool Recordset::Bof() const {
    const RecordsetImpl& r = setOf(d_);
    return r.size() == 0 || (!r.onDeleted && r.pos < 0);
}

bool Recordset::Eof() const {
    const RecordsetImpl& r = setOf(d_);
    return r.size() == 0 || (!r.onDeleted && r.pos >= r.size());
}

void Recordset::MoveFirst() {
    RecordsetImpl& r = setOf(d_);
    if (r.size() == 0) raise(Err::NoCurrentRecord, {}, kRecordset);
    r.moveTo(0);
}

void Recordset::MoveLast() {
    RecordsetImpl& r = setOf(d_);
    if (r.size() == 0) raise(Err::NoCurrentRecord, {}, kRecordset);
    r.moveTo(r.size() - 1);
}

void Recordset::MoveNext() { setOf(d_).moveNext(); }
void Recordset::MovePrevious() { setOf(d_).movePrevious(); }
void Recordset::Move(qint64 rows) { setOf(d_).moveBy(rows); }

qint64 Recordset::RecordCount() const { return setOf(d_).size(); }

qint64 Recordset::AbsolutePosition() const {
    const RecordsetImpl& r = setOf(d_);
    return r.hasCurrent() ? r.pos : -1;
}

void Recordset::setAbsolutePosition(qint64 position) {
    RecordsetImpl& r = setOf(d_);
    if (position < 0 || position >= r.size()) raise(Err::InvalidArgument, {}, kRecordset);
    r.moveTo(position);
}

QString Recordset::Filter() const { return setOf(d_).filter; }
void Recordset::setFilter(const QString& filter) { setOf(d_).filter = filter; }
QString Recordset::Sort() const { return setOf(d_).sort; }
void Recordset::setSort(const QString& sort) { setOf(d_).sort = sort; }

namespace {

// The filter and sort of a set opened from another: its own filter joined to the one it was opened
// with, its sort in place of that one.
std::pair<QString, QString> filterAndSort(const RecordsetImpl& r) {
    QString filter = r.appliedFilter.trimmed();
    if (!r.filter.trimmed().isEmpty())
        filter = filter.isEmpty() ? r.filter : QStringLiteral("(%1) AND (%2)").arg(filter, r.filter);
    return {filter, r.sort.trimmed().isEmpty() ? r.appliedSort : r.sort};
}

}  // namespace

Recordset Recordset::OpenRecordset(int type) const {
    RecordsetImpl& r = setOf(d_);
    const auto [filter, sort] = filterAndSort(r);
    return Recordset(RecordsetImpl::openSet(r.db.lock(), r.name, r.baseSql, filter, sort, type));
}

OpeningRecordset Recordset::OpenRecordsetInBackground(std::function<void()> ready, int type) const {
    RecordsetImpl& r = setOf(d_);
    const auto [filter, sort] = filterAndSort(r);
    return OpeningRecordset(RecordsetImpl::openInBackground(r.db.lock(), r.name, r.baseSql, filter, sort, type, std::move(ready)));
}

bool OpeningRecordset::Ready() const { return d_ && (d_->opened || d_->taken || !d_->load || d_->load->counted()); }

void OpeningRecordset::Cancel() {
    if (d_ && d_->load) d_->load->cancel();
}

Recordset OpeningRecordset::Take() {
    if (!d_ || d_->taken) raise(Err::ObjectClosed, {}, kRecordset);
    OpeningImpl& o = *d_;
    o.taken = true;
    const auto d = o.db.lock();
    if (!d || !d->connection) raise(Err::ObjectClosed, {}, kRecordset);
    if (o.opened) return Recordset(o.set);
    RecordsetImpl::Counted counted{std::move(o.load), {}, o.version, o.writes};
    counted.count = counted.load->waitCount();
    if (!counted.count.ok) {
        // No snapshot for the reader (the file being written), a count stopped or refused: the
        // set is read here, which says what refused it.
        counted.load->cancel();
        o.set->load(o.translation, *d);
    } else {
        o.set->load(o.translation, *d, &counted);
    }
    return Recordset(o.set);
}

void Recordset::FindFirst(const QString& criteria) { setOf(d_).find(criteria, true, 0); }
void Recordset::FindLast(const QString& criteria) {
    RecordsetImpl& r = setOf(d_);
    r.find(criteria, false, r.size() - 1);
}
void Recordset::FindNext(const QString& criteria) {
    RecordsetImpl& r = setOf(d_);
    // After a deletion the record now at pos is the next one.
    r.find(criteria, true, r.onDeleted ? r.pos : std::max<qint64>(r.pos + 1, 0));
}
void Recordset::FindPrevious(const QString& criteria) {
    RecordsetImpl& r = setOf(d_);
    r.find(criteria, false, std::min(r.pos, r.size()) - 1);
}
bool Recordset::NoMatch() const { return setOf(d_).noMatch; }

QVariant Recordset::Bookmark() const {
    RecordsetImpl& r = setOf(d_);
    r.requireCurrent();
    return QVariant(r.keyAt(r.pos));
}

void Recordset::setBookmark(const QVariant& bookmark) {
    RecordsetImpl& r = setOf(d_);
    bool ok = false;
    const qint64 key = bookmark.toLongLong(&ok);
    const qint64 p = ok && bookmark.isValid() && !bookmark.isNull() ? r.positionOf(key) : -1;
    if (p < 0) raise(Err::InvalidBookmark, {}, kRecordset);
    r.moveTo(p);
}

void Recordset::AddNew() { setOf(d_).addNew(); }
void Recordset::Edit() { setOf(d_).edit(); }
void Recordset::Update() { setOf(d_).update(); }
void Recordset::CancelUpdate() { setOf(d_).cancelUpdate(); }
int Recordset::EditMode() const { return setOf(d_).editMode; }
void Recordset::Delete() { setOf(d_).remove(); }

std::vector<qint64> Recordset::DeleteBookmarks(const QVariantList& bookmarks) {
    RecordsetImpl& r = setOf(d_);
    std::vector<qint64> keys;
    keys.reserve(size_t(bookmarks.size()));
    for (const QVariant& b : bookmarks) {
        bool ok = false;
        const qint64 key = b.toLongLong(&ok);
        if (ok && b.isValid() && !b.isNull()) keys.push_back(key);
    }
    return r.removeKeys(keys);
}
bool Recordset::Updatable() const { return setOf(d_).updatable; }

Collection<Field> Recordset::Fields() const {
    setOf(d_);
    return Collection<Field>(std::make_shared<RecordsetFieldsImpl>(d_));
}

Recordset Recordset::Clone() const { return Recordset(setOf(d_).clone()); }
QString Recordset::Name() const { return setOf(d_).name; }
int Recordset::Type() const { return setOf(d_).type; }

std::vector<QVariantList> Recordset::ReadRows(qint64 first, int count) const {
    RecordsetImpl& r = setOf(d_);
    r.refreshCacheState();
    std::vector<QVariantList> rows;
    const qint64 from = std::max<qint64>(0, first);
    const qint64 to = std::min(r.size(), first + std::max(0, count));
    if (to <= from) return rows;
    rows.reserve(size_t(to - from));
    const qsizetype columns = qsizetype(r.fields.size());
    for (qint64 p = from; p < to; ++p) {
        const QVariant* values = r.row(p);
        rows.push_back(values ? QVariantList(values, values + columns) : QVariantList(columns));
    }
    return rows;
}

QVariant Recordset::BookmarkAt(qint64 position) const {
    RecordsetImpl& r = setOf(d_);
    if (position < 0 || position >= r.size()) return {};
    return QVariant(r.keyAt(position));
}

qint64 Recordset::PositionOf(const QVariant& bookmark) const {
    RecordsetImpl& r = setOf(d_);
    bool ok = false;
    const qint64 key = bookmark.toLongLong(&ok);
    return ok && bookmark.isValid() && !bookmark.isNull() ? r.positionOf(key) : -1;
}

bool Recordset::IsDeletedAt(qint64 position) const {
    RecordsetImpl& r = setOf(d_);
    if (position < 0 || position >= r.size()) return false;
    r.refreshCacheState();
    return r.row(position) == nullptr;
}

QVariant Recordset::ValueAt(qint64 position, int column) const {
    RecordsetImpl& r = setOf(d_);
    if (position < 0 || position >= r.size() || column < 0 || column >= int(r.fields.size())) return {};
    const QVariant* values = r.row(position);
    return values ? values[column] : QVariant();
}

void Recordset::Resync() const { setOf(d_).refreshCacheState(); }

Recordset Database::OpenRecordset(const QString& sql, int type) const {
    if (!d_ || !d_->connection) raise(Err::ObjectClosed);
    return Recordset(RecordsetImpl::openSet(d_, sql, statementText(*d_, sql), {}, {}, type));
}

}  // namespace engine
