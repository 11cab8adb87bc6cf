// Saved queries, action queries and SELECT ... INTO, through the SQL translator.
#include "engine/Catalogue.h"
#include "engine/DaoImpl.h"
#include "engine/Ddl.h"
#include "engine/Errors.h"
#include "engine/Storage.h"
#include "engine/jet/Translator.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace engine::detail {

// --- the translator's view of the database -------------------------------------------------------

std::optional<jet::SchemaTable> EngineSchema::table(const QString& name) const {
    const auto location = db_.locateTable(name);
    if (!location) return std::nullopt;
    jet::SchemaTable t;
    t.name = db_.findTable(name)->header.name;
    t.sqliteSchema = location->schema;
    t.sqliteName = location->sqliteName;
    for (const auto& f : location->definition.fields)
        t.columns.push_back({f.name, f.type, hasTextSize(f.type) ? f.size : 0, isAutoIncrement(f), f.defaultValue});
    return t;
}

std::optional<QString> EngineSchema::querySql(const QString& name) const {
    if (const auto q = db_.findQuery(name)) return q->sql;
    return std::nullopt;
}

QString statementText(DatabaseImpl& db, const QString& sqlOrName) {
    QString n = sqlOrName.trimmed();
    if (n.size() > 2 && n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    if (n.isEmpty()) return sqlOrName;
    db.syncIfStale();
    if (const auto t = db.findTable(n)) return QStringLiteral("SELECT * FROM [%1]").arg(t->header.name);
    if (const auto q = db.findQuery(n)) return q->sql;
    return sqlOrName;
}

// --- saved queries -------------------------------------------------------------------------------

std::optional<QueryData> DatabaseImpl::findQuery(const QString& n) {
    const auto& all = allQueries();
    const auto at = queryByName.constFind(n.toCaseFolded());
    if (at == queryByName.constEnd()) return std::nullopt;
    return all[*at];
}

void DatabaseImpl::checkNameFree(Connection&, const QString& n, qint64 exceptQueryId) {
    if (findTable(n)) raise(Err::QueryExists, {n});
    if (const auto q = findQuery(n); q && q->id != exceptQueryId) raise(Err::QueryExists, {n});
}

namespace {

// A query's text is checked as the engine would run it: translated, then prepared by SQLite.
void checkQuerySql(DatabaseImpl& d, const QString& sql) {
    const jet::Translation t = jet::translate(sql, EngineSchema(d));
    Statement prepared(d.conn(), t.sql);
}

}  // namespace

QueryData DatabaseImpl::createQuery(const QString& n, const QString& sql) {
    checkName(n);
    QueryData q{0, n, sql};
    change([&](Connection& c) {
        checkNameFree(c, n);
        checkQuerySql(*this, sql);
        Catalogue(c).insertQuery(q);
    });
    return q;
}

void DatabaseImpl::changeQuerySql(qint64 id, const QString& sql) {
    change([&](Connection& c) {
        checkQuerySql(*this, sql);
        if (!Catalogue(c).updateQuerySql(id, sql)) raise(Err::ItemNotFound);
    });
}

// --- action queries ------------------------------------------------------------------------------

namespace {

bool samePath(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The definition of the table that a SELECT ... INTO makes from the query's output columns.
std::shared_ptr<TableDefImpl> intoDefinition(const jet::Translation& t) {
    auto td = std::make_shared<TableDefImpl>();
    td->header.name = t.intoTable;
    for (const auto& col : t.columns) {
        FieldData f;
        f.name = col.name;
        f.type = validType(col.type) ? col.type : int(dbText);  // a column of Nulls only: text
        // A text of unknown length takes the largest size.
        f.size = hasTextSize(f.type) ? (col.size > 0 && col.size <= kMaxTextSize ? col.size : kMaxTextSize) : 0;
        f.allowZeroLength = storage::isText(f.type);
        auto field = std::make_shared<FieldImpl>();
        field->data = f;
        field->table = td;
        td->fields.push_back(field);
    }
    return td;
}

QString columnList(const std::vector<FieldData>& fields) {
    QStringList names;
    for (const auto& f : fields) names << quoteName(f.name);
    return names.join(QStringLiteral(", "));
}

std::function<void()>& selectIntoFault() {
    static std::function<void()> hook;
    return hook;
}

// The checks of the tables (their triggers) set aside on a connection while a statement is
// prepared and run.
class ChecksAside {
public:
    explicit ChecksAside(Connection& c) : db_(c.handle()) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &was_);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    ~ChecksAside() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, was_, nullptr); }
    ChecksAside(const ChecksAside&) = delete;
    ChecksAside& operator=(const ChecksAside&) = delete;

private:
    sqlite3* db_;
    int was_ = 1;
};

// Copies the records of a SELECT ... INTO into its new, empty table in the schema `into` ("main"
// or the alias of the attached file) and returns their number. The table's checks would run
// record by record; they are set aside for the copy, and the records are checked after it in one
// pass, only for the fields whose values are not read as stored from a field of the same type
// and size (those meet the rules already). The first record that breaks a rule raises its error:
// the caller's transaction then takes everything back.
qint64 copyRows(Connection& c, const QString& into, const TableData& data, const jet::Translation& t) {
    const QString target = quoteName(into) + QLatin1Char('.') + quoteName(data.name);
    qint64 copied = 0;
    {
        const ChecksAside aside(c);
        Statement s(c, QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + columnList(data.fields) + QStringLiteral(") ") + t.sql);
        s.run();
        copied = c.changes();
    }
    QStringList when, cases;
    for (size_t i = 0; i < data.fields.size() && i < t.columns.size(); ++i) {
        if (t.columns[i].stored) continue;
        for (const auto& check : fieldChecks(data, data.fields[i], QString())) {
            when << check.condition;
            cases << QStringLiteral("WHEN ") + check.condition + QStringLiteral(" THEN ") + quoteText(check.raise);
        }
    }
    if (when.isEmpty()) return copied;
    Statement check(c, QStringLiteral("SELECT CASE ") + cases.join(QLatin1Char(' ')) + QStringLiteral(" END FROM ") + target +
                           QStringLiteral(" WHERE ") + when.join(QStringLiteral(" OR ")) + QStringLiteral(" LIMIT 1"));
    if (check.step()) {
        if (auto e = errorFromMessage(check.text(0))) throw *e;
        raise(Err::InvalidOperation);
    }
    return copied;
}

}  // namespace

void setSelectIntoFault(std::function<void()> hook) { selectIntoFault() = std::move(hook); }

void DatabaseImpl::execute(const QString& text) {
    Connection& c = conn();
    recordsAffected = 0;
    const EngineSchema schema(*this);
    const jet::Translation t = jet::translate(statementText(*this, text), schema);
    if (t.kind == jet::Kind::Select) raise(Err::SelectInExecute);
    const bool here = t.kind != jet::Kind::SelectInto || t.intoPath.isEmpty() || samePath(t.intoPath, name);
    if (readOnly && here) raise(Err::ReadOnly);
    if (t.kind != jet::Kind::SelectInto) {
        if (const auto target = findTable(t.targetTable); target && target->system()) raise(Err::SystemObject, {target->header.name});
        qint64 affected = 0;
        {
            Transaction work(c);
            Statement s(c, t.sql);
            s.run();
            affected = c.changes();
            work.commit();
        }
        ++writes;
        recordsAffected = affected;
        return;
    }

    // SELECT ... INTO: a new table with its catalogue rows, in this database or in the file named
    // by IN, then the rows; a failure leaves no table behind.
    auto table = intoDefinition(t);
    qint64 affected = 0;
    if (here) {
        try {
            Transaction work(c);
            appendTable(table);
            affected = copyRows(c, QStringLiteral("main"), table->snapshot(), t);
            work.commit();
        } catch (...) {
            try {
                sync();
            } catch (const EngineError&) {
            }
            throw;
        }
        ++writes;
        recordsAffected = affected;
        return;
    }
    // Another database: its changes could not be part of the workspace's transaction.
    if (transactionLevel() > 0) raise(Err::RefusedInTransaction);
    // Another database: checked as an opening would check it, then attached to this connection
    // for the time of the copy. The table and its records are written there in one transaction:
    // another connection, a stop at any moment, sees no table or the whole of it.
    QString intoPath;
    {
        const auto target = DatabaseImpl::open(t.intoPath, false, false);
        intoPath = target->name;
        target->close();
    }
    bool added = false;
    QString alias;
    try {
        alias = c.attach(intoPath, &added);
        Transaction work(c);
        const TableData made = createTableIn(c, alias, table->snapshot());
        affected = copyRows(c, alias, made, t);
        if (selectIntoFault()) selectIntoFault()();
        work.commit();
    } catch (...) {
        try {
            if (added) c.detach(alias);
        } catch (const EngineError&) {
        }
        throw;
    }
    if (added) c.detach(alias);
    recordsAffected = affected;
}

}  // namespace engine::detail
