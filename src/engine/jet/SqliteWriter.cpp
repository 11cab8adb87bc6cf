// The last stage of the translator: resolves the names of a parsed statement against the schema
// (scopes of sub-queries, aliases, saved queries), gives every expression its field type and
// writes the SQLite text. Values stay in their stored form (Storage.h): booleans -1/0, currency
// as the amount × 10000, dates as REAL day numbers, texts compared with the JETGEN collation.

#include "engine/Dao.h"
#include "engine/Storage.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Parser.h"
#include "engine/jet/Translator.h"

#include <QDateTime>
#include <cmath>
#include <map>
#include <set>

namespace jet {

using namespace ast;
using namespace engine;

namespace {

constexpr int tNone = 0;  // Null or not known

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

bool isInt(int t) { return t == dbBoolean || t == dbByte || t == dbInteger || t == dbLong || t == dbBigInt; }
bool isNum(int t) { return storage::isNumeric(t) || t == dbBoolean; }
bool isTxt(int t) { return storage::isText(t); }
bool isDat(int t) { return storage::isDate(t); }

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

// ---- values being written ----

struct Val {
    QString sql;
    int type = tNone;
    bool cond = false;            // sql is an SQLite truth value (1/0/NULL), not -1/0
    const Expr* lit = nullptr;    // the literal this value was written from
    bool agg = false;             // holds an aggregate
    int size = 0;
    QString baseTable, baseColumn;
    // "AND", "OR", "+" (also for -), "*", "&": sql is "(x op y ...)" (for "&": "jet_concat(x, y ...)"),
    // so that a chain of the same operator is written flat, without one parenthesis per term.
    QString chainOp;

    bool isNullLit() const { return lit && lit->lit == Lit::Null; }
};

struct Col {
    QString name;
    int type = dbText;
    int size = 0;
    QString baseTable, baseColumn;
    QString sqlName;
};

struct Source {
    QString name;      // visible name: the alias, or the table's name
    QString sqlAlias;  // unique in the statement
    std::vector<Col> cols;
    bool isTable = false;
    QString tableName;  // the table's name in the database
};

struct OutputVal {
    QString name;
    Val val;
};

enum class Clause { Select, Where, On, GroupBy, Having, OrderBy, Value };

struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    bool aggregate = false;
    std::vector<QString> groupSqls;
    std::vector<OutputVal> outputs;  // names of this SELECT's output, usable after the list
    bool outputsFirst = false;       // a record set's filter and sort: output names first
};

struct CoreParts {
    QString distinct;  // "DISTINCT " or ""
    QString list;      // select list
    QString from;      // " FROM ..." or ""
    QString where;     // " WHERE ..." or ""
    QString group;     // " GROUP BY ..."
    QString having;    // " HAVING ..."
    QString order;     // " ORDER BY ..."
    QString limit;     // " LIMIT ..."
    std::vector<OutputColumn> columns;
    std::vector<Val> vals;
    // one table, no join, grouping, aggregate, DISTINCT
    bool simpleTable = false;
    QString tableName;
    QString tableAlias;
    QString tableFrom;  // "schema"."table" AS "alias"

    QString text() const { return QStringLiteral("SELECT ") + distinct + list + from + where + group + having + order + limit; }
};

struct QueryOut {
    QString sql;
    std::vector<OutputColumn> columns;
    std::vector<Val> vals;
    bool single = false;  // one core: `core` is meaningful
    CoreParts core;
};

// A record set's filter and sort on top of a query.
struct Extra {
    const Expr* filter = nullptr;
    const std::vector<OrderItem>* sort = nullptr;
};

class Writer {
public:
    explicit Writer(const Schema& schema) : schema_(schema) {}

    Translation statement(const Statement& st) {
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

    Translation filtered(const Statement& st, const Expr* filter, const std::vector<OrderItem>& sort) {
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

private:
    const Schema& schema_;
    std::map<QString, QString> params_;  // upper-cased name -> as written
    std::set<QString> usedAliases_;      // lower-cased
    std::vector<QString> expanding_;     // saved queries being inlined
    Scope* scope_ = nullptr;
    Clause clause_ = Clause::Select;
    int aggDepth_ = 0;
    std::vector<QString> pending_;  // columns used outside aggregates in a grouped query
    int depth_ = 0;

    void finishParams() {
        if (!params_.empty()) err::tooFewParameters(int(params_.size()));
    }

    QString uniqueAlias(const QString& want) {
        QString a = want.isEmpty() ? QStringLiteral("t") : want;
        QString candidate = a;
        for (int n = 2; usedAliases_.count(candidate.toLower()); ++n) candidate = a + QLatin1Char('_') + QString::number(n);
        usedAliases_.insert(candidate.toLower());
        return candidate;
    }

    static void setKeys(Translation& t, const QueryOut& out) {
        if (!out.single || !out.core.simpleTable) return;
        const CoreParts& c = out.core;
        const QString key = quoteId(c.tableAlias) + QStringLiteral(".rowid");
        t.baseTable = c.tableName;
        t.keysSql = QStringLiteral("SELECT ") + key + c.from + c.where + c.order + c.limit;
        t.rowsSqlPrefix = QStringLiteral("SELECT ") + key + QStringLiteral(", ") + c.list + QStringLiteral(" FROM ") + c.tableFrom +
                          QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (");
    }

    // ---- sources ----

    Source tableSource(const SchemaTable& tab, const QString& alias) {
        Source s;
        s.isTable = true;
        s.tableName = tab.name;
        s.name = alias.isEmpty() ? tab.name : alias;
        s.sqlAlias = uniqueAlias(s.name);
        for (const auto& c : tab.columns) s.cols.push_back(Col{c.name, c.type, c.size, tab.name, c.name, c.name});
        return s;
    }

    static QString tableSql(const SchemaTable& tab) {
        return quoteId(tab.sqliteSchema.isEmpty() ? QStringLiteral("main") : tab.sqliteSchema) + QLatin1Char('.') +
               quoteId(tab.sqliteName.isEmpty() ? tab.name : tab.sqliteName);
    }

    // A FROM item: appends its sources to `into` and returns its SQL.
    QString fromItem(const TableRef& ref, std::vector<Source>& into) {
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

    QString derived(const QueryOut& out, const QString& alias, std::vector<Source>& into) {
        Source s;
        s.name = alias;
        s.sqlAlias = uniqueAlias(alias.isEmpty() ? QStringLiteral("q") : alias);
        for (const auto& c : out.columns) s.cols.push_back(Col{c.name, c.type, c.size, c.baseTable, c.baseColumn, c.name});
        QString sql = QLatin1Char('(') + out.sql + QStringLiteral(") AS ") + quoteId(s.sqlAlias);
        into.push_back(std::move(s));
        return sql;
    }

    // A query that sees no enclosing scope (a FROM sub-query, a saved query).
    QueryOut queryIsolated(const Query& q) {
        Scope* saved = scope_;
        scope_ = nullptr;
        QueryOut out = query(q, nullptr, nullptr);
        scope_ = saved;
        return out;
    }

    // ---- queries ----

    QueryOut query(const Query& q, Scope* parent, const Extra* extra) {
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

    CoreParts core(const SelectCore& c, Scope* parent, const std::vector<OrderItem>* orderBy, const Extra* extra) {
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
                p.tableFrom = items.front();
            }
        }

        // Grouping
        bool aggregate = !c.groupBy.empty() || c.having;
        for (const auto& it : c.items)
            if (hasAggregate(it.expr.get())) aggregate = true;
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
        auto addOutput = [&](QString name, const Val& v, bool plainColumn, const QString& qualifiedName) {
            if (name.isEmpty() || names.count(name.toLower())) {
                if (plainColumn && !names.count(qualifiedName.toLower())) name = qualifiedName;
                else {
                    do name = QStringLiteral("Expr%1").arg(exprNumber++);
                    while (names.count(name.toLower()));
                }
            }
            names.insert(name.toLower());
            list << v.sql + QStringLiteral(" AS ") + quoteId(name);
            OutputColumn oc;
            oc.name = name;
            oc.type = v.type == tNone ? dbText : v.type;
            oc.size = isTxt(oc.type) ? v.size : 0;
            oc.baseTable = v.baseTable;
            oc.baseColumn = v.baseColumn;
            p.columns.push_back(oc);
            p.vals.push_back(v);
            scope.outputs.push_back(OutputVal{name, v});
        };
        // Unnamed expressions are numbered in order; named items keep their names first.
        for (const auto& it : c.items) {
            if (it.expr->kind == ExprKind::Star) {
                if (aggregate) err::groupWithStar();
                bool found = false;
                for (const auto& s : scope.sources) {
                    if (!it.expr->qualifier.isEmpty() && s.name.compare(it.expr->qualifier, Qt::CaseInsensitive) != 0) continue;
                    found = true;
                    for (const auto& col : s.cols) {
                        bool clash = false;
                        for (const auto& o : scope.sources)
                            if (&o != &s)
                                for (const auto& oc : o.cols)
                                    if (oc.name.compare(col.name, Qt::CaseInsensitive) == 0) clash = true;
                        const QString qualified = s.name + QLatin1Char('.') + col.name;
                        addOutput(clash && it.expr->qualifier.isEmpty() ? qualified : col.name, columnVal(s, col), true, qualified);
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
            addOutput(name, v, plain && it.alias.isEmpty(), qualified);
        }
        p.list = list.join(QStringLiteral(", "));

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
        if (extra && extra->sort) {
            scope.outputsFirst = true;
            for (const auto& o : *extra->sort) order << orderTerm(o, int(p.columns.size()));
            scope.outputsFirst = false;
        }
        if (orderBy)
            for (const auto& o : *orderBy) order << orderTerm(o, int(p.columns.size()));
        if (!order.isEmpty()) p.order = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

        // TOP
        if (c.hasTop) {
            if (!c.topPercent) {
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

    QString orderTerm(const OrderItem& o, int columnCount) {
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
        QString term = v.sql;
        if (isTxt(v.type)) term += QStringLiteral(" COLLATE \"JETGEN\"");
        if (o.desc) term += QStringLiteral(" DESC");
        return term;
    }

    // An expression of a grouped query's select list, HAVING or ORDER BY: a part equal to a
    // GROUP BY expression needs no aggregate around it.
    Val checked(const Expr& e) {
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

    // ---- names ----

    void param(const QString& name) { params_.emplace(name.toUpper(), name); }

    Val columnVal(const Source& s, const Col& c) {
        Val v;
        v.sql = quoteId(s.sqlAlias) + QLatin1Char('.') + quoteId(c.sqlName);
        v.type = c.type;
        v.size = c.size;
        v.baseTable = c.baseTable;
        v.baseColumn = c.baseColumn;
        return v;
    }

    const OutputVal* outputNamed(const Scope& s, const QString& name) {
        for (const auto& o : s.outputs)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
        return nullptr;
    }

    Val outputUse(const OutputVal& o) {
        if (o.val.agg && (clause_ == Clause::Where || clause_ == Clause::On || clause_ == Clause::GroupBy))
            err::aggregateNotAllowed(QStringLiteral("la clause WHERE (%1)").arg(o.name));
        Val v = o.val;
        v.lit = nullptr;
        return v;
    }

    Val column(const Expr& e) {
        const bool outputsAllowed = clause_ == Clause::Where || clause_ == Clause::Having || clause_ == Clause::OrderBy;
        for (Scope* s = scope_; s; s = s->parent) {
            const bool own = s == scope_;
            if (own && s->outputsFirst && e.qualifier.isEmpty())
                if (const OutputVal* o = outputNamed(*s, e.name)) return outputUse(*o);
            if (!e.qualifier.isEmpty()) {
                for (const auto& src : s->sources) {
                    if (src.name.compare(e.qualifier, Qt::CaseInsensitive) != 0) continue;
                    for (const auto& c : src.cols)
                        if (c.name.compare(e.name, Qt::CaseInsensitive) == 0) return noteColumn(*s, columnVal(src, c), e);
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
            if (found) return noteColumn(*s, columnVal(*found, *col), e);
            if (own && outputsAllowed)
                if (const OutputVal* o = outputNamed(*s, e.name)) return outputUse(*o);
        }
        param(e.qualifier.isEmpty() ? e.name : e.qualifier + QLatin1Char('.') + e.name);
        return nullVal();
    }

    Val noteColumn(const Scope& s, Val v, const Expr& e) {
        if (&s == scope_ && s.aggregate && aggDepth_ == 0 &&
            (clause_ == Clause::Select || clause_ == Clause::Having || clause_ == Clause::OrderBy)) {
            bool grouped = false;
            for (const auto& g : s.groupSqls)
                if (g == v.sql) grouped = true;
            if (!grouped) pending_.push_back(e.qualifier.isEmpty() ? e.name : e.qualifier + QLatin1Char('.') + e.name);
        }
        return v;
    }

    static Val nullVal() {
        Val v;
        v.sql = QStringLiteral("NULL");
        return v;
    }

    // ---- conversions between representations ----

    // The value form: booleans as -1/0.
    static Val value(Val v) {
        if (v.cond) {
            v.sql = QStringLiteral("(-") + v.sql + QLatin1Char(')');
            v.cond = false;
            v.type = dbBoolean;
            v.chainOp.clear();
        }
        return v;
    }
    static QString asCond(const Val& v) { return v.sql; }
    // A truth value normalised to 1/0/NULL.
    static QString truth(const Val& v) { return v.cond ? v.sql : QStringLiteral("(") + v.sql + QStringLiteral(" <> 0)"); }
    static bool logical(const Val& v) { return v.cond || v.type == dbBoolean || v.type == tNone; }

    // The amount of a number for arithmetic in REAL (currency unscaled).
    static Val number(Val v) {
        v = value(v);
        if (v.type == dbCurrency) {
            v.sql = QStringLiteral("(") + v.sql + QStringLiteral(" / 10000.0)");
            v.type = dbDouble;
            v.chainOp.clear();
        } else if (isTxt(v.type)) {
            v.sql = QStringLiteral("jet_cdbl(") + v.sql + QLatin1Char(')');
            v.type = dbDouble;
            v.chainOp.clear();
        }
        v.baseTable.clear();
        v.baseColumn.clear();
        v.lit = nullptr;
        return v;
    }

    // The text form of a value (CStr).
    static Val text(Val v) {
        v = value(v);
        if (!isTxt(v.type) && v.type != tNone) {
            v.sql = QStringLiteral("jet_text(") + v.sql + QStringLiteral(", %1)").arg(v.type);
            v.type = dbText;
            v.chainOp.clear();
        } else if (v.type == tNone && !v.isNullLit()) {
            v.sql = QStringLiteral("jet_text(") + v.sql + QStringLiteral(", 0)");
            v.chainOp.clear();
        }
        v.type = dbText;
        v.baseTable.clear();
        v.baseColumn.clear();
        v.size = 0;
        return v;
    }

    // A date for the date functions: text read as a date, currency as its amount.
    static Val dateArg(Val v) {
        v = value(v);
        v.chainOp.clear();
        if (isTxt(v.type)) v.sql = QStringLiteral("jet_cdate(") + v.sql + QLatin1Char(')');
        else if (v.type == dbCurrency) v.sql = QStringLiteral("(") + v.sql + QStringLiteral(" / 10000.0)");
        v.type = dbDate;
        return v;
    }

    static QVariant literalVariant(const Expr& lit) {
        switch (lit.lit) {
            case Lit::Integer: return QVariant(lit.intValue);
            case Lit::Real: return QVariant(lit.text);  // exact decimal text (currency)
            case Lit::String: return QVariant(lit.text);
            case Lit::Date: return QVariant(storage::daysToDate(lit.realValue));
            case Lit::Boolean: return QVariant(lit.boolValue);
            case Lit::Null: return QVariant();
        }
        return {};
    }

    // A literal in the stored form of a type, written at translation time (3464 / 3349).
    static QString literalAs(const Expr& lit, int type) {
        if (lit.lit == Lit::Date && isDat(type)) return sqlReal(lit.realValue);
        QVariant v = literalVariant(lit);
        if (lit.lit == Lit::Real && type != dbCurrency) v = QVariant(lit.realValue);
        if (lit.lit == Lit::Date && !isTxt(type)) v = QVariant(lit.realValue);
        return sqlStored(storage::toStorage(v, type));
    }

    // Brings two operands of a comparison to one representation.
    void comparable(Val& a, Val& b) {
        a = value(a);
        b = value(b);
        if (a.isNullLit() || b.isNullLit() || a.type == tNone || b.type == tNone) return;
        auto convertTextTo = [&](Val& t, int otherType) {
            if (isTxt(otherType) || !isTxt(t.type)) return;
            const int target = isDat(otherType) ? dbDate : dbDouble;
            if (t.lit && t.lit->lit == Lit::String) {
                if (isDat(otherType)) {
                    const QDateTime dt = storage::parseUserDate(t.lit->text);
                    const QDateTime lit = dt.isValid() ? dt : storage::parseLiteralDate(t.lit->text);
                    if (!lit.isValid()) err::typeMismatch();
                    t.sql = sqlReal(storage::dateToDays(lit));
                } else {
                    t.sql = sqlStored(storage::toStorage(QVariant(t.lit->text), dbDouble));
                }
            } else {
                t.sql = (isDat(otherType) ? QStringLiteral("jet_cdate(") : QStringLiteral("jet_cdbl(")) + t.sql + QLatin1Char(')');
            }
            t.type = target;
            t.lit = nullptr;
        };
        convertTextTo(a, b.type);
        convertTextTo(b, a.type);
        // Currency against another number: compare amounts × 10000 exactly.
        auto scale = [&](Val& cur, Val& other) {
            if (cur.type != dbCurrency || other.type == dbCurrency || (!isNum(other.type) && !isDat(other.type))) return;
            if (other.lit && (other.lit->lit == Lit::Integer || other.lit->lit == Lit::Real)) {
                try {
                    other.sql = literalAs(*other.lit, dbCurrency);
                    other.type = dbCurrency;
                    return;
                } catch (const EngineError&) {
                }
            }
            if (isInt(other.type)) {
                other.sql = QStringLiteral("(") + other.sql + QStringLiteral(" * 10000)");
                other.type = dbCurrency;
            } else {
                cur = number(cur);
            }
        };
        scale(a, b);
        scale(b, a);
    }

    // ---- expressions ----

    Val expr(const Expr& e) {
        if (++depth_ > 400) err::tooComplex();
        Val v = exprInner(e);
        --depth_;
        return v;
    }

    Val literal(const Expr& e) {
        Val v;
        v.lit = &e;
        switch (e.lit) {
            case Lit::Integer:
                v.sql = sqlInt(e.intValue);
                v.type = (e.intValue >= -2147483648LL && e.intValue <= 2147483647LL) ? dbLong : dbDouble;
                if (v.type == dbDouble) v.sql = sqlReal(double(e.intValue));
                break;
            case Lit::Real:
                v.sql = sqlReal(e.realValue);
                v.type = dbDouble;
                break;
            case Lit::String:
                v.sql = quoteStr(e.text);
                v.type = dbText;
                v.size = int(e.text.size());
                break;
            case Lit::Date:
                v.sql = sqlReal(e.realValue);
                v.type = dbDate;
                break;
            case Lit::Boolean:
                v.sql = e.boolValue ? QStringLiteral("(-1)") : QStringLiteral("(0)");
                v.type = dbBoolean;
                break;
            case Lit::Null: v.sql = QStringLiteral("NULL"); break;
        }
        return v;
    }

    Val exprInner(const Expr& e) {
        switch (e.kind) {
            case ExprKind::Literal: return literal(e);
            case ExprKind::Column: return column(e);
            case ExprKind::Star: err::missingOperator(QStringLiteral("*"));
            case ExprKind::Unary: return unary(e);
            case ExprKind::Binary: return binary(e);
            case ExprKind::Like: return like(e);
            case ExprKind::Between: {
                Val a = expr(*e.args[0]), lo = expr(*e.args[1]), hi = expr(*e.args[2]);
                Val a2 = a;
                comparable(a, lo);
                comparable(a2, hi);
                Val v;
                QString left = a.sql;
                if (isTxt(a.type) && isTxt(lo.type)) left = QStringLiteral("(") + left + QStringLiteral(" COLLATE \"JETGEN\")");
                v.sql = QStringLiteral("(") + left + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + lo.sql +
                        QStringLiteral(" AND ") + hi.sql + QLatin1Char(')');
                v.cond = true;
                v.type = dbBoolean;
                v.agg = a.agg || lo.agg || hi.agg;
                return v;
            }
            case ExprKind::InList: {
                Val a = value(expr(*e.args[0]));
                QStringList items;
                bool agg = a.agg;
                bool text = false;
                for (size_t i = 1; i < e.args.size(); ++i) {
                    Val left = a;
                    Val item = expr(*e.args[i]);
                    comparable(left, item);
                    items << item.sql;
                    agg = agg || item.agg;
                    if (isTxt(left.type) && isTxt(item.type)) text = true;
                }
                Val v;
                v.cond = true;
                v.type = dbBoolean;
                v.agg = agg;
                if (items.isEmpty()) {
                    v.sql = e.negated ? QStringLiteral("(1)") : QStringLiteral("(0)");
                    return v;
                }
                QString left = a.sql;
                if (text) left = QStringLiteral("(") + left + QStringLiteral(" COLLATE \"JETGEN\")");
                v.sql = QStringLiteral("(") + left + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                        items.join(QStringLiteral(", ")) + QStringLiteral("))");
                return v;
            }
            case ExprKind::InQuery: {
                Val a = value(expr(*e.args[0]));
                QueryOut q = subquery(*e.query);
                if (q.columns.size() != 1) err::subqueryFields();
                Val v;
                QString left = a.sql;
                if (isTxt(a.type)) left = QStringLiteral("(") + left + QStringLiteral(" COLLATE \"JETGEN\")");
                v.sql = QStringLiteral("(") + left + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + q.sql + QStringLiteral("))");
                v.cond = true;
                v.type = dbBoolean;
                v.agg = a.agg;
                return v;
            }
            case ExprKind::IsNull: {
                Val a = expr(*e.args[0]);
                Val v;
                v.sql = QStringLiteral("(") + value(a).sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
                v.cond = true;
                v.type = dbBoolean;
                v.agg = a.agg;
                return v;
            }
            case ExprKind::Exists: {
                QueryOut q = subquery(*e.query);
                Val v;
                v.sql = QStringLiteral("(EXISTS (") + q.sql + QStringLiteral("))");
                v.cond = true;
                v.type = dbBoolean;
                return v;
            }
            case ExprKind::Subquery: {
                QueryOut q = subquery(*e.query);
                if (q.columns.size() != 1) err::subqueryFields();
                Val v;
                v.sql = QStringLiteral("(") + q.sql + QLatin1Char(')');
                v.type = q.columns.front().type;
                v.size = q.columns.front().size;
                return v;
            }
            case ExprKind::Call: return call(e);
        }
        err::missingOperator(QString());
    }

    QueryOut subquery(const Query& q) {
        if (q.cores.front().hasInto) err::selectSyntax();
        return query(q, scope_, nullptr);
    }

    Val unary(const Expr& e) {
        Val a = expr(*e.args[0]);
        Val v;
        v.agg = a.agg;
        if (e.op == QLatin1String("NOT")) {
            if (logical(a) || a.lit) {
                v.sql = QStringLiteral("(NOT ") + a.sql + QLatin1Char(')');
                v.cond = true;
                v.type = dbBoolean;
            } else {
                Val n = number(a);
                v.sql = QStringLiteral("(~CAST(") + n.sql + QStringLiteral(" AS INTEGER))");
                v.type = dbLong;
            }
            return v;
        }
        if (e.op == QLatin1String("+")) {
            a = value(a);
            if (isTxt(a.type)) return number(a);
            a.baseTable.clear();
            a.baseColumn.clear();
            return a;
        }
        // minus
        a = value(a);
        if (a.lit && a.lit->lit == Lit::Integer) {
            v.sql = sqlInt(-a.lit->intValue);
            v.type = a.type;
            return v;
        }
        if (isTxt(a.type) || a.type == tNone) a = number(a);
        v.sql = QStringLiteral("(-") + a.sql + QLatin1Char(')');
        v.type = a.type == dbBoolean || a.type == dbByte ? dbInteger : a.type;
        return v;
    }

    Val binary(const Expr& e) {
        const QString& op = e.op;
        Val a = expr(*e.args[0]);
        Val b = expr(*e.args[1]);
        Val v;
        v.agg = a.agg || b.agg;
        // "(x op y)", written flat when x is a chain of the same operator
        QString chain;
        auto wrap = [&](const QString& x, const char* o, const QString& y) {
            const QString op1 = QString::fromLatin1(o).trimmed();
            const QString kind = op1 == QLatin1String("-") ? QStringLiteral("+") : op1;
            QString left = x;
            if (x == a.sql && a.chainOp == kind && x.startsWith(QLatin1Char('(')) && x.endsWith(QLatin1Char(')'))) left = x.mid(1, x.size() - 2);
            chain = (kind == QLatin1String("AND") || kind == QLatin1String("OR") || kind == QLatin1String("+") || kind == QLatin1String("*")) ? kind : QString();
            return QLatin1Char('(') + left + QLatin1String(o) + y + QLatin1Char(')');
        };
        auto done = [&](Val r) {
            r.chainOp = chain;
            return r;
        };

        if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR")) {
            if (logical(a) || logical(b) || !isInt(a.type) || !isInt(b.type)) {
                if (op == QLatin1String("XOR")) v.sql = wrap(truth(a), " <> ", truth(b));
                else v.sql = wrap(a.sql, op == QLatin1String("AND") ? " AND " : " OR ", b.sql);
                v.cond = true;
                v.type = dbBoolean;
            } else {
                if (op == QLatin1String("AND")) v.sql = wrap(a.sql, " & ", b.sql);
                else if (op == QLatin1String("OR")) v.sql = wrap(a.sql, " | ", b.sql);
                else v.sql = QStringLiteral("((%1 | %2) - (%1 & %2))").arg(a.sql, b.sql);
                v.type = dbLong;
            }
            return done(v);
        }
        static const std::set<QString> comparisons = {"=", "<>", "<", ">", "<=", ">="};
        if (comparisons.count(op)) {
            comparable(a, b);
            QString left = a.sql;
            if (isTxt(a.type) && isTxt(b.type)) left = QStringLiteral("(") + left + QStringLiteral(" COLLATE \"JETGEN\")");
            v.sql = QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql + QLatin1Char(')');
            v.cond = true;
            v.type = dbBoolean;
            return done(v);
        }
        if (op == QLatin1String("&")) {
            Val ta = text(a), tb = text(b);
            if (ta.chainOp == QLatin1String("CAT")) v.sql = ta.sql.chopped(1) + QStringLiteral(", ") + tb.sql + QLatin1Char(')');
            else v.sql = QStringLiteral("jet_concat(") + ta.sql + QStringLiteral(", ") + tb.sql + QLatin1Char(')');
            v.type = dbText;
            v.chainOp = QStringLiteral("CAT");
            return v;
        }
        a = value(a);
        b = value(b);
        if (op == QLatin1String("+") && isTxt(a.type) && isTxt(b.type)) {
            v.sql = wrap(a.sql, " || ", b.sql);
            v.type = dbText;
            return done(v);
        }
        if (op == QLatin1String("+") || op == QLatin1String("-")) {
            const char* o = op == QLatin1String("+") ? " + " : " - ";
            // Dates: date ± number is a date, date - date a number of days.
            if (isDat(a.type) || isDat(b.type)) {
                const bool bothDates = isDat(a.type) && isDat(b.type);
                Val na = isDat(a.type) ? a : number(a);
                Val nb = isDat(b.type) ? b : number(b);
                v.sql = wrap(na.sql, o, nb.sql);
                v.type = bothDates && op == QLatin1String("-") ? dbDouble : dbDate;
                if (bothDates && op == QLatin1String("+")) v.type = dbDate;
                return done(v);
            }
            if (a.type == dbCurrency || b.type == dbCurrency) {
                Val& cur = a.type == dbCurrency ? a : b;
                Val& other = a.type == dbCurrency ? b : a;
                if (other.type == dbCurrency || isInt(other.type)) {
                    const QString o2 = other.type == dbCurrency ? other.sql : QStringLiteral("(") + other.sql + QStringLiteral(" * 10000)");
                    v.sql = a.type == dbCurrency ? wrap(cur.sql, o, o2) : wrap(o2, o, cur.sql);
                    v.type = dbCurrency;
                    return done(v);
                }
            }
            Val na = number(a), nb = number(b);
            v.sql = wrap(na.sql, o, nb.sql);
            v.type = arithmeticType(na.type, nb.type);
            return done(v);
        }
        if (op == QLatin1String("*")) {
            if (a.type == dbCurrency && b.type == dbCurrency) {
                v.sql = QStringLiteral("CAST(round(%1 * %2 / 10000.0) AS INTEGER)").arg(a.sql, b.sql);
                v.type = dbCurrency;
                return done(v);
            }
            if ((a.type == dbCurrency && isInt(b.type)) || (b.type == dbCurrency && isInt(a.type))) {
                v.sql = wrap(a.sql, " * ", b.sql);
                v.type = dbCurrency;
                return done(v);
            }
            Val na = number(a), nb = number(b);
            v.sql = wrap(na.sql, " * ", nb.sql);
            v.type = arithmeticType(na.type, nb.type);
            return done(v);
        }
        if (op == QLatin1String("/")) {
            Val na = number(a), nb = number(b);
            v.sql = QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(na.sql, nb.sql);
            v.type = dbDouble;
            return done(v);
        }
        if (op == QLatin1String("\\") || op == QLatin1String("MOD")) {
            Val na = number(a), nb = number(b);
            if (isInt(na.type) && isInt(nb.type)) v.sql = wrap(na.sql, op == QLatin1String("MOD") ? " % " : " / ", nb.sql);
            else v.sql = (op == QLatin1String("MOD") ? QStringLiteral("jet_mod(") : QStringLiteral("jet_idiv(")) + na.sql + QStringLiteral(", ") + nb.sql + QLatin1Char(')');
            v.type = dbLong;
            return done(v);
        }
        if (op == QLatin1String("^")) {
            Val na = number(a), nb = number(b);
            v.sql = QStringLiteral("jet_pow(") + na.sql + QStringLiteral(", ") + nb.sql + QLatin1Char(')');
            v.type = dbDouble;
            return done(v);
        }
        err::missingOperator(op);
    }

    static int arithmeticType(int a, int b) {
        if (a == tNone) return b == tNone ? dbDouble : (isInt(b) ? dbLong : dbDouble);
        if (b == tNone) return isInt(a) ? dbLong : dbDouble;
        return isInt(a) && isInt(b) ? dbLong : dbDouble;
    }

    Val like(const Expr& e) {
        Val a = value(expr(*e.args[0]));
        Val p = text(expr(*e.args[1]));
        Val v;
        v.agg = a.agg || p.agg;
        QString call = QStringLiteral("jet_like(") + p.sql + QStringLiteral(", ") + a.sql;
        if (!isTxt(a.type) && a.type != tNone) call += QStringLiteral(", %1").arg(a.type);
        call += QLatin1Char(')');
        v.sql = e.negated ? QStringLiteral("(NOT ") + call + QLatin1Char(')') : call;
        v.cond = true;
        v.type = dbBoolean;
        return v;
    }

    // ---- functions ----

    Val call(const Expr& e) {
        const QString name = e.name.toUpper();
        const int n = int(e.args.size());
        auto arity = [&](int lo, int hi) {
            if (n < lo || n > hi || (e.star && name != QLatin1String("COUNT"))) err::wrongArgumentCount(e.name);
        };
        if (aggregateNames().count(name)) return aggregate(e, name);
        std::vector<Val> args;
        auto evalArgs = [&]() {
            for (const auto& a : e.args) args.push_back(expr(*a));
        };
        Val v;
        auto fn = [&](const char* sqlName, std::initializer_list<QString> parts, int type) {
            v.sql = QLatin1String(sqlName) + QLatin1Char('(') + QStringList(parts).join(QStringLiteral(", ")) + QLatin1Char(')');
            v.type = type;
            for (const auto& a : args) v.agg = v.agg || a.agg;
            return v;
        };
        // Functions of one argument, taken as a text or as a number.
        static const std::map<QString, std::tuple<const char*, bool, int>> simple = {
            {"UCASE", {"jet_ucase", true, dbText}}, {"LCASE", {"jet_lcase", true, dbText}}, {"LEN", {"jet_len", true, dbLong}},
            {"VAL", {"jet_val", true, dbDouble}},    {"ASC", {"jet_asc", true, dbInteger}},    {"SPACE", {"jet_space", false, dbText}},
            {"SGN", {"sign", false, dbInteger}},     {"SQR", {"jet_sqr", false, dbDouble}},    {"STR", {"jet_str", false, dbText}},
            {"CHR", {"jet_chr", false, dbText}}};
        if (auto it = simple.find(name); it != simple.end()) {
            arity(1, 1);
            evalArgs();
            const auto& [sqlName, asText, type] = it->second;
            return fn(sqlName, {asText ? text(args[0]).sql : number(args[0]).sql}, type);
        }
        if (name == QLatin1String("IIF")) {
            arity(3, 3);
            evalArgs();
            Val c = args[0];
            Val x = value(args[1]), y = value(args[2]);
            unify(x, y);
            v.sql = QStringLiteral("(CASE WHEN ") + asCond(c) + QStringLiteral(" THEN ") + x.sql + QStringLiteral(" ELSE ") + y.sql + QStringLiteral(" END)");
            v.type = x.type;
            v.agg = c.agg || x.agg || y.agg;
            return v;
        }
        if (name == QLatin1String("NZ")) {
            arity(1, 2);
            evalArgs();
            Val x = value(args[0]);
            Val y;
            if (n == 2) y = value(args[1]);
            else {
                y.sql = isTxt(x.type) ? QStringLiteral("''") : QStringLiteral("(0)");
                y.type = isTxt(x.type) ? dbText : x.type;
            }
            unify(x, y);
            v.sql = QStringLiteral("coalesce(") + x.sql + QStringLiteral(", ") + y.sql + QLatin1Char(')');
            v.type = x.type;
            v.agg = x.agg || y.agg;
            return v;
        }
        if (name == QLatin1String("ISNULL")) {
            arity(1, 1);
            evalArgs();
            v.sql = QStringLiteral("(") + value(args[0]).sql + QStringLiteral(" IS NULL)");
            v.cond = true;
            v.type = dbBoolean;
            v.agg = args[0].agg;
            return v;
        }
        if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
            arity(2, 2);
            evalArgs();
            return fn(name == QLatin1String("LEFT") ? "jet_left" : "jet_right", {text(args[0]).sql, number(args[1]).sql}, dbText);
        }
        if (name == QLatin1String("MID")) {
            arity(2, 3);
            evalArgs();
            if (n == 2) return fn("jet_mid", {text(args[0]).sql, number(args[1]).sql}, dbText);
            return fn("jet_mid", {text(args[0]).sql, number(args[1]).sql, number(args[2]).sql}, dbText);
        }
        if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
            arity(1, 1);
            evalArgs();
            const char* f = name == QLatin1String("TRIM") ? "trim" : name == QLatin1String("LTRIM") ? "ltrim" : "rtrim";
            return fn(f, {text(args[0]).sql, QStringLiteral("' '")}, dbText);
        }
        if (name == QLatin1String("INSTR")) {
            arity(2, 4);
            evalArgs();
            if (n == 2) return fn("jet_instr", {QStringLiteral("1"), text(args[0]).sql, text(args[1]).sql}, dbLong);
            return fn("jet_instr", {number(args[0]).sql, text(args[1]).sql, text(args[2]).sql}, dbLong);
        }
        if (name == QLatin1String("REPLACE")) {
            arity(3, 3);
            evalArgs();
            return fn("jet_replace", {text(args[0]).sql, text(args[1]).sql, text(args[2]).sql}, dbText);
        }
        if (name == QLatin1String("FORMAT")) {
            arity(1, 2);
            evalArgs();
            Val x = value(args[0]);
            const QString type = QString::number(x.type);
            if (n == 1) return fn("jet_format", {x.sql, type}, dbText);
            return fn("jet_format", {x.sql, type, text(args[1]).sql}, dbText);
        }
        if (name == QLatin1String("DATE") || name == QLatin1String("NOW") || name == QLatin1String("TIME")) {
            arity(0, 0);
            return fn(name == QLatin1String("DATE") ? "jet_date" : name == QLatin1String("NOW") ? "jet_now" : "jet_time", {}, dbDate);
        }
        static const std::map<QString, const char*> parts = {{"YEAR", "yyyy"},  {"MONTH", "m"},  {"DAY", "d"},
                                                            {"HOUR", "h"},     {"MINUTE", "n"}, {"SECOND", "s"},
                                                            {"WEEKDAY", "w"}};
        if (auto it = parts.find(name); it != parts.end()) {
            arity(1, 1);
            evalArgs();
            return fn("jet_datepart", {quoteStr(QLatin1String(it->second)), dateArg(args[0]).sql}, dbInteger);
        }
        if (name == QLatin1String("DATEPART")) {
            arity(2, 2);
            evalArgs();
            return fn("jet_datepart", {text(args[0]).sql, dateArg(args[1]).sql}, dbInteger);
        }
        if (name == QLatin1String("DATEADD")) {
            arity(3, 3);
            evalArgs();
            return fn("jet_dateadd", {text(args[0]).sql, number(args[1]).sql, dateArg(args[2]).sql}, dbDate);
        }
        if (name == QLatin1String("DATEDIFF")) {
            arity(3, 3);
            evalArgs();
            return fn("jet_datediff", {text(args[0]).sql, dateArg(args[1]).sql, dateArg(args[2]).sql}, dbLong);
        }
        if (name == QLatin1String("DATESERIAL")) {
            arity(3, 3);
            evalArgs();
            return fn("jet_dateserial", {number(args[0]).sql, number(args[1]).sql, number(args[2]).sql}, dbDate);
        }
        if (name == QLatin1String("CSTR")) {
            arity(1, 1);
            evalArgs();
            Val t = text(args[0]);
            t.agg = args[0].agg;
            return t;
        }
        static const std::map<QString, std::pair<const char*, int>> conversions = {
            {"CLNG", {"jet_clng", dbLong}},   {"CINT", {"jet_cint", dbInteger}},    {"CDBL", {"jet_cdbl", dbDouble}},
            {"CSNG", {"jet_csng", dbSingle}}, {"CBYTE", {"jet_cbyte", dbByte}},     {"CCUR", {"jet_ccur", dbCurrency}},
            {"CDATE", {"jet_cdate", dbDate}}, {"CBOOL", {"jet_cbool", dbBoolean}}, {"CVDATE", {"jet_cdate", dbDate}}};
        if (auto it = conversions.find(name); it != conversions.end()) {
            arity(1, 1);
            evalArgs();
            Val x = value(args[0]);
            if (x.type == dbCurrency && it->second.second == dbCurrency) return x;
            if (x.type == dbCurrency) x = number(x);
            return fn(it->second.first, {x.sql}, it->second.second);
        }
        if (name == QLatin1String("ABS")) {
            arity(1, 1);
            evalArgs();
            Val x = value(args[0]);
            if (isTxt(x.type) || x.type == tNone) x = number(x);
            v = fn("abs", {x.sql}, x.type == dbBoolean ? dbInteger : x.type);
            return v;
        }
        if (name == QLatin1String("INT") || name == QLatin1String("FIX")) {
            arity(1, 1);
            evalArgs();
            Val x = number(args[0]);
            return fn(name == QLatin1String("INT") ? "jet_int" : "jet_fix", {x.sql}, isInt(x.type) ? x.type : dbDouble);
        }
        if (name == QLatin1String("ROUND")) {
            arity(1, 2);
            evalArgs();
            if (n == 1) return fn("jet_round", {number(args[0]).sql, QStringLiteral("0")}, dbDouble);
            return fn("jet_round", {number(args[0]).sql, number(args[1]).sql}, dbDouble);
        }
        err::undefinedFunction(e.name);
    }

    // Two branches of IIf / Nz in one representation.
    static void unify(Val& x, Val& y) {
        if (x.isNullLit() || x.type == tNone) {
            x.type = y.type;
            return;
        }
        if (y.isNullLit() || y.type == tNone) {
            y.type = x.type;
            return;
        }
        if (x.type == y.type) return;
        if (isNum(x.type) && isNum(y.type)) {
            if (x.type == dbCurrency || y.type == dbCurrency) {
                x = number(x);
                y = number(y);
                x.type = y.type = dbDouble;
                return;
            }
            const int t = isInt(x.type) && isInt(y.type) ? dbLong : dbDouble;
            x.type = y.type = t;
            return;
        }
        if ((isDat(x.type) && isNum(y.type) && y.type != dbCurrency) || (isDat(y.type) && isNum(x.type) && x.type != dbCurrency)) {
            x.type = y.type = dbDate;
            return;
        }
        x = text(x);
        y = text(y);
    }

    Val aggregate(const Expr& e, const QString& name) {
        if (clause_ == Clause::Where || clause_ == Clause::On || clause_ == Clause::GroupBy || clause_ == Clause::Value)
            err::aggregateNotAllowed(clause_ == Clause::GroupBy ? QStringLiteral("la clause GROUP BY (%1)").arg(e.name)
                                                                : QStringLiteral("la clause WHERE (%1)").arg(e.name));
        if (aggDepth_ > 0) err::aggregateNotAllowed(QStringLiteral("l'expression '%1'").arg(e.name));
        if (!scope_) err::aggregateNotAllowed(QStringLiteral("l'expression '%1'").arg(e.name));
        Val v;
        v.agg = true;
        if (name == QLatin1String("COUNT")) {
            if (e.star && e.args.empty()) {
                v.sql = QStringLiteral("count(*)");
                v.type = dbLong;
                return v;
            }
            if (e.args.size() != 1) err::wrongArgumentCount(e.name);
        } else if (e.star || e.args.size() != 1) {
            err::wrongArgumentCount(e.name);
        }
        ++aggDepth_;
        Val x = value(expr(*e.args[0]));
        --aggDepth_;
        if (x.agg) err::aggregateNotAllowed(QStringLiteral("l'expression '%1'").arg(e.name));
        if (name == QLatin1String("COUNT")) {
            v.sql = QStringLiteral("count(") + x.sql + QLatin1Char(')');
            v.type = dbLong;
        } else if (name == QLatin1String("SUM") || name == QLatin1String("AVG")) {
            const bool cur = x.type == dbCurrency;
            const Val nx = cur ? x : number(x);
            v.sql = (name == QLatin1String("SUM") ? QStringLiteral("sum(") : QStringLiteral("avg(")) + nx.sql + QLatin1Char(')');
            v.type = cur ? dbCurrency : dbDouble;
        } else if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
            QString arg = x.sql;
            if (isTxt(x.type)) arg = QStringLiteral("(") + arg + QStringLiteral(" COLLATE \"JETGEN\")");
            v.sql = name.toLower() + QLatin1Char('(') + arg + QLatin1Char(')');
            v.type = x.type;
            v.size = x.size;
        } else if (name == QLatin1String("FIRST") || name == QLatin1String("LAST")) {
            v.sql = (name == QLatin1String("FIRST") ? QStringLiteral("jet_first(") : QStringLiteral("jet_last(")) + x.sql + QLatin1Char(')');
            v.type = x.type;
            v.size = x.size;
        } else {
            v.sql = QStringLiteral("jet_") + name.toLower() + QLatin1Char('(') + number(x).sql + QLatin1Char(')');
            v.type = dbDouble;
        }
        return v;
    }

    // ---- writes ----

    SchemaTable targetTable(const Statement& st) {
        if (auto tab = schema_.table(st.table)) return *tab;
        if (schema_.querySql(st.table)) err::notUpdatable();
        err::unknownTable(st.table);
    }

    // A value in the stored form of a column of type `type`.
    QString stored(Val v, int type) {
        v = value(v);
        if (v.isNullLit()) return QStringLiteral("NULL");
        if (v.lit) return literalAs(*v.lit, type);
        if (v.type == type) return v.sql;
        return QStringLiteral("jet_store(%1, %2, %3)").arg(v.sql).arg(v.type).arg(type);
    }

    void insert(const Statement& st, Translation& t) {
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

    // The target of an UPDATE or DELETE and what it reads: the table alone, or the tables of
    // inner joins (their FROM items and ON conditions), with the index of the target among them.
    struct Target {
        Scope scope;
        QStringList items;
        std::vector<const Expr*> ons;
        size_t index = 0;
        SchemaTable table;
    };

    static void flattenJoins(const TableRef& ref, std::vector<const TableRef*>& items, std::vector<const Expr*>& ons) {
        if (ref.kind != TableRef::Join) {
            items.push_back(&ref);
            return;
        }
        if (ref.join != JoinType::Inner) err::notUpdatable();
        flattenJoins(*ref.left, items, ons);
        flattenJoins(*ref.right, items, ons);
        ons.push_back(ref.on.get());
    }

    // Builds the target's sources; `pick` chooses the target among them when there are joins.
    template <class Pick>
    void target(const Statement& st, Target& tg, Pick pick) {
        if (!st.source) {
            tg.table = targetTable(st);
            tg.scope.sources.push_back(tableSource(tg.table, st.tableAlias));
            scope_ = &tg.scope;
            return;
        }
        std::vector<const TableRef*> refs;
        flattenJoins(*st.source, refs, tg.ons);
        scope_ = &tg.scope;
        for (const TableRef* r : refs) tg.items << fromItem(*r, tg.scope.sources);
        tg.index = pick(tg.scope.sources);
        const Source& s = tg.scope.sources[tg.index];
        if (!s.isTable) err::notUpdatable();
        tg.table = *schema_.table(s.tableName);
    }

    static size_t sourceNamed(const std::vector<Source>& sources, const QString& name) {
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        err::notUpdatable();
    }

    // The WHERE of a statement over joins: the ON conditions, then its own condition.
    QString joinedWhere(const Statement& st, const Target& tg) {
        QStringList conds;
        clause_ = Clause::On;
        for (const Expr* on : tg.ons) conds << asCond(expr(*on));
        if (st.where) {
            clause_ = Clause::Where;
            conds << asCond(expr(*st.where));
        }
        return conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    }

    void update(const Statement& st, Translation& t) {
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
            sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", ")) + joinedWhere(st, tg);
        } else if (st.where) {
            clause_ = Clause::Where;
            sql += QStringLiteral(" WHERE ") + asCond(expr(*st.where));
        }
        scope_ = nullptr;
        finishParams();
        t.sql = sql;
    }

    void remove(const Statement& st, Translation& t) {
        Target tg;
        target(st, tg, [&](const std::vector<Source>& sources) {
            return st.deleteTarget.isEmpty() ? size_t(0) : sourceNamed(sources, st.deleteTarget);
        });
        t.kind = Kind::Delete;
        t.targetTable = tg.table.name;
        const QString alias = quoteId(tg.scope.sources[tg.index].sqlAlias);
        QString sql = QStringLiteral("DELETE FROM ") + tableSql(tg.table) + QStringLiteral(" AS ") + alias;
        if (st.source) {
            // The rows of the target that the joins keep
            sql += QStringLiteral(" WHERE ") + alias + QStringLiteral(".rowid IN (SELECT ") + alias + QStringLiteral(".rowid FROM ") +
                   tg.items.join(QStringLiteral(", ")) + joinedWhere(st, tg) + QLatin1Char(')');
        } else if (st.where) {
            clause_ = Clause::Where;
            sql += QStringLiteral(" WHERE ") + asCond(expr(*st.where));
        }
        scope_ = nullptr;
        finishParams();
        t.sql = sql;
    }
};

// How deep the text nests, outside quotes: each parenthesis counts, an open argument list, a
// CASE or a sub-query counts more. SQLite's parser refuses statements nested much deeper than
// this allows, so the translation refuses them first ("too complex", as the engine says).
void checkNesting(const QString& sql) {
    struct Level {
        int cost = 2;
        bool list = false;
        bool keyword = false;  // a CASE or a SELECT opened at this level
    };
    std::vector<Level> levels;
    int cost = 0, deepest = 0;
    QChar quote;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            // a function call's parenthesis weighs more than a grouping one
            const bool call = i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_'));
            levels.emplace_back();
            levels.back().cost = call ? 3 : 2;
            cost += levels.back().cost;
        } else if (c == QLatin1Char(')')) {
            if (!levels.empty()) {
                cost -= levels.back().cost;
                levels.pop_back();
            }
        } else if (!levels.empty()) {
            Level& l = levels.back();
            if (!l.list && c == QLatin1Char(',')) {
                l.list = true;
                l.cost += 2;
                cost += 2;
            } else if (!l.keyword && sql.mid(i, 5) == QLatin1String("CASE ")) {
                l.keyword = true;
                l.cost += 4;
                cost += 4;
            } else if (!l.keyword && sql.mid(i, 7) == QLatin1String("SELECT ")) {
                l.keyword = true;
                l.cost += 6;
                cost += 6;
            }
        }
        deepest = std::max(deepest, cost);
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
    return checked(Writer(schema).statement(st));
}

Translation translateFiltered(const QString& selectSql, const QString& filter, const QString& sort, const Schema& schema) {
    const Statement st = parseStatement(selectSql);
    const ExprPtr cond = parseCondition(filter);
    const std::vector<OrderItem> order = parseSort(sort);
    return checked(Writer(schema).filtered(st, cond.get(), order));
}

}  // namespace jet
