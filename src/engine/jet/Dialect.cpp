// The dialect's operations on statement texts (engine/Dialect.h), read with the dialect's own
// lexer and parser.

#include "engine/Dialect.h"

#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Lexer.h"
#include "engine/jet/Parser.h"

namespace engine::dialect {

namespace {

QString bracketed(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

// Whether a statement is a SELECT copying into `table` of `path`, read as Execute will read it.
bool readsAsCopy(const QString& statement, const QString& table, const QString& path) {
    const jet::ast::Statement st = jet::parseStatement(statement);
    if (st.kind != jet::ast::StatementKind::Select) return false;
    const jet::ast::SelectCore& first = st.query->cores.front();
    return first.hasInto && first.intoTable == table && first.intoPath == path;
}

// Whether an expression is the field `name` alone, written without a table.
bool isField(const jet::ast::Expr* e, const QString& name) {
    return e && e->kind == jet::ast::ExprKind::Column && e->qualifier.isEmpty() && e->name == name;
}

}  // namespace

QString selectInto(const QString& select, const QString& table, const QString& databasePath) {
    if (table.isEmpty()) raise(Err::InvalidName, {table});
    if (databasePath.isEmpty()) raise(Err::InvalidPath, {databasePath});
    // One SELECT whose first part has a FROM clause and no INTO (its syntax errors come first).
    {
        const jet::ast::Statement st = jet::parseStatement(select);
        if (st.kind != jet::ast::StatementKind::Select) raise(Err::NotAnExportableSelect);
        const jet::ast::SelectCore& first = st.query->cores.front();
        if (first.hasInto || first.from.empty()) raise(Err::NotAnExportableSelect);
    }
    // The first FROM outside parentheses: the outer query's, that of its first part.
    int at = -1;
    int depth = 0;
    for (const jet::Token& t : jet::tokenize(select)) {
        if (t.symbol("(")) ++depth;
        else if (t.symbol(")")) --depth;
        else if (depth == 0 && t.word("FROM")) {
            at = t.pos;
            break;
        }
    }
    if (at <= 0) raise(Err::NotAnExportableSelect);
    QString clause = QStringLiteral("INTO ") + bracketed(table) + QStringLiteral(" IN ") + detail::quoteText(databasePath) + QLatin1Char(' ');
    if (!select[at - 1].isSpace()) clause.prepend(QLatin1Char(' '));
    const QString statement = select.left(at) + clause + select.mid(at);
    if (!readsAsCopy(statement, table, databasePath)) raise(Err::NotAnExportableSelect);
    return statement;
}

QString updateWhereNull(const QString& table, const QString& field, const QString& expression) {
    if (table.isEmpty()) raise(Err::InvalidName, {table});
    if (field.isEmpty()) raise(Err::InvalidName, {field});
    // One expression alone, read to its end: a text that goes on after it is refused here.
    if (!jet::parseCondition(expression)) jet::err::missingOperator(expression);
    const QString statement = QStringLiteral("UPDATE ") + bracketed(table) + QStringLiteral(" SET ") + bracketed(field) + QStringLiteral(" = (") +
                              expression + QStringLiteral(") WHERE ") + bracketed(field) + QStringLiteral(" IS NULL");
    // The statement read back must be that UPDATE and nothing else.
    const jet::ast::Statement st = jet::parseStatement(statement);
    const bool asBuilt = st.kind == jet::ast::StatementKind::Update && !st.source && st.table == table && st.tableAlias.isEmpty() &&
                         st.assignments.size() == 1 && isField(st.assignments.front().target.get(), field) && st.where &&
                         st.where->kind == jet::ast::ExprKind::IsNull && !st.where->negated && isField(st.where->args.front().get(), field);
    if (!asBuilt) jet::err::missingOperator(expression);
    return statement;
}

}  // namespace engine::dialect
