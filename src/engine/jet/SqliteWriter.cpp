// The last stage of the translator: resolves the names of a parsed statement against the schema
// (scopes of sub-queries, aliases, saved queries), gives every expression its field type and
// writes the SQLite text. Values stay in their stored form (Storage.h): booleans -1/0, currency
// as the amount × 10000, dates as REAL day numbers, texts compared with the JETGEN collation.
// This file: statements, sources, queries and names; expressions and functions are in
// SqliteExpressions.cpp, INSERT / UPDATE / DELETE in SqliteActions.cpp.

#include "engine/jet/SqliteWriter.h"

#include "engine/Definitions.h"

#include <algorithm>
#include <cmath>

namespace jet {

using namespace ast;

namespace detail {

// ---- SQLite text of names and values ----

QString quoteId(const QString& s) {
    if (s.contains(QChar(0))) throw EngineError(3125, QStringLiteral("'%1' n'est pas un nom valide.").arg(QString(s).remove(QChar(0))));
    QString out = s;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString quoteStr(const QString& s) {
    // A text holding NUL characters is written as the bytes of its UTF-8 form.
    if (s.contains(QChar(0))) return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(s.toUtf8().toHex()));
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString sqlReal(double d) {
    if (!std::isfinite(d)) return QStringLiteral("NULL");
    QString s = QString::number(d, 'g', 17);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QLatin1String(".0");
    return QLatin1Char('(') + s + QLatin1Char(')');
}

QString sqlInt(qint64 v) {
    // Parenthesised so that a constant never reads as a column number in ORDER BY / GROUP BY
    // positions handled elsewhere, and a negative value never joins a preceding minus.
    return QStringLiteral("(%1)").arg(v);
}

QString sqlStored(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return sqlInt(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return sqlReal(v.toDouble());
        case QMetaType::QByteArray: return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
        default: return quoteStr(v.toString());
    }
}

// SQLite reads an integer constant (with unary signs and parentheses) in ORDER BY or GROUP BY
// as a column number.
bool columnNumberLike(const QString& sql) {
    bool digit = false;
    for (const QChar c : sql) {
        if (c.isDigit()) digit = true;
        else if (c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char(' '))
            return false;
    }
    return digit;
}


const std::set<QString>& aggregateNames() {
    static const std::set<QString> names = {"COUNT", "SUM", "AVG", "MIN", "MAX", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP"};
    return names;
}

bool isAggregateCall(const Expr& e) { return e.kind == ExprKind::Call && aggregateNames().count(e.name.toUpper()) > 0; }

bool hasAggregate(const Expr* e) {
    if (!e) return false;
    if (isAggregateCall(*e)) return true;
    for (const auto& a : e->args)
        if (hasAggregate(a.get())) return true;
    return false;
}

Translation Writer::statement(const Statement& st) {
    Translation t;
    switch (st.kind) {
        case StatementKind::Select: {
            const Query& q = *st.query;
            const SelectCore& first = q.cores.front();
            QueryOut out = query(q, nullptr, nullptr);
            finishParams();
            t.kind = first.hasInto ? Kind::SelectInto : Kind::Select;
            t.sql = out.sql;
            t.columns = out.columns;
            if (first.hasInto) {
                t.intoTable = first.intoTable;
                t.intoPath = first.intoPath;
            }
            setKeys(t, out);
            break;
        }
        case StatementKind::Insert: insert(st, t); break;
        case StatementKind::Update: update(st, t); break;
        case StatementKind::Delete: remove(st, t); break;
    }
    return t;
}

Translation Writer::filtered(const Statement& st, const Expr* filter, const std::vector<OrderItem>& sort) {
    if (st.kind != StatementKind::Select || st.query->cores.front().hasInto) err::notAStatement();
    for (const auto& o : sort)
        if (hasAggregate(o.expr.get())) err::aggregateNotAllowed(QStringLiteral("le tri"));
    if (hasAggregate(filter)) err::aggregateNotAllowed(QStringLiteral("le filtre"));
    const Query& q = *st.query;
    Extra extra{filter, &sort};
    Translation t;
    t.kind = Kind::Select;
    const SelectCore& c = q.cores.front();
    const bool direct = q.cores.size() == 1 && !c.distinct && !c.hasTop && c.groupBy.empty() && !c.having &&
                        !std::any_of(c.items.begin(), c.items.end(), [](const SelectItem& i) { return hasAggregate(i.expr.get()); });
    if (direct) {
        QueryOut out = query(q, nullptr, &extra);
        finishParams();
        t.sql = out.sql;
        t.columns = out.columns;
        setKeys(t, out);
        return t;
    }
    // Grouped, distinct, TOP or UNION: the filter and the sort apply to the query's rows.
    QueryOut base = query(q, nullptr, nullptr);
    Scope scope;
    Source src;
    src.name = QStringLiteral("q");
    src.sqlAlias = uniqueAlias(QStringLiteral("q"));
    for (const auto& oc : base.columns) src.cols.push_back(Col{oc.name, oc.type, oc.size, oc.baseTable, oc.baseColumn, oc.name});
    scope.sources.push_back(src);
    Scope* saved = scope_;
    scope_ = &scope;
    QString sql = QStringLiteral("SELECT * FROM (") + base.sql + QStringLiteral(") AS ") + quoteId(src.sqlAlias);
    if (filter) {
        clause_ = Clause::Where;
        sql += QStringLiteral(" WHERE ") + asCond(expr(*filter));
    }
    QStringList order;
    clause_ = Clause::OrderBy;
    for (const auto& o : sort) order << orderTerm(o, 0);
    scope_ = saved;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    finishParams();
    t.sql = sql;
    t.columns = base.columns;
    return t;
}

Translation Writer::criterion(Statement& st, const Expr* condition) {
    if (st.kind != StatementKind::Select || st.query->cores.front().hasInto) err::notAStatement();
    if (hasAggregate(condition)) err::aggregateNotAllowed(QStringLiteral("le critère"));
    Query& q = *st.query;
    Translation t;
    t.kind = Kind::Select;
    if (q.cores.size() != 1) return t;
    // A key of the set is tested, whatever its place among the rows: TOP and the order play no part.
    q.cores.front().hasTop = false;
    q.orderBy.clear();
    const std::vector<OrderItem> none;
    Extra extra{condition, &none};
    QueryOut out = query(q, nullptr, &extra);
    finishParams();
    if (!out.single || !out.core.simpleTable) return t;
    const CoreParts& c = out.core;
    const QString& key = c.tableKey;
    t.baseTable = c.tableName;
    t.columns = out.columns;
    const QString where = c.where.isEmpty() ? QString() : QStringLiteral("(") + c.where.mid(7) + QStringLiteral(") AND ");
    t.rowsSqlPrefix = QStringLiteral("SELECT ") + key + c.from + QStringLiteral(" WHERE ") + where + key + QStringLiteral(" IN (");
    return t;
}

void Writer::finishParams() {
    if (!params_.empty()) err::tooFewParameters(int(params_.size()));
}

QString Writer::uniqueAlias(const QString& want) {
    QString a = want.isEmpty() ? QStringLiteral("t") : want;
    QString candidate = a;
    for (int n = 2; usedAliases_.count(candidate.toLower()); ++n) candidate = a + QLatin1Char('_') + QString::number(n);
    usedAliases_.insert(candidate.toLower());
    return candidate;
}

void Writer::setKeys(Translation& t, const QueryOut& out) {
    if (!out.single || !out.core.simpleTable) return;
    const CoreParts& c = out.core;
    const QString& key = c.tableKey;
    t.baseTable = c.tableName;
    t.rowsSqlPrefix = QStringLiteral("SELECT ") + key + QStringLiteral(", ") + c.list + QStringLiteral(" FROM ") + c.tableFrom +
                      QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (");
    if (!c.limit.isEmpty()) {
        // TOP: the keys in one statement.
        t.keysSql = QStringLiteral("SELECT ") + key + c.from + c.where + c.order + c.limit;
        return;
    }
    // The order made total by the key, so that every reading of the keys gives the same order,
    // and its reverse.
    QStringList terms = c.orderTerms, reverse;
    terms << key;
    for (const QString& term : terms)
        reverse << (term.endsWith(QLatin1String(" DESC")) ? term.chopped(5) : term + QStringLiteral(" DESC"));
    const QString keys = QStringLiteral("SELECT ") + key + c.from + c.where;
    t.countSql = QStringLiteral("SELECT count(*)") + c.from + c.where;
    t.keysSql = keys + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    t.keysLastSql = keys + QStringLiteral(" ORDER BY ") + reverse.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?1");
    t.keysInKeyOrder = c.orderTerms.isEmpty();
    if (t.keysInKeyOrder) {
        const QString where = c.where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" WHERE (") + c.where.mid(7) + QStringLiteral(") AND ");
        t.keysAfterSql = QStringLiteral("SELECT ") + key + c.from + where + key + QStringLiteral(" > ?1 ORDER BY ") + key + QStringLiteral(" LIMIT ?2");
    } else {
        t.keysAfterSql = t.keysSql + QStringLiteral(" LIMIT ?2 OFFSET ?1");
    }
    if (c.where.isEmpty() && c.order.isEmpty()) {
        // Every row of the table: its count and its smallest and largest key tell at once whether
        // the keys are every integer between the two; SQLite may list the keys faster in the
        // order of a smaller index (keysRunsSql, through jet_key_runs).
        t.keysRunsSql = QStringLiteral("SELECT jet_key_runs(?1, ") + key + QStringLiteral(")") + c.from;
        t.keysSpanSql = QStringLiteral("SELECT (SELECT count(*)") + c.from + QStringLiteral("), (SELECT min(") + key + QStringLiteral(")") + c.from +
                        QStringLiteral("), (SELECT max(") + key + QStringLiteral(")") + c.from + QStringLiteral(")");
    }
}

Source Writer::tableSource(const SchemaTable& tab, const QString& alias) {
    Source s;
    s.isTable = true;
    s.tableName = tab.name;
    s.name = alias.isEmpty() ? tab.name : alias;
    s.sqlAlias = uniqueAlias(s.name);
    s.tableSql = tableSql(tab);
    for (const auto& c : tab.columns) s.cols.push_back(Col{c.name, c.type, c.size, tab.name, c.name, c.name});
    // A field may be called RowID or OID: the key is read through a spelling that no field takes.
    QStringList names;
    for (const auto& c : tab.columns) names << c.name;
    s.key = engine::detail::freeRowidSpelling(names);
    if (s.key.isEmpty()) s.key = QStringLiteral("rowid");
    return s;
}

QString Writer::tableSql(const SchemaTable& tab) {
    return quoteId(tab.sqliteSchema.isEmpty() ? QStringLiteral("main") : tab.sqliteSchema) + QLatin1Char('.') +
           quoteId(tab.sqliteName.isEmpty() ? tab.name : tab.sqliteName);
}

// A FROM item: appends its sources to `into` and returns its SQL.
QString Writer::fromItem(const TableRef& ref, std::vector<Source>& into) {
    switch (ref.kind) {
        case TableRef::Named: {
            if (auto tab = schema_.table(ref.name)) {
                Source s = tableSource(*tab, ref.alias);
                QString sql = tableSql(*tab) + QStringLiteral(" AS ") + quoteId(s.sqlAlias);
                into.push_back(std::move(s));
                return sql;
            }
            if (auto text = schema_.querySql(ref.name)) {
                for (const auto& n : expanding_)
                    if (n.compare(ref.name, Qt::CaseInsensitive) == 0) err::circularReference(ref.name);
                Statement st = parseStatement(*text);
                if (st.kind != StatementKind::Select || st.query->cores.front().hasInto) err::unknownTable(ref.name);
                expanding_.push_back(ref.name);
                QueryOut out = queryIsolated(*st.query);
                expanding_.pop_back();
                return derived(out, ref.alias.isEmpty() ? ref.name : ref.alias, into);
            }
            err::unknownTable(ref.name);
        }
        case TableRef::Derived: {
            QueryOut out = queryIsolated(*ref.query);
            return derived(out, ref.alias, into);
        }
        case TableRef::Join: {
            QString left = fromItem(*ref.left, into);
            QString right = fromItem(*ref.right, into);
            // ON sees every source of this FROM so far
            Scope* s = scope_;
            const size_t before = s->sources.size();
            for (const auto& src : into) s->sources.push_back(src);
            const Clause saved = clause_;
            clause_ = Clause::On;
            const QString on = asCond(expr(*ref.on));
            clause_ = saved;
            s->sources.resize(before);
            const char* kw = ref.join == JoinType::Inner ? " INNER JOIN " : ref.join == JoinType::Left ? " LEFT JOIN " : " RIGHT JOIN ";
            return QLatin1Char('(') + left + QLatin1String(kw) + right + QStringLiteral(" ON ") + on + QLatin1Char(')');
        }
    }
    err::fromClause();
}

QString Writer::derived(const QueryOut& out, const QString& alias, std::vector<Source>& into) {
    Source s;
    s.name = alias;
    s.sqlAlias = uniqueAlias(alias.isEmpty() ? QStringLiteral("q") : alias);
    for (const auto& c : out.columns) s.cols.push_back(Col{c.name, c.type, c.size, c.baseTable, c.baseColumn, c.name});
    QString sql = QLatin1Char('(') + out.sql + QStringLiteral(") AS ") + quoteId(s.sqlAlias);
    into.push_back(std::move(s));
    return sql;
}

// A query that sees no enclosing scope (a FROM sub-query, a saved query).
QueryOut Writer::queryIsolated(const Query& q) {
    Scope* saved = scope_;
    scope_ = nullptr;
    QueryOut out = query(q, nullptr, nullptr);
    scope_ = saved;
    return out;
}

QueryOut Writer::query(const Query& q, Scope* parent, const Extra* extra) {
    if (++depth_ > 100) err::tooComplex();
    const Clause savedClause = clause_;
    const int savedAgg = aggDepth_;
    auto savedPending = std::move(pending_);
    pending_.clear();
    aggDepth_ = 0;
    QueryOut out;
    if (!parent) parent = scope_;
    if (q.cores.size() == 1) {
        out.core = core(q.cores.front(), parent, &q.orderBy, extra);
        out.single = true;
        out.sql = out.core.text();
        out.columns = out.core.columns;
        out.vals = out.core.vals;
    } else {
        QStringList parts;
        for (size_t i = 0; i < q.cores.size(); ++i) {
            CoreParts c = core(q.cores[i], parent, nullptr, nullptr);
            if (i == 0) {
                out.columns = c.columns;
                out.vals = c.vals;
            } else {
                if (c.columns.size() != out.columns.size()) err::unionColumnCount();
                for (size_t k = 0; k < c.columns.size(); ++k) {
                    auto& oc = out.columns[k];
                    oc.stored = false;  // the rows of every part: the first part's field says nothing of them
                    if (oc.type != c.columns[k].type) {
                        const int a = oc.type, b = c.columns[k].type;
                        oc.type = (isNum(a) && isNum(b) && a != dbCurrency && b != dbCurrency) ? dbDouble : a;
                        oc.baseTable.clear();
                        oc.baseColumn.clear();
                    }
                }
            }
            QString text = c.text();
            if (!c.limit.isEmpty()) text = QStringLiteral("SELECT * FROM (") + text + QLatin1Char(')');
            if (i > 0) parts << (q.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
            parts << text;
        }
        QString sql = parts.join(QString());
        if (!q.orderBy.empty()) {
            // The sort of a union names its output columns.
            QStringList terms;
            for (const auto& o : q.orderBy) {
                int index = -1;
                if (o.expr->kind == ExprKind::Column) {
                    for (size_t k = 0; k < out.columns.size() && index < 0; ++k)
                        if (out.columns[k].name.compare(o.expr->name, Qt::CaseInsensitive) == 0 ||
                            (o.expr->qualifier.isEmpty() && out.columns[k].baseColumn.compare(o.expr->name, Qt::CaseInsensitive) == 0))
                            index = int(k);
                } else if (o.expr->kind == ExprKind::Literal && o.expr->lit == Lit::Integer && o.expr->intValue >= 1 &&
                           o.expr->intValue <= qint64(out.columns.size())) {
                    index = int(o.expr->intValue - 1);
                }
                if (index < 0) {
                    if (o.expr->kind == ExprKind::Column) param(o.expr->qualifier.isEmpty() ? o.expr->name : o.expr->qualifier + QLatin1Char('.') + o.expr->name);
                    else err::orderBySyntax();
                    continue;
                }
                QString term = QString::number(index + 1);
                if (isTxt(out.columns[size_t(index)].type)) term += QStringLiteral(" COLLATE \"JETGEN\"");
                terms << term + (o.desc ? QStringLiteral(" DESC") : QString());
            }
            if (!terms.isEmpty()) sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        out.sql = sql;
    }
    clause_ = savedClause;
    aggDepth_ = savedAgg;
    pending_ = std::move(savedPending);
    --depth_;
    return out;
}

CoreParts Writer::core(const SelectCore& c, Scope* parent, const std::vector<OrderItem>* orderBy, const Extra* extra) {
    CoreParts p;
    Scope scope;
    scope.parent = parent;
    Scope* savedScope = scope_;
    scope_ = &scope;

    // FROM
    if (!c.from.empty()) {
        QStringList items;
        std::vector<Source> all;
        for (const auto& ref : c.from) {
            std::vector<Source> srcs;
            items << fromItem(*ref, srcs);
            for (auto& s : srcs) all.push_back(std::move(s));
        }
        scope.sources = std::move(all);
        p.from = QStringLiteral(" FROM ") + items.join(QStringLiteral(", "));
        if (c.from.size() == 1 && c.from.front()->kind == TableRef::Named && scope.sources.size() == 1 && scope.sources.front().isTable) {
            p.simpleTable = true;
            p.tableName = scope.sources.front().tableName;
            p.tableAlias = scope.sources.front().sqlAlias;
            p.tableKey = quoteId(p.tableAlias) + QLatin1Char('.') + scope.sources.front().key;
            p.tableFrom = items.front();
        }
    }

    // Grouping
    bool listAggregate = false;
    for (const auto& it : c.items)
        if (hasAggregate(it.expr.get())) listAggregate = true;
    bool aggregate = !c.groupBy.empty() || c.having || listAggregate;
    if (orderBy)
        for (const auto& o : *orderBy)
            if (hasAggregate(o.expr.get())) aggregate = true;
    scope.aggregate = aggregate;
    if (aggregate || c.distinct) p.simpleTable = false;
    if (!c.groupBy.empty()) {
        clause_ = Clause::GroupBy;
        QStringList g;
        for (const auto& e : c.groupBy) {
            Val v = value(expr(*e));
            scope.groupSqls.push_back(v.sql);
            QString term = v.sql;
            if (v.lit || columnNumberLike(term)) term = QStringLiteral("CAST(") + term + QStringLiteral(" AS TEXT)");
            if (isTxt(v.type)) term += QStringLiteral(" COLLATE \"JETGEN\"");
            g << term;
        }
        p.group = QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }

    // Select list
    clause_ = Clause::Select;
    p.distinct = c.distinct ? QStringLiteral("DISTINCT ") : QString();
    QStringList list;
    std::set<QString> names;
    int exprNumber = 1000;
    auto addOutput = [&](QString name, const Val& v, bool plainColumn, const QString& qualifiedName, bool asStored) {
        if (name.isEmpty() || names.count(name.toLower())) {
            if (plainColumn && !names.count(qualifiedName.toLower())) name = qualifiedName;
            else {
                do name = QStringLiteral("Expr%1").arg(exprNumber++);
                while (names.count(name.toLower()));
            }
        }
        names.insert(name.toLower());
        // A query grouped by HAVING or by an aggregate in its order, without GROUP BY nor an aggregate
        // in its list, is one group of all its rows; SQLite makes that group only for a list that
        // holds an aggregate: the first column carries one that leaves its value as it is.
        const bool oneGroup = aggregate && c.groupBy.empty() && !listAggregate && list.isEmpty();
        list << (oneGroup ? QStringLiteral("coalesce(") + v.sql + QStringLiteral(", max(NULL))") : v.sql) + QStringLiteral(" AS ") + quoteId(name);
        OutputColumn oc;
        oc.name = name;
        oc.type = v.type == tNone ? dbText : v.type;
        oc.size = isTxt(oc.type) ? v.size : 0;
        oc.baseTable = v.baseTable;
        oc.baseColumn = v.baseColumn;
        oc.stored = asStored && v.stored;
        p.columns.push_back(oc);
        p.vals.push_back(v);
        scope.outputs.push_back(OutputVal{name, v});
    };
    // Unnamed expressions are numbered in order; named items keep their names first.
    scope.used.clear();
    for (const auto& it : c.items) {
        if (it.expr->kind == ExprKind::Star) {
            if (aggregate) err::groupWithStar();
            bool found = false;
            for (const auto& s : scope.sources) {
                if (!it.expr->qualifier.isEmpty() && s.name.compare(it.expr->qualifier, Qt::CaseInsensitive) != 0) continue;
                found = true;
                scope.used.insert(size_t(&s - scope.sources.data()));
                for (const auto& col : s.cols) {
                    bool clash = false;
                    for (const auto& o : scope.sources)
                        if (&o != &s)
                            for (const auto& oc : o.cols)
                                if (oc.name.compare(col.name, Qt::CaseInsensitive) == 0) clash = true;
                    const QString qualified = s.name + QLatin1Char('.') + col.name;
                    addOutput(clash && it.expr->qualifier.isEmpty() ? qualified : col.name, columnVal(s, col), true, qualified, true);
                }
            }
            if (!found) {
                if (it.expr->qualifier.isEmpty()) err::selectSyntax();
                param(it.expr->qualifier + QStringLiteral(".*"));
            }
            continue;
        }
        const size_t mark = pending_.size();
        Val v = value(checked(*it.expr));
        if (pending_.size() > mark) err::notAggregated(pending_[mark]);
        QString name = it.alias;
        const bool plain = it.expr->kind == ExprKind::Column && !v.baseColumn.isEmpty();
        QString qualified;
        if (name.isEmpty() && plain) {
            name = v.baseColumn;
            qualified = (it.expr->qualifier.isEmpty() ? v.baseTable : it.expr->qualifier) + QLatin1Char('.') + v.baseColumn;
        }
        addOutput(name, v, plain && it.alias.isEmpty(), qualified, it.expr->kind == ExprKind::Column);
    }
    p.list = list.join(QStringLiteral(", "));
    const std::set<size_t> listed = scope.used;

    // WHERE, with a record set's filter
    QStringList conds;
    if (c.where) {
        clause_ = Clause::Where;
        conds << asCond(expr(*c.where));
    }
    if (extra && extra->filter) {
        clause_ = Clause::Where;
        scope.outputsFirst = true;
        conds << asCond(expr(*extra->filter));
        scope.outputsFirst = false;
    }
    if (conds.size() == 1) p.where = QStringLiteral(" WHERE ") + conds.front();
    else if (conds.size() == 2) p.where = QStringLiteral(" WHERE (") + conds[0] + QStringLiteral(") AND (") + conds[1] + QLatin1Char(')');

    if (c.having) {
        clause_ = Clause::Having;
        const size_t mark = pending_.size();
        p.having = QStringLiteral(" HAVING ") + asCond(checked(*c.having));
        if (pending_.size() > mark) err::notAggregated(pending_[mark]);
    }

    // ORDER BY: a record set's sort first, then the query's own
    QStringList order;
    clause_ = Clause::OrderBy;
    scope.used.clear();
    if (extra && extra->sort) {
        scope.outputsFirst = true;
        for (const auto& o : *extra->sort) order << orderTerm(o, int(p.columns.size()));
        scope.outputsFirst = false;
    }
    QStringList ownKeys, ownTerms;
    if (orderBy)
        for (const auto& o : *orderBy) {
            QString key;
            ownTerms << orderTerm(o, int(p.columns.size()), &key);
            ownKeys << key;
        }
    order << ownTerms;
    if (!order.isEmpty()) p.order = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    p.orderTerms = order;
    if (c.distinctRow && !c.distinct && !aggregate) distinctRows(c, scope, listed, scope.used, p);

    // TOP: rows that tie with the last one in the query's own order come too.
    if (c.hasTop) {
        if (!ownKeys.isEmpty()) {
            topWithTies(c, p, ownKeys, ownTerms, parent != nullptr);
        } else if (!c.topPercent) {
            p.limit = QStringLiteral(" LIMIT %1").arg(qint64(c.top));
        } else {
            const QString inner = QStringLiteral("SELECT ") + p.distinct + p.list + p.from + p.where + p.group + p.having;
            p.limit = QStringLiteral(" LIMIT (SELECT CAST(n AS INTEGER) + (n > CAST(n AS INTEGER)) FROM (SELECT count(*) * %1 / 100.0 AS n FROM (%2)))")
                          .arg(QString::number(c.top, 'g', 17), inner);
        }
    }
    scope_ = savedScope;
    return p;
}

// DISTINCTROW over several tables whose fields come from some of them only: one row per record of
// those tables, however many rows of the others each one meets. When the fields come from one
// table, not on the empty side of an outer join, and the sort names no other, the query reads
// that table for the records the joins keep (a query of one table, which a record set can change);
// otherwise the joined rows are grouped by the records of the listed tables.
void Writer::distinctRows(const SelectCore& c, const Scope& scope, const std::set<size_t>& listed, const std::set<size_t>& sorted,
                          CoreParts& p) {
    const auto& sources = scope.sources;
    if (sources.size() < 2 || listed.empty() || listed.size() == sources.size()) return;
    for (size_t i : listed)
        if (!sources[i].isTable) return;
    // Which sources may be missing from a row (the inner side of an outer join); each table of
    // the FROM clause gives one source, in the order of the clause.
    std::vector<bool> optional;
    std::vector<std::pair<const TableRef*, bool>> stack;
    for (auto it = c.from.rbegin(); it != c.from.rend(); ++it) stack.emplace_back(it->get(), false);
    while (!stack.empty()) {
        const auto [ref, mayLack] = stack.back();
        stack.pop_back();
        if (ref->kind != TableRef::Join) {
            optional.push_back(mayLack);
            continue;
        }
        stack.emplace_back(ref->right.get(), mayLack || ref->join == JoinType::Left);
        stack.emplace_back(ref->left.get(), mayLack || ref->join == JoinType::Right);
    }
    const size_t only = *listed.begin();
    const bool oneTable = listed.size() == 1 && optional.size() == sources.size() && !optional[only] &&
                          std::all_of(sorted.begin(), sorted.end(), [&](size_t i) { return i == only; });
    if (oneTable) {
        const Source& s = sources[only];
        const QString item = s.tableSql + QStringLiteral(" AS ") + quoteId(s.sqlAlias);
        const QString key = quoteId(s.sqlAlias) + QLatin1Char('.') + s.key;
        p.where = QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (SELECT ") + key + p.from + p.where + QLatin1Char(')');
        p.from = QStringLiteral(" FROM ") + item;
        p.simpleTable = true;
        p.tableName = s.tableName;
        p.tableAlias = s.sqlAlias;
        p.tableKey = key;
        p.tableFrom = item;
        return;
    }
    QStringList keys;
    for (size_t i : listed) keys << quoteId(sources[i].sqlAlias) + QLatin1Char('.') + sources[i].key;
    p.group = QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
}

// TOP n [PERCENT] over a sorted query: every row ranked at most n (ranks of the same ORDER BY,
// so Nulls and texts sort as in the query) is kept, which brings the rows that tie with the
// n-th. The rows are ranked once more with their sort values as extra columns (DISTINCT keeps
// to the same rows, the sort values being values of the list). At the outer level the count of
// kept rows becomes the LIMIT, so the query keeps its shape (and a record set its keys); inside
// another query the LIMIT could not see the enclosing rows, so the ranked rows are filtered.
void Writer::topWithTies(const SelectCore& c, CoreParts& p, const QStringList& keys, const QStringList& terms, bool enclosed) {
    std::set<QString> taken;
    for (const auto& oc : p.columns) taken.insert(oc.name.toLower());
    auto fresh = [&](const QString& base) {
        QString name = base;
        for (int n = 2; taken.count(name.toLower()); ++n) name = base + QLatin1Char('_') + QString::number(n);
        taken.insert(name.toLower());
        return name;
    };
    QString keyed = QStringLiteral("SELECT ") + p.distinct + p.list;
    QStringList window;
    for (int i = 0; i < keys.size(); ++i) {
        const QString k = quoteId(fresh(QStringLiteral("jet_sort%1").arg(i + 1)));
        keyed += QStringLiteral(", ") + keys[i] + QStringLiteral(" AS ") + k;
        window << k + terms[i].mid(keys[i].size());  // the collation and the direction
    }
    keyed += p.from + p.where + p.group + p.having;
    const QString rank = quoteId(fresh(QStringLiteral("jet_rank")));
    const QString count = quoteId(fresh(QStringLiteral("jet_count")));
    const QString over = window.join(QStringLiteral(", "));
    QString ranked = QStringLiteral("SELECT *, rank() OVER (ORDER BY ") + over + QStringLiteral(") AS ") + rank;
    QString cut;
    if (!c.topPercent) {
        cut = QString::number(qint64(c.top));
    } else {
        ranked += QStringLiteral(", count(*) OVER () AS ") + count;
        const QString n = QStringLiteral("(") + count + QStringLiteral(" * ") + QString::number(c.top, 'g', 17) + QStringLiteral(" / 100.0)");
        cut = QStringLiteral("(CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)))").arg(n);
    }
    ranked += QStringLiteral(" FROM (") + keyed + QLatin1Char(')');
    if (!enclosed) {
        p.limit = QStringLiteral(" LIMIT (SELECT count(*) FROM (") + ranked + QStringLiteral(") WHERE ") + rank + QStringLiteral(" <= ") + cut +
                  QLatin1Char(')');
        return;
    }
    QStringList names;
    for (const auto& oc : p.columns) names << quoteId(oc.name);
    p.whole = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + ranked + QStringLiteral(") WHERE ") +
              rank + QStringLiteral(" <= ") + cut + QStringLiteral(" ORDER BY ") + over;
    p.simpleTable = false;
}

QString Writer::orderTerm(const OrderItem& o, int columnCount, QString* key) {
    Val v;
    if (o.expr->kind == ExprKind::Literal && o.expr->lit == Lit::Integer && o.expr->intValue >= 1 && o.expr->intValue <= columnCount &&
        scope_ && !scope_->outputs.empty()) {
        v = scope_->outputs[size_t(o.expr->intValue - 1)].val;  // a column number
    } else {
        const size_t mark = pending_.size();
        v = value(checked(*o.expr));
        if (pending_.size() > mark) err::notAggregated(pending_[mark]);
        if (v.lit || columnNumberLike(v.sql)) v.sql = QStringLiteral("CAST(") + v.sql + QStringLiteral(" AS TEXT)");  // a constant sorts nothing
    }
    if (key) *key = v.sql;
    QString term = v.sql;
    if (isTxt(v.type)) term += QStringLiteral(" COLLATE \"JETGEN\"");
    if (o.desc) term += QStringLiteral(" DESC");
    return term;
}

// An expression of a grouped query's select list, HAVING or ORDER BY: a part equal to a
// GROUP BY expression needs no aggregate around it.
Val Writer::checked(const Expr& e) {
    const size_t mark = pending_.size();
    Val v = expr(e);
    if (pending_.size() > mark && scope_ && aggDepth_ == 0) {
        for (const auto& g : scope_->groupSqls)
            if (g == v.sql) {
                pending_.resize(mark);
                break;
            }
    }
    return v;
}

Val Writer::columnVal(const Source& s, const Col& c) {
    Val v;
    v.sql = quoteId(s.sqlAlias) + QLatin1Char('.') + quoteId(c.sqlName);
    v.type = c.type;
    v.size = c.size;
    v.baseTable = c.baseTable;
    v.baseColumn = c.baseColumn;
    v.stored = s.isTable;
    return v;
}

const OutputVal* Writer::outputNamed(const Scope& s, const QString& name) {
    for (const auto& o : s.outputs)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

Val Writer::outputUse(const OutputVal& o) {
    if (o.val.agg && (clause_ == Clause::Where || clause_ == Clause::On || clause_ == Clause::GroupBy))
        err::aggregateNotAllowed(QStringLiteral("la clause WHERE (%1)").arg(o.name));
    Val v = o.val;
    v.lit = nullptr;
    return v;
}

Val Writer::column(const Expr& e) {
    const bool outputsAllowed = clause_ == Clause::Where || clause_ == Clause::Having || clause_ == Clause::OrderBy;
    for (Scope* s = scope_; s; s = s->parent) {
        const bool own = s == scope_;
        if (own && s->outputsFirst && e.qualifier.isEmpty())
            if (const OutputVal* o = outputNamed(*s, e.name)) return outputUse(*o);
        if (!e.qualifier.isEmpty()) {
            for (const auto& src : s->sources) {
                if (src.name.compare(e.qualifier, Qt::CaseInsensitive) != 0) continue;
                for (const auto& c : src.cols)
                    if (c.name.compare(e.name, Qt::CaseInsensitive) == 0) {
                        s->used.insert(size_t(&src - s->sources.data()));
                        return noteColumn(*s, columnVal(src, c), e);
                    }
                param(e.qualifier + QLatin1Char('.') + e.name);
                return nullVal();
            }
            continue;
        }
        const Source* found = nullptr;
        const Col* col = nullptr;
        for (const auto& src : s->sources)
            for (const auto& c : src.cols)
                if (c.name.compare(e.name, Qt::CaseInsensitive) == 0) {
                    if (found && found != &src) err::ambiguousField(e.name);
                    found = &src;
                    col = &c;
                }
        if (found) {
            s->used.insert(size_t(found - s->sources.data()));
            return noteColumn(*s, columnVal(*found, *col), e);
        }
        if (own && outputsAllowed)
            if (const OutputVal* o = outputNamed(*s, e.name)) return outputUse(*o);
    }
    param(e.qualifier.isEmpty() ? e.name : e.qualifier + QLatin1Char('.') + e.name);
    return nullVal();
}

Val Writer::noteColumn(const Scope& s, Val v, const Expr& e) {
    if (&s == scope_ && s.aggregate && aggDepth_ == 0 &&
        (clause_ == Clause::Select || clause_ == Clause::Having || clause_ == Clause::OrderBy)) {
        bool grouped = false;
        for (const auto& g : s.groupSqls)
            if (g == v.sql) grouped = true;
        if (!grouped) pending_.push_back(e.qualifier.isEmpty() ? e.name : e.qualifier + QLatin1Char('.') + e.name);
    }
    return v;
}

Val Writer::nullVal() {
    Val v;
    v.sql = QStringLiteral("NULL");
    return v;
}

}  // namespace detail

namespace {

// What SQLite's parser takes, judged on the text outside quotes. Its parser keeps one stack entry
// per open parenthesis, and more for an argument list, a CASE or a sub-query: statements nested
// much deeper than this allows are "too complex" (3360), as the engine says. Its expression
// trees may not pass 1000 levels: a run of operators written flat within one pair of
// parentheses makes a level per operator, so the levels are counted along every path of nested
// parentheses (operators in the same stretch of text, between commas and clause words, count
// together), and a text that may pass that limit is refused as an expression too complex (3071).
void checkNesting(const QString& sql) {
    struct Level {
        int cost = 2;
        bool list = false;
        bool keyword = false;  // a CASE or a SELECT opened at this level
        int operators = 0;     // in the current stretch of this level
        int below = 0;         // the most levels under the current stretch
        int best = 0;          // the most levels of the stretches done
    };
    static const QLatin1String operators[] = {
        QLatin1String(" AND "), QLatin1String(" OR "), QLatin1String(" + "),  QLatin1String(" - "),  QLatin1String(" * "),
        QLatin1String(" / "),   QLatin1String(" % "),  QLatin1String(" || "), QLatin1String(" & "),  QLatin1String(" | "),
        QLatin1String(" = "),   QLatin1String(" <> "), QLatin1String(" < "),  QLatin1String(" > "),  QLatin1String(" <= "),
        QLatin1String(" >= "),
    };
    static const QLatin1String stretchEnds[] = {
        QLatin1String(" FROM "),  QLatin1String(" WHERE "), QLatin1String(" GROUP BY "), QLatin1String(" HAVING "),
        QLatin1String(" ORDER BY "), QLatin1String(" ON "), QLatin1String(" WHEN "),     QLatin1String(" THEN "),
        QLatin1String(" ELSE "),  QLatin1String(" UNION "), QLatin1String(" JOIN "),
    };
    constexpr int kMaxLevels = 990;  // SQLite's limit is 1000
    std::vector<Level> levels(1);
    levels.front().cost = 0;
    int cost = 0, deepest = 0;
    QChar quote;
    const QStringView text(sql);
    const qsizetype n = text.size();
    auto endStretch = [](Level& l) {
        l.best = std::max(l.best, l.operators + l.below);
        l.operators = 0;
        l.below = 0;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            // a function call's parenthesis weighs more than a grouping one
            const bool call = i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_'));
            levels.emplace_back();
            levels.back().cost = call ? 3 : 2;
            cost += levels.back().cost;
        } else if (c == QLatin1Char(')')) {
            if (levels.size() > 1) {
                Level done = levels.back();
                levels.pop_back();
                cost -= done.cost;
                endStretch(done);
                Level& outer = levels.back();
                outer.below = std::max(outer.below, done.best + 1);
            }
        } else if (c == QLatin1Char(',')) {
            Level& l = levels.back();
            endStretch(l);
            if (levels.size() > 1 && !l.list) {
                l.list = true;
                l.cost += 2;
                cost += 2;
            }
        } else if (c == QLatin1Char(' ')) {
            Level& l = levels.back();
            const QStringView rest = text.mid(i);
            for (const auto& o : operators)
                if (rest.startsWith(o)) {
                    if (++l.operators + l.below > kMaxLevels) err::expressionTooComplex();
                    break;
                }
            for (const auto& w : stretchEnds)
                if (rest.startsWith(w)) {
                    endStretch(l);
                    break;
                }
        } else if (levels.size() > 1) {
            Level& l = levels.back();
            if (!l.keyword && text.mid(i).startsWith(QLatin1String("CASE "))) {
                l.keyword = true;
                l.cost += 4;
                cost += 4;
            } else if (!l.keyword && text.mid(i).startsWith(QLatin1String("SELECT "))) {
                l.keyword = true;
                l.cost += 6;
                cost += 6;
            }
        }
        deepest = std::max(deepest, cost);
        if (levels.back().operators + levels.back().below > kMaxLevels) err::expressionTooComplex();
    }
    if (deepest > 76) err::tooComplex();
}

Translation checked(Translation t) {
    checkNesting(t.sql);
    checkNesting(t.rowsSqlPrefix);
    return t;
}

}  // namespace

QString Translation::rowsSql(int keyCount) const {
    if (rowsSqlPrefix.isEmpty()) return {};
    QString s = rowsSqlPrefix;
    for (int i = 1; i <= keyCount; ++i) {
        if (i > 1) s += QStringLiteral(", ");
        s += QLatin1Char('?') + QString::number(i);
    }
    return s + QLatin1Char(')');
}

Translation translate(const QString& sql, const Schema& schema) {
    const Statement st = parseStatement(sql);
    return checked(detail::Writer(schema).statement(st));
}

Translation translateFiltered(const QString& selectSql, const QString& filter, const QString& sort, const Schema& schema) {
    const Statement st = parseStatement(selectSql);
    const ExprPtr cond = parseCondition(filter);
    const std::vector<OrderItem> order = parseSort(sort);
    return checked(detail::Writer(schema).filtered(st, cond.get(), order));
}

Translation translateCriterion(const QString& selectSql, const QString& criterion, const Schema& schema) {
    Statement st = parseStatement(selectSql);
    const ExprPtr cond = parseCondition(criterion);
    return checked(detail::Writer(schema).criterion(st, cond.get()));
}

}  // namespace jet

