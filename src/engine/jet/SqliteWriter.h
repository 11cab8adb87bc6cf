#pragma once
// The inner types of the translator's last stage, shared by SqliteWriter.cpp (statements,
// sources, queries, names), SqliteExpressions.cpp (values, operators, functions) and
// SqliteActions.cpp (INSERT, UPDATE, DELETE). Not part of the translator's interface.

#include "engine/Dao.h"
#include "engine/Storage.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Parser.h"
#include "engine/jet/Translator.h"

#include <QDateTime>
#include <QStringList>
#include <map>
#include <optional>
#include <set>

namespace jet::detail {

using namespace ast;
using namespace engine;

constexpr int tNone = 0;  // Null or not known

// ---- SQLite text of names and values ----

QString quoteId(const QString& s);
QString quoteStr(const QString& s);
QString sqlReal(double d);
QString sqlInt(qint64 v);
QString sqlStored(const QVariant& v);
// SQLite reads an integer constant (with unary signs and parentheses) in ORDER BY or GROUP BY
// as a column number.
bool columnNumberLike(const QString& sql);

inline bool isInt(int t) { return t == dbBoolean || t == dbByte || t == dbInteger || t == dbLong || t == dbBigInt; }
inline bool isNum(int t) { return storage::isNumeric(t) || t == dbBoolean; }
inline bool isTxt(int t) { return storage::isText(t); }
inline bool isDat(int t) { return storage::isDate(t); }

const std::set<QString>& aggregateNames();
bool isAggregateCall(const Expr& e);
bool hasAggregate(const Expr* e);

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
    bool stored = false;          // sql reads a field of a table, its values as stored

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
    QString tableSql;   // and where it is: "schema"."table"
    QString key;        // the spelling of its row id that none of its fields takes ("rowid", "_rowid_", "oid")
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
    std::set<size_t> used;           // the sources whose fields were named (indexes in sources)
};

struct CoreParts {
    QString distinct;  // "DISTINCT " or ""
    QString list;      // select list
    QString from;      // " FROM ..." or ""
    QString where;     // " WHERE ..." or ""
    QString group;     // " GROUP BY ..."
    QString having;    // " HAVING ..."
    QString order;     // " ORDER BY ..."
    QStringList orderTerms;  // its terms, each "<expression> [COLLATE ...] [DESC]"
    QString limit;     // " LIMIT ..."
    std::vector<OutputColumn> columns;
    std::vector<Val> vals;
    // one table, no join, grouping, aggregate, DISTINCT
    bool simpleTable = false;
    QString tableName;
    QString tableAlias;
    QString tableKey;   // "alias".<row id>: the key of the table's records
    QString tableFrom;  // "schema"."table" AS "alias"
    QString whole;      // when set, the whole statement (a TOP with ties inside another query)

    QString text() const {
        if (!whole.isEmpty()) return whole;
        return QStringLiteral("SELECT ") + distinct + list + from + where + group + having + order + limit;
    }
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

    Translation statement(const Statement& st);
    Translation filtered(const Statement& st, const Expr* filter, const std::vector<OrderItem>& sort);
    Translation criterion(Statement& st, const Expr* condition);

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

    void finishParams();
    QString uniqueAlias(const QString& want);
    static void setKeys(Translation& t, const QueryOut& out);

    // ---- sources ----

    Source tableSource(const SchemaTable& tab, const QString& alias);
    static QString tableSql(const SchemaTable& tab);
    QString fromItem(const TableRef& ref, std::vector<Source>& into);
    QString derived(const QueryOut& out, const QString& alias, std::vector<Source>& into);
    QueryOut queryIsolated(const Query& q);

    // ---- queries ----

    QueryOut query(const Query& q, Scope* parent, const Extra* extra);
    CoreParts core(const SelectCore& c, Scope* parent, const std::vector<OrderItem>* orderBy, const Extra* extra);
    // `key`, when given, receives the value sorted on, without its collation and direction.
    QString orderTerm(const OrderItem& o, int columnCount, QString* key = nullptr);
    void topWithTies(const SelectCore& c, CoreParts& p, const QStringList& keys, const QStringList& terms, bool enclosed);
    void distinctRows(const SelectCore& c, const Scope& scope, const std::set<size_t>& listed, const std::set<size_t>& sorted,
                      CoreParts& p);
    Val checked(const Expr& e);

    // ---- names ----

    void param(const QString& name) { params_.emplace(name.toUpper(), name); }
    Val columnVal(const Source& s, const Col& c);
    const OutputVal* outputNamed(const Scope& s, const QString& name);
    Val outputUse(const OutputVal& o);
    Val column(const Expr& e);
    Val noteColumn(const Scope& s, Val v, const Expr& e);
    static Val nullVal();

    // ---- conversions between representations ----

    static Val value(Val v);
    static QString asCond(const Val& v) { return v.sql; }
    // A truth value normalised to 1/0/NULL.
    static QString truth(const Val& v) { return v.cond ? v.sql : QStringLiteral("(") + v.sql + QStringLiteral(" <> 0)"); }
    static bool logical(const Val& v) { return v.cond || v.type == dbBoolean || v.type == tNone; }
    static Val number(Val v);
    static Val text(Val v);
    static Val dateArg(Val v);
    static QVariant literalVariant(const Expr& lit);
    static QString literalAs(const Expr& lit, int type);
    void comparable(Val& a, Val& b);

    // ---- expressions ----

    Val expr(const Expr& e);
    Val literal(const Expr& e);
    Val exprInner(const Expr& e);
    QueryOut subquery(const Query& q);
    Val unary(const Expr& e);
    Val binary(const Expr& e);
    Val logicalChain(const Expr& e);
    Val concatChain(const Expr& e);
    Val combine(const QString& op, Val a, Val b);
    static int arithmeticType(int a, int b);
    Val like(const Expr& e);

    // ---- functions ----

    Val call(const Expr& e);
    static void unify(Val& x, Val& y);
    Val aggregate(const Expr& e, const QString& name);

    // ---- writes ----

    SchemaTable targetTable(const Statement& st);
    QString stored(Val v, int type);
    void insert(const Statement& st, Translation& t);

    // The target of an UPDATE or DELETE and what it reads: the table alone, or the tables of
    // inner joins (their FROM items and ON conditions), with the index of the target among them.
    struct Target {
        Scope scope;
        QStringList items;
        std::vector<const Expr*> ons;
        size_t index = 0;
        SchemaTable table;
    };

    static void flattenJoins(const TableRef& ref, std::vector<const TableRef*>& items, std::vector<const Expr*>& ons);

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
    static size_t sourceNamed(const std::vector<Source>& sources, const QString& name);
    QString joinedWhere(const Statement& st, const Target& tg);
    void update(const Statement& st, Translation& t);
    void remove(const Statement& st, Translation& t);
};

}  // namespace jet::detail
