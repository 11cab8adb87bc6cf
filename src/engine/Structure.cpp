// Structure operations: tables, fields and indexes added, changed and deleted, each in one
// transaction with the catalogue, so that a refused operation leaves the file as it was.
#include "engine/Catalogue.h"
#include "engine/DaoImpl.h"
#include "engine/Ddl.h"

#include <QRegularExpression>
#include <algorithm>

namespace engine::detail {

namespace {

void execAll(Connection& c, const QStringList& statements) {
    for (const auto& s : statements) c.exec(s);
}

// Names SQLite keeps for itself, and those of the engine's own indexes, checks and work tables.
void checkReservedName(const QString& name) {
    checkName(name);
    static const QRegularExpression reserved(QStringLiteral("^(sqlite_|MSys(Idx|Chk|Tmp)~)"), QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(name).hasMatch()) raise(Err::InvalidName, {name});
}

// Other objects of a file (a table or index made by another program), found through SQLite's own
// lookups, which compare names as it does.
void checkSqliteObjects(Connection& c, const QString& schema, const QString& name) {
    Statement s(c, QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_info(?1, ?2)) + (SELECT count(*) FROM pragma_index_info(?1, ?2))"));
    s.bind(1, name).bind(2, schema);
    if (s.step() && s.integer(0) > 0) raise(Err::TableExists, {name});
}

// A table name must be free among the tables of the catalogue and the SQLite objects of the file
// (indexes and checks of ours, tables made by other programs).
void checkTableName(DatabaseImpl& d, Connection& c, const QString& name, const TableDefImpl* self) {
    checkReservedName(name);
    for (const auto& t : d.tables)
        if (t.get() != self && sameName(t->header.name, name)) raise(Err::TableExists, {name});
    // Tables and saved queries share one set of names: a query can stand where a table does.
    if (d.findQuery(name)) raise(Err::QueryExists, {name});
    if (self && sameName(self->header.name, name)) return;
    checkSqliteObjects(c, QStringLiteral("main"), name);
}

// Raises the error of the first record of a table that breaks the rules of the given fields.
void validateRows(Connection& c, const TableData& t, const std::vector<FieldData>& fields) {
    QStringList when, cases;
    for (const auto& f : fields) {
        for (const auto& check : fieldChecks(t, f, QString())) {
            when << check.condition;
            cases << QStringLiteral("WHEN %1 THEN %2").arg(check.condition, quoteText(check.raise));
        }
    }
    if (when.isEmpty()) return;
    Statement s(c, QStringLiteral("SELECT CASE %1 END FROM %2 WHERE %3 LIMIT 1")
                       .arg(cases.join(QLatin1Char(' ')), quoteName(t.name), when.join(QStringLiteral(" OR "))));
    if (s.step()) {
        if (auto e = errorFromMessage(s.text(0))) throw *e;
        raise(Err::InvalidOperation);
    }
}

std::vector<FieldData> primaryKeyFields(const TableData& t, const IndexData& pk) {
    std::vector<FieldData> fields;
    for (const auto& k : parseIndexFields(pk.fields))
        if (const FieldData* f = t.field(k.field)) fields.push_back(*f);
    return fields;
}

const FieldData* autoIncrementField(const TableData& t) {
    for (const auto& f : t.fields)
        if (isAutoIncrement(f)) return &f;
    return nullptr;
}

// Rebuilds a table to a new definition, keeping its records (and their row ids): the fields of
// `after` that `before` has (same catalogue id) are copied, new ones stay Null (a new counter
// numbers the records). Existing records are then checked against the rules of `validate`.
void rebuild(Connection& c, const TableData& before, const TableData& after, const std::vector<FieldData>& validate) {
    const QString temporary = QStringLiteral("MSysTmp~%1").arg(after.id);
    const FieldData* counter = autoIncrementField(after);
    bool counterKept = false;
    qint64 sequence = -1;
    if (counter && autoIncrementField(before)) {
        if (!c.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = 'sqlite_sequence'")).isNull()) {
            Statement s(c, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?1"));
            s.bind(1, before.name);
            if (s.step()) sequence = s.integer(0);
        }
    }
    execAll(c, dropCheckTriggersSql(before));
    c.exec(createTableSql(after, temporary));

    QStringList target, source;
    for (const auto& f : after.fields) {
        const FieldData* old = nullptr;
        for (const auto& b : before.fields)
            if (b.id == f.id) old = &b;
        if (old) {
            target << quoteName(f.name);
            source << quoteName(old->name);
            if (counter && counter->id == f.id) counterKept = true;
        } else if (!isAutoIncrement(f)) {
            target << quoteName(f.name);
            source << QStringLiteral("NULL");
        }
    }
    const QString beforeRowid = rowidName(before);
    const QString afterRowid = rowidName(after);
    if (!counter && !beforeRowid.isEmpty() && !afterRowid.isEmpty()) {
        target.prepend(afterRowid);
        source.prepend(beforeRowid);
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
               .arg(quoteName(temporary), target.join(QStringLiteral(", ")), source.join(QStringLiteral(", ")), quoteName(before.name),
                    beforeRowid.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + beforeRowid));
    c.exec(QStringLiteral("DROP TABLE %1").arg(quoteName(before.name)));
    c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(temporary), quoteName(after.name)));
    for (const auto& i : after.indexes) c.exec(createIndexSql(after.name, i, parseIndexFields(i.fields)));
    execAll(c, dropCheckTriggersSql(after));
    if (counterKept && sequence >= 0) {
        // A counter never gives a number twice, also after its last records were deleted.
        Statement s(c, QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"));
        s.bind(1, sequence).bind(2, after.name).run();
    }
    validateRows(c, after, validate);
}

// The definition of a table as the file holds it now (the model was just brought up to date):
// 3420 when another connection deleted the table meanwhile. The table is read again once the
// change is made, unless the change brings its objects up to date itself (`followed`).
TableData current(DatabaseImpl& d, const TableDefImpl& t, bool followed = false) {
    if (t.deleted) raise(Err::ObjectClosed);
    TableData data = t.snapshot();
    d.claimTable(data);
    if (followed) d.follow(t.header.id);
    else d.touch(t.header.id);
    return data;
}

bool hasField(const TableData& t, qint64 id) {
    for (const auto& f : t.fields)
        if (f.id == id) return true;
    return false;
}

void checkLocal(const TableDefImpl& t) {
    if (t.linked()) raise(Err::LinkedTableOperation);
    if (t.system()) raise(Err::SystemObject, {t.header.name});
}

// Checks a new local table's fields and indexes as they would be appended one by one, and gives
// them their final form (sizes, attributes, ordinals, canonical index field lists).
TableData prepareNewTable(TableData t) {
    if (t.fields.empty()) raise(Err::NoField);
    TableData ready = t;
    ready.fields.clear();
    ready.indexes.clear();
    ready.attributes = 0;
    int ordinal = 0;
    for (auto f : t.fields) {
        normaliseField(f);
        checkField(ready, f);
        f.ordinal = ordinal++;
        ready.fields.push_back(f);
    }
    for (auto i : t.indexes) {
        i.fields = indexFieldsText(checkIndex(ready, i));
        ready.indexes.push_back(i);
    }
    return ready;
}

}  // namespace

TableData createTableIn(Connection& c, const QString& schema, const TableData& table) {
    if (!table.indexes.empty()) raise(Err::InvalidOperation);
    checkReservedName(table.name);
    TableData t = prepareNewTable(table);
    Catalogue catalogue(c, schema);
    if (catalogue.loadTable(t.name)) raise(Err::TableExists, {t.name});
    for (const auto& q : catalogue.loadQueries())
        if (sameName(q.name, t.name)) raise(Err::QueryExists, {t.name});
    checkSqliteObjects(c, schema, t.name);
    if (!catalogue.findsTableRows()) catalogue.addRowIndexes();
    catalogue.insertTable(t);
    c.exec(createTableSql(t, t.name, schema));
    // The other connections to that file read its catalogue again.
    catalogue.bumpChanges();
    return t;
}

void DatabaseImpl::appendTable(const std::shared_ptr<TableDefImpl>& td) {
    if (td->inDatabase) raise(Err::ObjectAppended);
    TableData t = td->snapshot();
    checkName(t.name);
    if (t.linked()) {
        readSourceTable(t.connect, t.sourceTableName);  // the source must be there now
        t.attributes = dbAttachedTable;
        t.fields.clear();
        t.indexes.clear();
    } else {
        t = prepareNewTable(std::move(t));
    }
    change(
        [&](Connection& c) {
            checkTableName(*this, c, t.name, nullptr);
            Catalogue catalogue(c);
            catalogue.insertTable(t);
            touch(t.id);
            if (t.linked()) return;
            c.exec(createTableSql(t, t.name));
            for (auto& i : t.indexes) {
                i.sqliteName = sqliteIndexName(i.id);
                catalogue.updateIndex(i);
                c.exec(createIndexSql(t.name, i, parseIndexFields(i.fields)));
            }
        },
        [&] {
            // The new objects become the database's own.
            if (t.linked()) {
                td->fields.clear();
                td->indexes.clear();
            } else {
                for (size_t k = 0; k < td->fields.size(); ++k) td->fields[k]->data = t.fields[k];
                for (size_t k = 0; k < td->indexes.size(); ++k) td->indexes[k]->data = t.indexes[k];
            }
            td->header = t;
            td->header.fields.clear();
            td->header.indexes.clear();
            td->db = weak_from_this();
            td->inDatabase = true;
            td->sourceLoaded = false;
            tables.push_back(td);
        });
}

void DatabaseImpl::deleteTable(const QString& name) {
    QString linkedSource;
    change([&](Connection& c) {
        const auto t = findTable(name);
        if (!t) raise(Err::ItemNotFound);
        if (t->system()) raise(Err::SystemObject, {t->header.name});
        if (!t->linked()) claimTable(t->snapshot());
        touch(t->header.id);
        Catalogue(c).deleteTable(t->header.id);
        // Deleting a linked table removes only the link.
        if (!t->linked()) {
            c.exec(QStringLiteral("DROP TABLE %1").arg(quoteName(t->header.name)));
            Catalogue(c).forgetKeys(t->header.id);  // after the DROP, which counts as a deletion
        } else {
            linkedSource = t->header.connect;
        }
    });
    if (linkedSource.isEmpty()) return;
    // The source file stays attached (and locked) only while a link still uses it.
    try {
        const QString file = connectPath(linkedSource);
        for (const auto& t : tables)
            if (t->linked() && connectPath(t->header.connect) == file) return;
        conn().detachFile(file);
    } catch (const EngineError&) {
        // A source still in use by a statement stays attached until the database closes.
    }
}

void DatabaseImpl::renameTable(TableDefImpl& td, const QString& name) {
    if (td.header.name == name) return;
    if (td.system()) raise(Err::SystemObject, {td.header.name});
    change([&](Connection& c) {
        current(*this, td);
        checkTableName(*this, c, name, &td);
        if (!td.linked()) {
            const QString old = quoteName(td.header.name);
            if (sameName(td.header.name, name)) {  // SQLite sees a change of case as no change
                const QString step = quoteName(QStringLiteral("MSysTmp~%1").arg(td.header.id));
                c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(old, step));
                c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(step, quoteName(name)));
            } else {
                c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(old, quoteName(name)));
            }
        }
        Catalogue(c).renameTable(td.header.id, name);
    });
}

void DatabaseImpl::appendField(TableDefImpl& td, const std::shared_ptr<FieldImpl>& field) { appendFields(td, {field}); }

int DatabaseImpl::appendFields(TableDefImpl& td, const std::vector<std::shared_ptr<FieldImpl>>& fields) {
    if (fields.empty()) return 0;
    if (fields.front()->table.lock()) raise(Err::ObjectAppended);
    checkLocal(td);
    std::vector<FieldData> added;
    change(
        [&](Connection& c) {
            // The new fields are the only change: their objects join the table afterwards.
            const TableData before = current(*this, td, true);
            TableData after = before;
            Catalogue catalogue(c);
            for (const auto& field : fields) {
                // Each field is checked against the table with the fields before it, as if they
                // were appended one by one; the first refusal ends the run (raised when it is the
                // first field: then nothing changes).
                if (field->table.lock()) break;
                FieldData f = field->data;
                normaliseField(f);
                try {
                    checkField(after, f);
                } catch (const EngineError&) {
                    if (added.empty()) throw;
                    break;
                }
                f.ordinal = after.fields.empty() ? 0 : after.fields.back().ordinal + 1;
                catalogue.insertField(before.id, f);
                after.fields.push_back(f);
                added.push_back(f);
            }
            const bool rebuilt = std::any_of(added.begin(), added.end(), [](const FieldData& f) { return defaultExpression(f) || isAutoIncrement(f); });
            if (!rebuilt) {
                // No default: the columns are added as they are, the existing records read Null there.
                execAll(c, dropCheckTriggersSql(before));
                for (const auto& f : added) c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(before.name), columnSql(f)));
                execAll(c, dropCheckTriggersSql(after));
                validateRows(c, after, added);
            } else {
                // A default must reach new records only (SQLite would show it in the existing ones):
                // one rebuild for all the new fields.
                rebuild(c, before, after, added);
            }
        },
        [&] {
            for (size_t k = 0; k < added.size(); ++k) {
                fields[k]->data = added[k];
                fields[k]->table = td.weak_from_this();
                td.fields.push_back(fields[k]);
            }
        });
    return int(added.size());
}

void DatabaseImpl::deleteField(TableDefImpl& td, const QString& name) {
    checkLocal(td);
    change([&](Connection& c) {
        const TableData before = current(*this, td);
        const FieldData* f = before.field(name);
        if (!f) raise(Err::ItemNotFound);
        for (const auto& i : before.indexes)
            for (const auto& k : parseIndexFields(i.fields))
                if (sameName(k.field, f->name)) raise(Err::FieldInIndex, {f->name});
        if (before.fields.size() == 1) raise(Err::LastField, {before.name});
        Catalogue(c).deleteField(f->id);
        TableData after = before;
        after.fields.erase(after.fields.begin() + (f - before.fields.data()));
        rebuild(c, before, after, {});
    });
}

void DatabaseImpl::renameField(TableDefImpl& td, FieldImpl& field, const QString& name) {
    if (field.data.name == name) return;
    checkLocal(td);
    checkName(name);
    change([&](Connection& c) {
        const TableData before = current(*this, td);
        if (!hasField(before, field.data.id)) raise(Err::ObjectClosed);
        const FieldData* other = before.field(name);
        if (other && other->id != field.data.id) raise(Err::FieldDefinedTwice, {name});
        TableData after = before;
        for (auto& f : after.fields)
            if (f.id == field.data.id) f.name = name;
        execAll(c, dropCheckTriggersSql(before));
        const QString table = quoteName(before.name);
        const QString old = quoteName(field.data.name);
        if (other) {  // a change of case only: through a temporary name
            const QString step = quoteName(QStringLiteral("MSysTmp~%1").arg(field.data.id));
            c.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, old, step));
            c.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, step, quoteName(name)));
        } else {
            c.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, old, quoteName(name)));
        }
        Catalogue catalogue(c);
        for (const auto& f : after.fields)
            if (f.id == field.data.id) catalogue.updateField(f);
        for (auto& i : after.indexes) {
            auto keys = parseIndexFields(i.fields);
            bool used = false;
            for (auto& k : keys)
                if (sameName(k.field, field.data.name)) {
                    k.field = name;
                    used = true;
                }
            if (!used) continue;
            i.fields = indexFieldsText(keys);
            catalogue.updateIndex(i);
        }
        execAll(c, dropCheckTriggersSql(after));
    });
}

void DatabaseImpl::changeField(TableDefImpl& td, FieldImpl& field, const std::function<void(FieldData&)>& set) {
    checkLocal(td);
    change([&](Connection& c) {
        const TableData before = current(*this, td);
        TableData after = before;
        FieldData* changed = nullptr;
        for (auto& f : after.fields)
            if (f.id == field.data.id) changed = &f;
        if (!changed) raise(Err::ObjectClosed);
        const FieldData old = *changed;
        set(*changed);
        Catalogue(c).updateField(*changed);
        if (defaultExpression(old) != defaultExpression(*changed)) {
            rebuild(c, before, after, {*changed});
        } else {
            execAll(c, dropCheckTriggersSql(after));
            validateRows(c, after, {*changed});
        }
    });
}

void DatabaseImpl::appendIndex(TableDefImpl& td, const std::shared_ptr<IndexImpl>& index) {
    if (index->table.lock()) raise(Err::ObjectAppended);
    checkLocal(td);
    IndexData i = index->data;
    change(
        [&](Connection& c) {
            // The new index is the only change: its object joins the table afterwards.
            const TableData before = current(*this, td, true);
            const auto keys = checkIndex(before, i);
            i.fields = indexFieldsText(keys);
            Catalogue catalogue(c);
            catalogue.insertIndex(before.id, i);
            i.sqliteName = sqliteIndexName(i.id);
            catalogue.updateIndex(i);
            c.exec(createIndexSql(before.name, i, keys));
            if (i.primary) {
                TableData after = before;
                after.indexes.push_back(i);
                execAll(c, dropCheckTriggersSql(after));
                validateRows(c, after, primaryKeyFields(after, i));
            }
        },
        [&] {
            index->data = i;
            index->table = td.weak_from_this();
            td.indexes.push_back(index);
        });
}

void DatabaseImpl::deleteIndex(TableDefImpl& td, const QString& name) {
    checkLocal(td);
    change([&](Connection& c) {
        const TableData before = current(*this, td);
        const IndexData* i = before.index(name);
        if (!i) raise(Err::ItemNotFound);
        // A primary key is an index and a check: both go, the table stays as it is.
        c.exec(QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(quoteName(i->sqliteName)));
        Catalogue(c).deleteIndex(i->id);
        if (i->primary) {
            TableData after = before;
            after.indexes.erase(after.indexes.begin() + (i - before.indexes.data()));
            execAll(c, dropCheckTriggersSql(after));
        }
    });
}

void DatabaseImpl::renameIndex(TableDefImpl& td, IndexImpl& index, const QString& name) {
    if (index.data.name == name) return;
    checkLocal(td);
    checkName(name);
    change([&](Connection& c) {
        const TableData before = current(*this, td);
        const IndexData* other = before.index(name);
        if (other && other->id != index.data.id) raise(Err::IndexExists, {name});
        IndexData renamed = index.data;
        renamed.name = name;
        Catalogue(c).updateIndex(renamed);
    });
}

}  // namespace engine::detail
