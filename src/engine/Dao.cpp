// The handles of the object model and their collections, over the engine objects of DaoImpl.h.
#include "engine/Dao.h"

#include "engine/Catalogue.h"
#include "engine/DaoImpl.h"
#include "engine/RecordsetImpl.h"
#include "engine/Storage.h"

namespace engine {

using namespace detail;


namespace {

const QString kTableDefs = QStringLiteral("DAO.TableDefs");
const QString kFields = QStringLiteral("DAO.Fields");
const QString kIndexes = QStringLiteral("DAO.Indexes");

template <class Items, class NameOf>
int findByName(const Items& items, const QString& name, NameOf nameOf) {
    for (int i = 0; i < int(items.size()); ++i)
        if (sameName(nameOf(items[i]), name)) return i;
    return -1;
}

// The table whose Fields or Indexes hold an item, when that table is in a database.
std::shared_ptr<TableDefImpl> storedTable(const std::weak_ptr<TableDefImpl>& owner) {
    auto t = owner.lock();
    return t && t->inDatabase ? t : nullptr;
}

class TableDefsImpl final : public CollectionImpl<TableDef> {
public:
    explicit TableDefsImpl(std::weak_ptr<DatabaseImpl> db) : db_(std::move(db)) {}
    int count() override { return int(database()->tables.size()); }
    TableDef at(int index) override {
        auto d = database();
        if (index < 0 || index >= int(d->tables.size())) raise(Err::ItemNotFound, {}, kTableDefs);
        return TableDef(d->tables[index]);
    }
    int find(const QString& name) override {
        return findByName(database()->tables, name, [](const auto& t) { return t->header.name; });
    }
    // One look at the file for the lookup and the item.
    TableDef named(const QString& name) override {
        auto d = database();
        const int at = findByName(d->tables, name, [](const auto& t) { return t->header.name; });
        if (at < 0) raise(Err::ItemNotFound);
        return TableDef(d->tables[at]);
    }
    void append(const TableDef& table) override {
        if (table.isNull()) raise(Err::InvalidOperation, {}, kTableDefs);
        database()->appendTable(table.impl());
    }
    void remove(const QString& name) override { database()->deleteTable(name); }
    void refresh() override {
        auto d = database();
        d->sync();
        for (auto& t : d->tables) t->sourceLoaded = false;
    }

private:
    std::shared_ptr<DatabaseImpl> database() {
        auto d = db_.lock();
        if (!d || !d->connection) raise(Err::ObjectClosed, {}, kTableDefs);
        d->syncIfStale();
        return d;
    }
    std::weak_ptr<DatabaseImpl> db_;
};

// What differs between a table's Fields and its Indexes.
struct FieldItems {
    using Handle = Field;
    using Item = FieldImpl;
    static const QString& source() { return kFields; }
    static std::vector<std::shared_ptr<FieldImpl>>& of(TableDefImpl& t) { return t.fields; }
    static const QString& name(const FieldImpl& f) { return f.data.name; }
    static void appendStored(TableDefImpl& t, const std::shared_ptr<FieldImpl>& f) { t.database()->appendField(t, f); }
    static void removeStored(TableDefImpl& t, const QString& name) { t.database()->deleteField(t, name); }
    static void prepare(const TableDefImpl& t, FieldImpl& f) {
        FieldData d = f.data;
        normaliseField(d);
        checkField(t.snapshot(), d);
    }
    static void checkRemovable(const TableDefImpl& t, const FieldImpl& f) {
        for (const auto& i : t.indexes)
            for (const auto& k : parseIndexFields(i->data.fields))
                if (sameName(k.field, f.data.name)) raise(Err::FieldInIndex, {f.data.name}, kFields);
    }
};

struct IndexItems {
    using Handle = Index;
    using Item = IndexImpl;
    static const QString& source() { return kIndexes; }
    static std::vector<std::shared_ptr<IndexImpl>>& of(TableDefImpl& t) { return t.indexes; }
    static const QString& name(const IndexImpl& i) { return i.data.name; }
    static void appendStored(TableDefImpl& t, const std::shared_ptr<IndexImpl>& i) { t.database()->appendIndex(t, i); }
    static void removeStored(TableDefImpl& t, const QString& name) { t.database()->deleteIndex(t, name); }
    static void prepare(const TableDefImpl& t, IndexImpl& i) {
        IndexData d = i.data;
        d.fields = indexFieldsText(checkIndex(t.snapshot(), d));
        i.data = d;
    }
    static void checkRemovable(const TableDefImpl&, const IndexImpl&) {}
};

// The Fields or the Indexes of a table. A table in a database changes at once through the
// engine; a new table keeps its fields and indexes in memory until it is appended.
template <class Kind>
class TableItemsImpl final : public CollectionImpl<typename Kind::Handle> {
public:
    using Handle = typename Kind::Handle;
    explicit TableItemsImpl(std::shared_ptr<TableDefImpl> t) : t_(std::move(t)) {}
    int count() override { return int(items().size()); }
    Handle at(int index) override {
        const auto& all = items();
        if (index < 0 || index >= int(all.size())) raise(Err::ItemNotFound, {}, Kind::source());
        return Handle(all[index]);
    }
    int find(const QString& name) override { return findByName(items(), name, [](const auto& i) { return Kind::name(*i); }); }
    void append(const Handle& handle) override {
        if (handle.isNull()) raise(Err::InvalidOperation, {}, Kind::source());
        const auto& item = handle.impl();
        if (t_->inDatabase) return Kind::appendStored(*t_, item);
        if (item->table.lock()) raise(Err::ObjectAppended, {}, Kind::source());
        Kind::prepare(*t_, *item);
        item->table = t_;
        Kind::of(*t_).push_back(item);
    }
    void remove(const QString& name) override {
        if (t_->inDatabase) return Kind::removeStored(*t_, name);
        const int at = find(name);
        if (at < 0) raise(Err::ItemNotFound, {}, Kind::source());
        auto& all = Kind::of(*t_);
        Kind::checkRemovable(*t_, *all[at]);
        all[at]->table.reset();
        all.erase(all.begin() + at);
    }

private:
    const std::vector<std::shared_ptr<typename Kind::Item>>& items() {
        if (t_->inDatabase) {
            t_->database();
            t_->loadSource();
            t_->loadRows();
        }
        return Kind::of(*t_);
    }
    std::shared_ptr<TableDefImpl> t_;
};

class QueryDefsImpl final : public CollectionImpl<QueryDef> {
public:
    explicit QueryDefsImpl(std::weak_ptr<DatabaseImpl> db) : db_(std::move(db)) {}
    int count() override { return int(load().size()); }
    QueryDef at(int index) override {
        const auto q = load();
        if (index < 0 || index >= int(q.size())) raise(Err::ItemNotFound);
        return make(q[index]);
    }
    int find(const QString& name) override {
        auto d = database();
        d->allQueries();
        const auto at = d->queryByName.constFind(name.toCaseFolded());
        return at == d->queryByName.constEnd() ? -1 : int(*at);
    }
    void append(const QueryDef&) override { raise(Err::InvalidOperationWhy, {QStringLiteral("les requêtes enregistrées s'ajoutent par CreateQueryDef.")}); }
    void remove(const QString& name) override {
        auto d = database();
        d->change([&](Connection& c) {
            const auto q = d->findQuery(name);
            if (!q) raise(Err::ItemNotFound);
            Catalogue(c).deleteQuery(q->id);
        });
    }

private:
    std::shared_ptr<DatabaseImpl> database() {
        auto d = db_.lock();
        if (!d || !d->connection) raise(Err::ObjectClosed);
        return d;
    }
    const std::vector<QueryData>& load() { return database()->allQueries(); }
    QueryDef make(const QueryData& q) const { return QueryDef(std::make_shared<QueryDefImpl>(QueryDefImpl{q, db_})); }
    std::weak_ptr<DatabaseImpl> db_;
};

}  // namespace


// --- Collection ----------------------------------------------------------------------------------

template <class T>
int Collection<T>::Count() const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->count();
}

template <class T>
T Collection<T>::Item(const QString& name) const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->named(name);
}

template <class T>
T Collection<T>::Item(int index) const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->at(index);
}

template <class T>
bool Collection<T>::Contains(const QString& name) const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->find(name) >= 0;
}

template <class T>
void Collection<T>::Append(const T& object) {
    if (!d_) raise(Err::ObjectClosed);
    d_->append(object);
}

template <class T>
void Collection<T>::Delete(const QString& name) {
    if (!d_) raise(Err::ObjectClosed);
    d_->remove(name);
}

template <class T>
void Collection<T>::Refresh() {
    if (!d_) raise(Err::ObjectClosed);
    d_->refresh();
}

template class Collection<TableDef>;
template class Collection<Field>;
template class Collection<Index>;
template class Collection<QueryDef>;

// --- Field ---------------------------------------------------------------------------------------

namespace {

FieldImpl& fieldOf(const std::shared_ptr<FieldImpl>& d) {
    if (!d) raise(Err::ObjectClosed, {}, kFields);
    return *d;
}

// Changes a stored field's rule through its table, or sets it in memory.
// A record set's fields describe its columns: their definition is read-only.
void refuseInRecordset(const FieldImpl& f, const char* property) {
    if (f.inRecordset()) raise(Err::PropertyReadOnly, {QLatin1String(property)}, kFields);
}

template <class Set>
void changeRule(const std::shared_ptr<FieldImpl>& d, Set set, const char* property) {
    FieldImpl& f = fieldOf(d);
    refuseInRecordset(f, property);
    if (auto t = storedTable(f.table)) {
        t->database()->changeField(*t, f, set);
        return;
    }
    set(f.data);
}

// Properties that a stored field keeps from its creation.
void refuseOnceStored(const FieldImpl& f, const char* property) {
    refuseInRecordset(f, property);
    if (storedTable(f.table)) raise(Err::PropertyReadOnly, {QLatin1String(property)}, kFields);
}

QString defaultText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime dt = value.typeId() == QMetaType::QDate ? storage::wallClock(value.toDate(), QTime(0, 0)) : value.toDateTime();
            return QLatin1Char('#') +
                   dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("MM/dd/yyyy HH:mm:ss")) +
                   QLatin1Char('#');
        }
        default: return value.toString();
    }
}

}  // namespace

Field::Field() : d_(std::make_shared<FieldImpl>()) {}

Field::Field(const QString& name, int type, int size) : Field() {
    d_->data.name = name;
    d_->data.type = type;
    d_->data.size = size;
}

QString Field::Name() const { return fieldOf(d_).data.name; }

void Field::setName(const QString& name) {
    FieldImpl& f = fieldOf(d_);
    refuseInRecordset(f, "Name");
    if (auto t = storedTable(f.table)) {
        t->database()->renameField(*t, f, name);
        return;
    }
    if (auto t = f.table.lock()) {
        checkName(name);
        for (const auto& other : t->fields)
            if (other.get() != &f && sameName(other->data.name, name)) raise(Err::FieldDefinedTwice, {name}, kFields);
    }
    f.data.name = name;
}

int Field::Type() const { return fieldOf(d_).data.type; }

void Field::setType(int type) {
    refuseOnceStored(fieldOf(d_), "Type");
    d_->data.type = type;
}

int Field::Size() const {
    FieldData f = fieldOf(d_).data;
    if (!storedTable(d_->table) && !d_->inRecordset()) normaliseField(f);
    return f.size;
}

void Field::setSize(int size) {
    refuseOnceStored(fieldOf(d_), "Size");
    d_->data.size = size;
}

QString Field::DefaultValue() const { return fieldOf(d_).data.defaultValue; }

void Field::setDefaultValue(const QVariant& value) {
    const QString text = defaultText(value);
    changeRule(d_, [&](FieldData& f) { f.defaultValue = text; }, "DefaultValue");
}

bool Field::Required() const { return fieldOf(d_).data.required; }
void Field::setRequired(bool required) {
    changeRule(d_, [&](FieldData& f) { f.required = required; }, "Required");
}

bool Field::AllowZeroLength() const { return fieldOf(d_).data.allowZeroLength; }
void Field::setAllowZeroLength(bool allow) {
    changeRule(d_, [&](FieldData& f) { f.allowZeroLength = allow; }, "AllowZeroLength");
}

int Field::Attributes() const {
    FieldData f = fieldOf(d_).data;
    if (!storedTable(d_->table) && !d_->inRecordset()) f.attributes = fieldAttributes(f.type, f.attributes);
    return f.attributes;
}

void Field::setAttributes(int attributes) {
    refuseOnceStored(fieldOf(d_), "Attributes");
    d_->data.attributes = attributes;
}

int Field::OrdinalPosition() const { return fieldOf(d_).data.ordinal; }

namespace {

// The record set of a record set's field; 3420 once the set is gone.
RecordsetImpl& recordsetOf(const FieldImpl& f) {
    // Runs for every value read: the set is known alive without taking a reference to it.
    if (f.recordset.expired()) raise(Err::ObjectClosed, {}, kFields);
    return *f.recordsetObject;
}

}  // namespace

QVariant Field::Value() const {
    const FieldImpl& f = fieldOf(d_);
    if (f.inRecordset()) return recordsetOf(f).value(f.column);
    return f.value;
}

void Field::setValue(const QVariant& value) {
    FieldImpl& f = fieldOf(d_);
    if (f.inRecordset()) return recordsetOf(f).setValue(f.column, value);
    f.value = value;
}

// --- Index ---------------------------------------------------------------------------------------

namespace {

IndexImpl& indexOf(const std::shared_ptr<IndexImpl>& d) {
    if (!d) raise(Err::ObjectClosed, {}, kIndexes);
    return *d;
}

void refuseOnceStored(const IndexImpl& i, const char* property) {
    if (storedTable(i.table)) raise(Err::PropertyReadOnly, {QLatin1String(property)}, kIndexes);
}

}  // namespace

Index::Index() : d_(std::make_shared<IndexImpl>()) {}
Index::Index(const QString& name) : Index() { d_->data.name = name; }

QString Index::Name() const { return indexOf(d_).data.name; }

void Index::setName(const QString& name) {
    IndexImpl& i = indexOf(d_);
    if (auto t = storedTable(i.table)) {
        t->database()->renameIndex(*t, i, name);
        return;
    }
    if (auto t = i.table.lock()) {
        checkName(name);
        for (const auto& other : t->indexes)
            if (other.get() != &i && sameName(other->data.name, name)) raise(Err::IndexExists, {name}, kIndexes);
    }
    i.data.name = name;
}

QString Index::Fields() const { return indexOf(d_).data.fields; }
void Index::setFields(const QString& fields) {
    refuseOnceStored(indexOf(d_), "Fields");
    d_->data.fields = fields;
}

bool Index::Primary() const { return indexOf(d_).data.primary; }
void Index::setPrimary(bool primary) {
    refuseOnceStored(indexOf(d_), "Primary");
    d_->data.primary = primary;
}

bool Index::Unique() const { return indexOf(d_).data.unique; }
void Index::setUnique(bool unique) {
    refuseOnceStored(indexOf(d_), "Unique");
    d_->data.unique = unique;
}

// --- TableDef ------------------------------------------------------------------------------------

namespace {

TableDefImpl& tableOf(const std::shared_ptr<TableDefImpl>& d) {
    if (!d) raise(Err::ObjectClosed, {}, kTableDefs);
    return *d;
}

void refuseOnceStored(const TableDefImpl& t, const char* property) {
    if (t.inDatabase) raise(Err::PropertyReadOnly, {QLatin1String(property)}, kTableDefs);
}

}  // namespace

QString TableDef::Name() const { return tableOf(d_).header.name; }

void TableDef::setName(const QString& name) {
    TableDefImpl& t = tableOf(d_);
    if (t.inDatabase) {
        t.database()->renameTable(t, name);
        return;
    }
    t.header.name = name;
}

int TableDef::Attributes() const { return tableOf(d_).header.attributes; }
void TableDef::setAttributes(int attributes) {
    refuseOnceStored(tableOf(d_), "Attributes");
    d_->header.attributes = attributes;
}

QString TableDef::Connect() const { return tableOf(d_).header.connect; }
void TableDef::setConnect(const QString& connect) {
    refuseOnceStored(tableOf(d_), "Connect");
    d_->header.connect = connect;
}

QString TableDef::SourceTableName() const { return tableOf(d_).header.sourceTableName; }
void TableDef::setSourceTableName(const QString& name) {
    refuseOnceStored(tableOf(d_), "SourceTableName");
    d_->header.sourceTableName = name;
}

bool TableDef::Updatable() const {
    const TableDefImpl& t = tableOf(d_);
    if (!t.inDatabase) return true;
    auto db = t.db.lock();
    return !t.linked() && !t.system() && db && !db->readOnly;
}

Collection<Field> TableDef::Fields() const {
    if (!d_) raise(Err::ObjectClosed);
    return Collection<Field>(std::make_shared<TableItemsImpl<FieldItems>>(d_));
}

Collection<Index> TableDef::Indexes() const {
    if (!d_) raise(Err::ObjectClosed);
    return Collection<Index>(std::make_shared<TableItemsImpl<IndexItems>>(d_));
}

int TableDef::AppendFields(const std::vector<Field>& fields) const {
    if (!d_) raise(Err::ObjectClosed);
    for (const Field& f : fields)
        if (f.isNull()) raise(Err::InvalidOperation, {}, kFields);
    if (d_->inDatabase) {
        std::vector<std::shared_ptr<FieldImpl>> items;
        for (const Field& f : fields) items.push_back(f.impl());
        return d_->database()->appendFields(*d_, items);
    }
    // A new table keeps them in memory, each checked against the ones before it.
    int appended = 0;
    for (const Field& f : fields) {
        try {
            Fields().Append(f);
        } catch (const EngineError&) {
            if (appended == 0) throw;
            break;
        }
        ++appended;
    }
    return appended;
}

Field TableDef::CreateField(const QString& name, int type, int size) const { return Field(name, type, size); }

Index TableDef::CreateIndex(const QString& name) const { return Index(name); }

// --- QueryDef ------------------------------------------------------------------------------------

QString QueryDef::Name() const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->data.name;
}

QString QueryDef::SQL() const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->data.sql;
}

void QueryDef::setSQL(const QString& sql) {
    if (!d_) raise(Err::ObjectClosed);
    // A stored query changes in the database at once, after the same check as at its creation.
    if (d_->data.id != 0) {
        auto db = d_->db.lock();
        if (!db || !db->connection) raise(Err::ObjectClosed);
        db->changeQuerySql(d_->data.id, sql);
    }
    d_->data.sql = sql;
}

// --- Database ------------------------------------------------------------------------------------

namespace {

DatabaseImpl& databaseOf(const std::shared_ptr<DatabaseImpl>& d) {
    if (!d || !d->connection) raise(Err::ObjectClosed);
    return *d;
}

}  // namespace

bool Database::IsOpen() const { return d_ && d_->connection; }

QString Database::Name() const {
    if (!d_) raise(Err::ObjectClosed);
    return d_->name;
}

bool Database::Exclusive() const { return databaseOf(d_).exclusive; }

void Database::Close() {
    if (d_) d_->close();
}

Collection<TableDef> Database::TableDefs() const {
    databaseOf(d_).syncIfStale();
    return Collection<TableDef>(std::make_shared<TableDefsImpl>(d_));
}

Collection<QueryDef> Database::QueryDefs() const {
    databaseOf(d_);
    return Collection<QueryDef>(std::make_shared<QueryDefsImpl>(d_));
}

TableDef Database::CreateTableDef(const QString& name) const {
    auto t = std::make_shared<TableDefImpl>();
    t->header.name = name;
    return TableDef(t);
}

QueryDef Database::CreateQueryDef(const QString& name, const QString& sql) const {
    QueryData q = databaseOf(d_).createQuery(name, sql);
    return QueryDef(std::make_shared<QueryDefImpl>(QueryDefImpl{std::move(q), d_}));
}

void Database::Execute(const QString& sql, int) { databaseOf(d_).execute(sql); }

qint64 Database::RecordsAffected() const { return databaseOf(d_).recordsAffected; }

// --- Workspace, DBEngine -------------------------------------------------------------------------

Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly) const {
    auto d = DatabaseImpl::open(path, exclusive, readOnly);
    DatabaseImpl::enterWorkspace(d);
    return Database(std::move(d));
}

Database Workspace::CreateDatabase(const QString& path, const QString& locale, int) const {
    auto d = DatabaseImpl::create(path, locale.isEmpty() ? dbLangGeneral : locale);
    DatabaseImpl::enterWorkspace(d);
    return Database(std::move(d));
}

void Workspace::BeginTrans() const { beginTrans(); }

void Workspace::CommitTrans() const { commitTrans(); }

void Workspace::Rollback() const { rollbackTrans(); }

Workspace DBEngine::Workspaces(int index) {
    if (index != 0) raise(Err::ItemNotFound, {}, QStringLiteral("DAO.Workspaces"));
    return Workspace();
}

QString DBEngine::LockFilePath(const QString& path) { return lockFilePath(path); }

bool DBEngine::IsInUse(const QString& path) { return LockFile::inUse(lockFilePath(path)); }

bool DBEngine::RemoveLockFile(const QString& path) { return LockFile::removeStale(lockFilePath(path)); }

}  // namespace engine
