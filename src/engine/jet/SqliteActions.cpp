// The translator's action queries: INSERT (values converted to the target columns' stored form,
// default values for the columns left out), UPDATE over inner joins and DELETE over any joins.

#include "engine/jet/SqliteWriter.h"

namespace jet::detail {

SchemaTable Writer::targetTable(const Statement& st) {
    if (auto tab = schema_.table(st.table)) return *tab;
    if (schema_.querySql(st.table)) err::notUpdatable();
    err::unknownTable(st.table);
}

// A value in the stored form of a column of type `type`.
QString Writer::stored(Val v, int type) {
    v = value(v);
    if (v.isNullLit()) return QStringLiteral("NULL");
    if (v.lit) return literalAs(*v.lit, type);
    if (v.type == type) return v.sql;
    return QStringLiteral("jet_store(") + v.sql + QStringLiteral(", ") + QString::number(v.type) + QStringLiteral(", ") + QString::number(type) +
           QLatin1Char(')');
}

void Writer::insert(const Statement& st, Translation& t) {
    SchemaTable tab = targetTable(st);
    t.kind = Kind::Insert;
    t.targetTable = tab.name;
    std::vector<const SchemaColumn*> cols;
    if (st.hasColumnList) {
        for (const auto& name : st.columns) {
            const SchemaColumn* found = nullptr;
            for (const auto& c : tab.columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0) found = &c;
            if (!found) err::unknownInsertField(name);
            for (const auto* c : cols)
                if (c == found) err::insertSyntax();
            cols.push_back(found);
        }
    } else {
        for (const auto& c : tab.columns) cols.push_back(&c);
    }
    // Omitted columns that have a default value receive it.
    std::vector<std::pair<const SchemaColumn*, QString>> defaults;
    Scope empty;
    scope_ = &empty;
    clause_ = Clause::Value;
    for (const auto& c : tab.columns) {
        if (std::find(cols.begin(), cols.end(), &c) != cols.end() || c.autoIncrement) continue;
        QString text = c.defaultValue.trimmed();
        if (text.startsWith(QLatin1Char('='))) text = text.mid(1);
        if (text.isEmpty()) continue;
        ExprPtr d = parseCondition(text);
        if (!d) continue;
        defaults.emplace_back(&c, stored(expr(*d), c.type));
    }
    QStringList names;
    for (const auto* c : cols) names << quoteId(c->name);
    for (const auto& d : defaults) names << quoteId(d.first->name);
    for (const auto* c : cols) t.insertColumns << c->name;
    for (const auto& d : defaults) t.insertColumns << d.first->name;
    const QString head = QStringLiteral("INSERT INTO ") + tableSql(tab) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") ");
    if (st.query) {
        QueryOut q = query(*st.query, &empty, nullptr);
        if (q.columns.size() != cols.size()) err::valueCountMismatch();
        const QString alias = quoteId(uniqueAlias(QStringLiteral("src")));
        QStringList items;
        bool direct = defaults.empty();
        for (size_t i = 0; i < cols.size(); ++i) {
            Val v;
            v.sql = alias + QStringLiteral(".") + quoteId(q.columns[i].name);
            v.type = q.columns[i].type;
            const QString s = stored(v, cols[i]->type);
            if (s != v.sql) direct = false;
            items << s;
        }
        for (const auto& d : defaults) items << d.second;
        if (direct) t.sql = head + q.sql;
        else t.sql = head + QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + q.sql + QStringLiteral(") AS ") + alias;
    } else {
        if (st.values.size() != cols.size()) err::valueCountMismatch();
        QStringList items;
        for (size_t i = 0; i < cols.size(); ++i) items << stored(expr(*st.values[i]), cols[i]->type);
        for (const auto& d : defaults) items << d.second;
        t.sql = head + QStringLiteral("VALUES (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    scope_ = nullptr;
    finishParams();
}

void Writer::flattenJoins(const TableRef& ref, std::vector<const TableRef*>& items, std::vector<const Expr*>& ons) {
    if (ref.kind != TableRef::Join) {
        items.push_back(&ref);
        return;
    }
    if (ref.join != JoinType::Inner) err::notUpdatable();
    flattenJoins(*ref.left, items, ons);
    flattenJoins(*ref.right, items, ons);
    ons.push_back(ref.on.get());
}

size_t Writer::sourceNamed(const std::vector<Source>& sources, const QString& name) {
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    err::notUpdatable();
}

// The WHERE of an UPDATE or DELETE: the ON conditions of its joins, then its own condition.
QString Writer::joinedWhere(const Statement& st, const Target& tg) {
    QStringList conds;
    clause_ = Clause::On;
    for (const Expr* on : tg.ons) conds << asCond(expr(*on));
    if (st.where) {
        clause_ = Clause::Where;
        conds << asCond(expr(*st.where));
    }
    return conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

void Writer::update(const Statement& st, Translation& t) {
    Target tg;
    target(st, tg, [&](const std::vector<Source>& sources) {
        // The table of the first field set: named by its qualifier, or the one that has it.
        const Expr& first = *st.assignments.front().target;
        if (!first.qualifier.isEmpty()) return sourceNamed(sources, first.qualifier);
        std::optional<size_t> owner;
        for (size_t i = 0; i < sources.size(); ++i)
            for (const auto& c : sources[i].cols)
                if (c.name.compare(first.name, Qt::CaseInsensitive) == 0) {
                    if (owner && *owner != i) err::ambiguousField(first.name);
                    owner = i;
                }
        return owner.value_or(0);
    });
    const SchemaTable& tab = tg.table;
    const Source& src = tg.scope.sources[tg.index];
    t.kind = Kind::Update;
    t.targetTable = tab.name;
    clause_ = Clause::Value;
    QStringList sets;
    std::set<QString> seen;
    for (const auto& a : st.assignments) {
        const Expr& target = *a.target;
        if (!target.qualifier.isEmpty() && src.name.compare(target.qualifier, Qt::CaseInsensitive) != 0) {
            if (st.source) err::notUpdatable();  // one table is updated at a time
            param(target.qualifier + QLatin1Char('.') + target.name);
            continue;
        }
        const SchemaColumn* col = nullptr;
        for (const auto& c : tab.columns)
            if (c.name.compare(target.name, Qt::CaseInsensitive) == 0) col = &c;
        if (!col) {
            param(target.name);
            continue;
        }
        if (!seen.insert(col->name.toLower()).second) err::updateSyntax();
        sets << quoteId(col->name) + QStringLiteral(" = ") + stored(expr(*a.value), col->type);
    }
    QString sql = QStringLiteral("UPDATE ") + tableSql(tab) + QStringLiteral(" AS ") + quoteId(src.sqlAlias) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", "));
    if (st.source) {
        QStringList others;
        for (int i = 0; i < tg.items.size(); ++i)
            if (size_t(i) != tg.index) others << tg.items[i];
        sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
    }
    sql += joinedWhere(st, tg);
    scope_ = nullptr;
    finishParams();
    t.sql = sql;
}

void Writer::remove(const Statement& st, Translation& t) {
    t.kind = Kind::Delete;
    if (!st.source) {
        Target tg;
        target(st, tg, [](const std::vector<Source>&) { return size_t(0); });
        t.targetTable = tg.table.name;
        t.sql = QStringLiteral("DELETE FROM ") + tableSql(tg.table) + QStringLiteral(" AS ") + quoteId(tg.scope.sources.front().sqlAlias) +
                joinedWhere(st, tg);
        scope_ = nullptr;
        finishParams();
        return;
    }
    // Over joins, inner or outer: the records of the target (the table named by "T.*", else the
    // first one) that the joins and the condition keep, each deleted once.
    Scope scope;
    scope_ = &scope;
    clause_ = Clause::On;
    // The joins' ON conditions see the sources read so far through the scope: the sources are
    // gathered apart from it, then become its own.
    std::vector<Source> sources;
    const QString from = fromItem(*st.source, sources);
    scope.sources = std::move(sources);
    const size_t index = st.deleteTarget.isEmpty() ? size_t(0) : sourceNamed(scope.sources, st.deleteTarget);
    const Source& s = scope.sources[index];
    if (!s.isTable) err::notUpdatable();
    t.targetTable = s.tableName;
    const QString key = quoteId(s.sqlAlias) + QLatin1Char('.') + s.key;
    QString sql = QStringLiteral("DELETE FROM ") + s.tableSql + QStringLiteral(" AS ") + quoteId(s.sqlAlias) + QStringLiteral(" WHERE ") + key +
                  QStringLiteral(" IN (SELECT ") + key + QStringLiteral(" FROM ") + from;
    if (st.where) {
        clause_ = Clause::Where;
        sql += QStringLiteral(" WHERE ") + asCond(expr(*st.where));
    }
    t.sql = sql + QLatin1Char(')');
    scope_ = nullptr;
    finishParams();
}

}  // namespace jet::detail
