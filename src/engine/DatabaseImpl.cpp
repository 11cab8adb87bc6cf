// Opening, creating and closing databases; the object model kept in step with the catalogue;
// linked tables' sources.
#include "engine/Catalogue.h"
#include "engine/Collation.h"
#include "engine/DaoImpl.h"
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

QString connectPath(const QString& connect) {
    const QStringList parts = connect.split(QLatin1Char(';'));
    // The first part names the kind of source: empty for a database of ours.
    if (parts.size() < 2 || !parts.front().trimmed().isEmpty()) raise(Err::UnsupportedSource, {connect});
    for (const QString& p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) {
            const QString path = p.mid(eq + 1).trimmed();
            if (path.isEmpty()) raise(Err::InvalidPath, {path});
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
    auto d = std::make_shared<DatabaseImpl>();
    d->connection = Connection::open(path, {exclusive, readOnly});
    d->connection->beforeWrite = [raw = d.get()] { raw->settleKeys(); };
    Catalogue(*d->connection).verify();
    d->name = d->connection->path();
    d->exclusive = exclusive;
    d->readOnly = readOnly;
    d->sync();
    return d;
}

std::shared_ptr<DatabaseImpl> DatabaseImpl::create(const QString& path, const QString& locale) {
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
}

Connection& DatabaseImpl::conn() const {
    if (!connection) raise(Err::ObjectClosed);
    return *connection;
}

void DatabaseImpl::syncIfStale() {
    if (conn().dataVersion() != seenVersion) sync();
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

void DatabaseImpl::sync() {
    Connection& c = conn();
    std::vector<TableData> loaded = Catalogue(c).load();
    std::stable_sort(loaded.begin(), loaded.end(), [](const TableData& a, const TableData& b) { return compareGeneral(a.name, b.name) < 0; });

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
        next.push_back(std::move(t));
    }
    for (const auto& gone : previous) gone->deleted = true;
    tables = std::move(next);
    seenVersion = c.dataVersion();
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
