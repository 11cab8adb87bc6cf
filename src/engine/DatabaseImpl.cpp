// Opening, creating and closing databases; the object model kept in step with the catalogue;
// linked tables' sources.
#include "engine/Catalogue.h"
#include "engine/Collation.h"
#include "engine/DaoImpl.h"
#include "engine/Ddl.h"
#include "engine/RecordsetImpl.h"

#include <QHash>
#include <algorithm>

namespace engine::detail {

// --- tables --------------------------------------------------------------------------------------

std::shared_ptr<DatabaseImpl> TableDefImpl::database() const {
    auto d = db.lock();
    if (!d || !d->connection || deleted) raise(Err::ObjectClosed);
    return d;
}

TableData TableDefImpl::snapshot() const {
    const_cast<TableDefImpl*>(this)->loadRows();
    TableData t = header;
    t.fields.clear();
    t.indexes.clear();
    for (const auto& f : fields) t.fields.push_back(f->data);
    for (const auto& i : indexes) t.indexes.push_back(i->data);
    return t;
}

void TableDefImpl::loadSource() {
    if (!linked() || !inDatabase || sourceLoaded) return;
    database();
    const TableData source = readSourceTable(header.connect, header.sourceTableName);
    fields.clear();
    indexes.clear();
    for (const auto& f : source.fields) {
        auto field = std::make_shared<FieldImpl>();
        field->data = f;
        field->table = weak_from_this();
        fields.push_back(std::move(field));
    }
    for (const auto& i : source.indexes) indexes.push_back(std::make_shared<IndexImpl>(IndexImpl{i, weak_from_this()}));
    sourceLoaded = true;
}

namespace {

// A path holding a NUL character names another file for the system (which stops at it) than the
// one Qt's checks look at: it is refused before anything looks at the disk.
void checkPathText(const QString& path) {
    if (path.contains(QChar(u'\0'))) raise(Err::InvalidPath, {QString(path).replace(QChar(u'\0'), QStringLiteral("\\0"))});
}

}  // namespace

QString connectPath(const QString& connect) {
    const QStringList parts = connect.split(QLatin1Char(';'));
    // The first part names the kind of source: empty for a database of ours.
    if (parts.size() < 2 || !parts.front().trimmed().isEmpty()) raise(Err::UnsupportedSource, {connect});
    for (const QString& p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) {
            const QString path = p.mid(eq + 1).trimmed();
            if (path.isEmpty()) raise(Err::InvalidPath, {path});
            checkPathText(path);
            return path;
        }
    }
    raise(Err::UnsupportedSource, {connect});
}

TableData readSourceTable(const QString& connect, const QString& sourceTable) {
    auto source = Connection::open(connectPath(connect), {false, true});
    Catalogue catalogue(*source);
    catalogue.verify();
    auto table = catalogue.loadTable(sourceTable);
    if (!table || sourceTable.isEmpty()) raise(Err::ObjectNotFound, {sourceTable});
    if (table->linked()) raise(Err::InvalidOperationWhy, {QStringLiteral("la table source « %1 » est elle-même une table liée.").arg(sourceTable)});
    return std::move(*table);
}

// --- databases -----------------------------------------------------------------------------------

std::shared_ptr<DatabaseImpl> DatabaseImpl::open(const QString& path, bool exclusive, bool readOnly) {
    checkPathText(path);
    auto d = std::make_shared<DatabaseImpl>();
    d->connection = Connection::open(path, {exclusive, readOnly});
    d->connection->beforeWrite = [raw = d.get()] { raw->settleKeys(); };
    try {
        Catalogue(*d->connection).verify();
    } catch (const EngineError& e) {
        // An open fails with the engine's numbers only: what SQLite says of a file it cannot read
        // is that the file is damaged.
        static constexpr Err kept[] = {Err::Damaged, Err::NoCatalogue, Err::CannotOpen, Err::InUseExclusive,
                                       Err::DiskError, Err::OutOfMemory, Err::Locked, Err::LockedRead};
        if (std::none_of(std::begin(kept), std::end(kept), [&](Err k) { return errorNumber(k) == e.number(); })) raise(Err::Damaged, {d->connection->path()});
        throw;
    }
    d->name = d->connection->path();
    d->exclusive = exclusive;
    d->readOnly = readOnly;
    d->guardWrites();
    d->sync();
    return d;
}

std::shared_ptr<DatabaseImpl> DatabaseImpl::create(const QString& path, const QString& locale) {
    checkPathText(path);
    auto c = Connection::create(path);
    try {
        Transaction t(*c);
        Catalogue(*c).create(locale);
        t.commit();
    } catch (...) {
        c->closeAndRemove();
        throw;
    }
    // The new database is open shared, like any other open, so that other connections can
    // write into it (queries that export into it) while it stays open.
    c->shareLock();
    auto d = std::make_shared<DatabaseImpl>();
    d->connection = std::move(c);
    d->connection->beforeWrite = [raw = d.get()] { raw->settleKeys(); };
    d->name = d->connection->path();
    d->guardWrites();
    d->sync();
    return d;
}

DatabaseImpl::~DatabaseImpl() { close(); }

void DatabaseImpl::close() {
    // The record sets let their statements go before the connection closes; they, and the handles
    // of its tables, fields and indexes, raise 3420 from now on.
    for (const auto& w : recordsets)
        if (const auto r = w.lock()) r->release();
    recordsets.clear();
    for (const auto& w : openings)
        if (const auto load = w.lock()) load->cancel();
    openings.clear();
    if (readers) readers->closeAll();
    readers.reset();
    connection.reset();
}

std::shared_ptr<KeyReaders> DatabaseImpl::keyReaders() {
    if (!readers) readers = std::make_shared<KeyReaders>(conn().path());
    return readers;
}

void DatabaseImpl::settleKeys() {
    for (const auto& w : recordsets)
        if (const auto r = w.lock(); r && r->keyLoad) r->completeKeys();
    // Sets still being opened: their readers hold the file's read lock until they are done.
    for (const auto& w : openings)
        if (const auto load = w.lock()) load->waitFinished();
}

Connection& DatabaseImpl::conn() const {
    if (!connection) raise(Err::ObjectClosed);
    return *connection;
}

void DatabaseImpl::guardWrites() {
    // The connection goes with this object: the guard never outlives it.
    connection->setWriteGuard([this](const std::vector<WriteTarget>& targets) { return installChecks(targets); });
}

void DatabaseImpl::syncIfStale() {
    Connection& c = conn();
    // Inside a transaction of this connection, no other connection commits: one look suffices.
    const bool locked = c.inTransaction();
    if (locked && checkedInTransaction == c.transactionSerial()) return;
    const qint64 version = c.dataVersion();
    if (version != seenVersion) {
        // Another connection wrote: records only, or the structure too.
        if (Catalogue(c).changeStamp() == seenStamp) seenVersion = version;
        else sync();
    }
    if (locked) checkedInTransaction = c.transactionSerial();
}

namespace {

// Brings a table's field or index objects up to date with their catalogue rows; objects whose
// rows are gone leave the table.
template <class Item, class Data>
void mergeById(std::vector<std::shared_ptr<Item>>& items, std::vector<Data> rows, const std::shared_ptr<TableDefImpl>& table) {
    QHash<qint64, std::shared_ptr<Item>> previous;
    for (const auto& i : items) previous.insert(i->data.id, i);
    items.clear();
    for (auto& row : rows) {
        auto item = previous.take(row.id);
        if (!item) item = std::make_shared<Item>();
        item->data = std::move(row);
        item->table = table;
        items.push_back(std::move(item));
    }
    for (const auto& gone : previous) gone->table.reset();
}

}  // namespace

namespace {

bool tableOrder(const std::shared_ptr<TableDefImpl>& a, const std::shared_ptr<TableDefImpl>& b) {
    return compareGeneral(a->header.name, b->header.name) < 0;
}

// Gives a table object its catalogue rows.
void applyRows(const std::shared_ptr<TableDefImpl>& t, TableData data) {
    t->rowsLoaded = true;
    if (t->header.connect != data.connect || t->header.sourceTableName != data.sourceTableName) t->sourceLoaded = false;
    std::vector<FieldData> fieldData = std::move(data.fields);
    std::vector<IndexData> indexData = std::move(data.indexes);
    t->header = std::move(data);
    if (!t->linked()) {
        // Fields and indexes keep their objects, matched by catalogue id.
        mergeById(t->fields, std::move(fieldData), t);
        mergeById(t->indexes, std::move(indexData), t);
    } else if (!t->sourceLoaded) {
        t->fields.clear();
        t->indexes.clear();
    }
}

}  // namespace

void TableDefImpl::loadRows() {
    if (rowsLoaded || !inDatabase || linked()) return;
    const auto d = db.lock();
    if (!d || !d->connection) return;
    d->loadRowsOf(*this);
}

void DatabaseImpl::loadRowsOf(TableDefImpl& table) {
    Catalogue catalogue(conn());
    if (++tablesReadAlone <= kTablesReadAlone) {
        table.rowsLoaded = true;
        auto data = catalogue.loadTableById(table.header.id);
        if (!data) return;  // deleted meanwhile: the next look at the catalogue says so
        mergeById(table.fields, std::move(data->fields), table.shared_from_this());
        mergeById(table.indexes, std::move(data->indexes), table.shared_from_this());
        return;
    }
    // A walk over the tables: the rows of every table in a few statements.
    std::vector<TableData> all = catalogue.load();
    QHash<qint64, TableData*> byId;
    for (auto& data : all) byId.insert(data.id, &data);
    for (const auto& t : tables) {
        if (t->rowsLoaded || t->linked()) continue;
        t->rowsLoaded = true;
        TableData* data = byId.value(t->header.id);
        if (!data) continue;
        mergeById(t->fields, std::move(data->fields), t);
        mergeById(t->indexes, std::move(data->indexes), t);
    }
    table.rowsLoaded = true;  // also a table no longer among the database's
}

void DatabaseImpl::sync() {
    Connection& c = conn();
    // Read before the rows: a change made meanwhile shows at the next look.
    const qint64 version = c.dataVersion();
    Catalogue catalogue(c);
    const QString stamp = catalogue.changeStamp();
    // Names only while no table's fields were asked for, when the catalogue can find one table's
    // rows without reading everyone's (files of earlier versions cannot, until their first change).
    rowIndexesPresent = catalogue.findsTableRows();
    const bool namesOnly = rowIndexesPresent &&
                           std::none_of(tables.begin(), tables.end(), [](const auto& t) { return t->rowsLoaded && !t->linked(); });
    std::vector<TableData> loaded = namesOnly ? catalogue.loadNames() : catalogue.load();

    QHash<qint64, std::shared_ptr<TableDefImpl>> previous;
    for (const auto& t : tables) previous.insert(t->header.id, t);
    std::vector<std::shared_ptr<TableDefImpl>> next;
    next.reserve(loaded.size());
    for (auto& data : loaded) {
        std::shared_ptr<TableDefImpl> t = previous.take(data.id);
        if (!t) {
            t = std::make_shared<TableDefImpl>();
            t->db = weak_from_this();
            t->inDatabase = true;
        }
        if (namesOnly) {
            if (t->header.connect != data.connect || t->header.sourceTableName != data.sourceTableName) t->sourceLoaded = false;
            t->header = std::move(data);
            t->rowsLoaded = false;
        } else {
            applyRows(t, std::move(data));
        }
        next.push_back(std::move(t));
    }
    std::stable_sort(next.begin(), next.end(), tableOrder);
    for (const auto& gone : previous) gone->deleted = true;
    tables = std::move(next);
    queries.reset();
    dropChecks(-1);
    seenVersion = version;
    seenStamp = stamp;
    stampPending = false;
    tablesReadAlone = 0;
}

void DatabaseImpl::finishChange(Connection& c) {
    Catalogue catalogue(c);
    if (!rowIndexesPresent) catalogue.addRowIndexes();
    if (counterMovedIn != c.transactionSerial()) {
        catalogue.bumpChanges();
        counterMovedIn = c.transactionSerial();
    }
    if (c.inWorkspaceTransaction()) {
        stampPending = true;
        return;
    }
    seenStamp = catalogue.changeStamp();
}

void DatabaseImpl::beforeCommit() {
    if (!stampPending || !connection || !connection->inWorkspaceTransaction()) return;
    seenStamp = Catalogue(*connection).changeStamp();
    stampPending = false;
}

void DatabaseImpl::refreshTouched() {
    std::vector<qint64> ids = std::move(touched);
    touched.clear();
    for (const qint64 id : followed) dropChecks(id);
    followed.clear();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Catalogue catalogue(conn());
    for (const qint64 id : ids) {
        dropChecks(id);
        std::shared_ptr<TableDefImpl> t;
        const auto at = std::find_if(tables.begin(), tables.end(), [id](const auto& x) { return x->header.id == id; });
        if (at != tables.end()) {
            t = *at;
            tables.erase(at);
        }
        auto data = catalogue.loadTableById(id);
        if (!data) {
            if (t) t->deleted = true;
            continue;
        }
        if (!t) {
            t = std::make_shared<TableDefImpl>();
            t->db = weak_from_this();
            t->inDatabase = true;
        }
        applyRows(t, std::move(*data));
        tables.insert(std::upper_bound(tables.begin(), tables.end(), t, tableOrder), t);
    }
}

void DatabaseImpl::dropChecks(qint64 tableId) {
    ++checksEpoch;
    if (!connection) return;
    for (auto it = checks.begin(); it != checks.end();) {
        // Keys: schema, table (its id in "main"), event.
        const QStringList key = it.key().split(QLatin1Char('\x1f'));
        if (key.value(0) != QLatin1String("main") || (tableId >= 0 && key.value(1) != QString::number(tableId))) {
            ++it;
            continue;
        }
        // The checks as they were made: their statements begin with the drops of what they make.
        for (const QString& sql : it.value().split(QLatin1Char('\n')))
            if (sql.startsWith(QLatin1String("DROP "))) connection->exec(sql);
        it = checks.erase(it);
    }
}

bool DatabaseImpl::triggersPresent(const QString& schema, qint64 tableId, const char* events) {
    Statement s(conn(), QStringLiteral("SELECT count(*) FROM temp.sqlite_schema WHERE type = 'trigger' AND name IN (?1, ?2)"));
    s.bind(1, checkTriggerName(schema, tableId, events[0])).bind(2, checkTriggerName(schema, tableId, events[1] ? events[1] : events[0]));
    return s.step() && s.integer(0) > 0;
}

bool DatabaseImpl::installChecks(const std::vector<WriteTarget>& targets) {
    Connection& c = conn();
    bool changed = false;
    for (const auto& target : targets) {
        // The checks of the writes the statement makes: of new records, of records changed. A
        // deletion has none.
        QString events;
        if (target.inserts) events += QLatin1Char('i');
        if (target.updates) events += QLatin1Char('u');
        QString table;
        std::optional<TableData> definition;
        if (Catalogue::systemTables().contains(target.table, Qt::CaseInsensitive)) continue;
        if (target.schema == QLatin1String("main")) {
            syncIfStale();
            const auto t = findTable(target.table);
            if (!t || t->linked() || t->system()) continue;
            table = QString::number(t->header.id);
            if ((target.deletes || target.inserts) && guardKeys(*t, target.deletes)) changed = true;
        }
        for (const QChar event : events) {
            const char e[] = {char(event.unicode()), 0};
            if (target.schema == QLatin1String("main")) {
                // Built from the definition the model holds, unless a rollback took them away
                // (they are made inside the writer's transaction).
                const auto t = findTable(target.table);
                const QString key = QStringLiteral("main\x1f") + table + QLatin1Char('\x1f') + event;
                if (checks.contains(key) && triggersPresent(QStringLiteral("main"), t->header.id, e)) continue;
                if (!definition) definition = t->snapshot();
            } else if (!definition) {
                // A table of an attached file of ours: its definition as that file holds it now.
                definition = Catalogue(c, target.schema).loadTable(target.table);
                if (!definition || definition->linked() || (definition->attributes & dbSystemObject)) break;
                table = definition->name.toCaseFolded();
            }
            const QString key = target.schema + QLatin1Char('\x1f') + table + QLatin1Char('\x1f') + event;
            const QStringList sql = checkTriggersSql(*definition, target.schema, QString(event));
            const QString text = sql.join(QLatin1Char('\n'));
            const auto old = checks.constFind(key);
            if (old != checks.constEnd() && *old == text && triggersPresent(target.schema, definition->id, e)) continue;
            if (old != checks.constEnd()) {
                // The same name may have held another table of that file.
                const QStringList before = old->split(QLatin1Char('\n'));
                for (const QString& s : before)
                    if (s.startsWith(QLatin1String("DROP "))) c.exec(s);
            }
            for (const QString& s : sql) c.exec(s);
            checks.insert(key, text);
            changed = true;
        }
    }
    return changed;
}

bool DatabaseImpl::guardKeys(const TableDefImpl& t, bool deletes) {
    const TableData definition = t.snapshot();
    if (!isKeyed(definition)) return false;
    Connection& c = conn();
    if (deletes) c.exec(keyGivenSql(definition));
    // The guard of new keys, while no record holds a key above the largest given: on when it
    // is needed, off when it is not (it costs a little on every record added).
    const bool needed = c.scalar(keyNeededSql(definition)).toBool();
    const qint64 id = definition.id;
    const bool on = keyGuards.contains(id);
    if (needed == on && (!on || triggersPresent(QStringLiteral("main"), id, "k"))) return false;
    const QStringList sql = keyGuardSql(definition);
    c.exec(sql.front());  // the DROP
    if (needed) {
        c.exec(sql.back());
        keyGuards.insert(id);
    } else {
        keyGuards.remove(id);
    }
    return true;
}


std::shared_ptr<void> DatabaseImpl::useTable(qint64 tableId) {
    if (tableUses[tableId]++ == 0) conn().lockTable(tableId, false);  // at worst unmarked
    std::weak_ptr<DatabaseImpl> self = weak_from_this();
    return std::shared_ptr<void>(nullptr, [self, tableId](void*) {
        const auto d = self.lock();
        if (!d) return;
        const auto at = d->tableUses.find(tableId);
        if (at == d->tableUses.end() || --*at > 0) return;
        d->tableUses.erase(at);
        if (d->connection && std::find(d->claimed.begin(), d->claimed.end(), tableId) == d->claimed.end()) d->connection->unlockTable(tableId);
    });
}

void DatabaseImpl::claimTable(const TableData& table) {
    if (std::find(claimed.begin(), claimed.end(), table.id) != claimed.end()) return;
    if (!conn().lockTable(table.id, true)) raise(Err::TableInUse, {table.name});
    claimed.push_back(table.id);
}

void DatabaseImpl::releaseClaims() {
    for (const qint64 id : claimed) {
        if (!connection) break;
        if (tableUses.value(id) > 0) connection->lockTable(id, false);
        else connection->unlockTable(id);
    }
    claimed.clear();
}

const std::vector<QueryData>& DatabaseImpl::allQueries() {
    syncIfStale();
    if (!queries) {
        queries = Catalogue(conn()).loadQueries();
        queryByName.clear();
        for (size_t i = 0; i < queries->size(); ++i) queryByName.insert((*queries)[i].name.toCaseFolded(), i);
    }
    return *queries;
}

std::shared_ptr<TableDefImpl> DatabaseImpl::findTable(const QString& n) const {
    for (const auto& t : tables)
        if (sameName(t->header.name, n)) return t;
    return nullptr;
}

std::optional<TableLocation> DatabaseImpl::locateTable(const QString& n) {
    syncIfStale();
    const auto t = findTable(n);
    if (!t) return std::nullopt;
    if (!t->linked()) return TableLocation{QStringLiteral("main"), t->header.name, t->snapshot()};
    const QString path = connectPath(t->header.connect);
    TableData source = readSourceTable(t->header.connect, t->header.sourceTableName);
    const QString alias = conn().attach(path);
    return TableLocation{alias, source.name, std::move(source)};
}

}  // namespace engine::detail
