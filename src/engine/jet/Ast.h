#pragma once
// The syntax tree of one Jet SQL statement, as the parser reads it. Names are kept as written
// (without brackets); literals are kept as parsed values. Nothing here is SQLite text.

#include <QString>
#include <memory>
#include <vector>

namespace jet::ast {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

enum class ExprKind {
    Literal,   // lit, and the value fields
    Column,    // qualifier (may be empty) . name
    Star,      // qualifier (may be empty) . *   (select lists only)
    Unary,     // op: "NOT", "-", "+"; args[0]
    Binary,    // args[0] ops[0] args[1] ops[1] args[2] ...: one run of operators of the same
               // precedence, read from the left ("OR" "AND" "XOR" "=" "<>" "<" ">" "<=" ">=" "&"
               // "+" "-" "*" "/" "\" "MOD" "^"), so that a long chain is one node, not a deep tree
    Like,      // args[0] LIKE args[1]; negated for NOT LIKE
    Between,   // args[0] BETWEEN args[1] AND args[2]; negated
    InList,    // args[0] IN (args[1..]); negated
    InQuery,   // args[0] IN (query); negated
    IsNull,    // args[0] IS NULL; negated for IS NOT NULL
    Exists,    // EXISTS (query)
    Subquery,  // (query) used as a value
    Call,      // name(args); star for Count(*)
};

enum class Lit { Integer, Real, String, Date, Boolean, Null };

struct Expr {
    Expr() = default;
    // Frees the sub-expressions one after the other, not by recursion.
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;

    ExprKind kind = ExprKind::Literal;
    int pos = 0;  // source span, for messages
    int end = 0;
    int height = 1;  // levels of sub-expressions, this one included

    Lit lit = Lit::Null;
    qint64 intValue = 0;
    double realValue = 0;  // Real, Date (day number)
    bool boolValue = false;
    QString text;          // String value; Real as written

    QString qualifier;     // Column, Star
    QString name;          // Column, Call
    QString op;            // Unary (upper case)
    std::vector<QString> ops;  // Binary: the operator between args[i] and args[i + 1] (upper case)
    bool negated = false;
    bool star = false;     // Count(*)
    std::vector<ExprPtr> args;
    QueryPtr query;
};

enum class JoinType { Inner, Left, Right };

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

struct TableRef {
    enum Kind { Named, Derived, Join } kind = Named;
    int pos = 0;
    QString name;    // Named
    QString alias;   // Named, Derived ("" when none)
    QueryPtr query;  // Derived
    JoinType join = JoinType::Inner;
    TableRefPtr left, right;
    ExprPtr on;
};

struct SelectItem {
    ExprPtr expr;
    QString alias;  // "" when none
};

struct SelectCore {
    int pos = 0;
    bool distinct = false;
    bool distinctRow = false;
    bool hasTop = false;
    double top = 0;
    bool topPercent = false;
    std::vector<SelectItem> items;
    bool hasInto = false;
    QString intoTable;
    QString intoPath;  // "" for the same database
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
};

struct Query {
    int pos = 0;
    int end = 0;
    std::vector<SelectCore> cores;  // more than one for UNION
    std::vector<bool> unionAll;     // between cores[i] and cores[i+1]
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    ExprPtr target;  // a Column
    ExprPtr value;
};

enum class StatementKind { Select, Insert, Update, Delete };

struct Statement {
    StatementKind kind = StatementKind::Select;
    QueryPtr query;  // SELECT, INSERT ... SELECT
    // INSERT, UPDATE, DELETE
    QString table;
    QString tableAlias;
    int tablePos = 0;
    bool hasColumnList = false;
    std::vector<QString> columns;        // INSERT column list
    std::vector<ExprPtr> values;         // INSERT ... VALUES
    std::vector<Assignment> assignments; // UPDATE
    ExprPtr where;                       // UPDATE, DELETE
    // UPDATE or DELETE over joined tables: the joins (table and tableAlias name the first
    // table); DELETE: the table named by "T.*" ("" for the first table).
    TableRefPtr source;
    QString deleteTarget;
};

inline Expr::~Expr() {
    std::vector<ExprPtr> pending = std::move(args);
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        for (auto& a : e->args) pending.push_back(std::move(a));
        e->args.clear();
    }
}

}  // namespace jet::ast
