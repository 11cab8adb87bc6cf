#include "engine/jet/Parser.h"

#include "engine/Storage.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Lexer.h"

#include <cmath>
#include <set>

namespace jet {

using namespace ast;

namespace {

const std::set<QString>& reservedWords() {
    static const std::set<QString> words = {
        "ALL",    "AND",   "AS",       "ASC",    "BETWEEN", "BY",     "DELETE", "DESC",  "DISTINCT", "DISTINCTROW",
        "EXISTS", "FALSE", "FROM",     "GROUP",  "HAVING",  "IN",     "INNER",  "INSERT", "INTO",    "IS",
        "JOIN",   "LEFT",  "LIKE",     "MOD",    "NOT",     "NULL",   "ON",     "OR",    "ORDER",    "OUTER",
        "PERCENT", "RIGHT", "SELECT",  "SET",    "TOP",     "TRUE",   "UNION",  "UPDATE", "VALUES",  "WHERE",
        "XOR",
    };
    return words;
}

bool reserved(const Token& t) { return t.kind == Tok::Word && reservedWords().count(t.text.toUpper()) > 0; }

enum class Clause { Select, From, Insert, Update, Delete, OrderBy, Condition };

// The most levels an expression may have: operators and functions nested in one another (a run
// of operators of one precedence, such as a long chain of AND, is one level).
constexpr int kMaxExpressionHeight = 256;

class Parser {
public:
    explicit Parser(const QString& src) : src_(src), toks_(tokenize(src)) {}

    Statement statement() {
        Statement st;
        const Token& t = peek();
        if (t.word("SELECT")) {
            clause_ = Clause::Select;
            st.kind = StatementKind::Select;
            st.query = query(true);
        } else if (t.word("INSERT")) {
            st = insert();
        } else if (t.word("UPDATE")) {
            st = update();
        } else if (t.word("DELETE")) {
            st = deleteStatement();
        } else {
            err::notAStatement();
        }
        finish();
        return st;
    }

    ExprPtr condition() {
        clause_ = Clause::Condition;
        if (peek().is(Tok::End)) return nullptr;
        ExprPtr e = expression();
        if (!peek().is(Tok::End)) unexpected();
        return e;
    }

    std::vector<OrderItem> sortList() {
        clause_ = Clause::OrderBy;
        std::vector<OrderItem> out;
        if (peek().is(Tok::End)) return out;
        out = orderItems();
        if (!peek().is(Tok::End)) err::orderBySyntax();
        return out;
    }

private:
    const QString& src_;
    std::vector<Token> toks_;
    size_t i_ = 0;
    Clause clause_ = Clause::Select;
    int exprStart_ = -1;  // start of the expression being read, for 3075 messages
    int lastStart_ = -1;  // the last expression read, when nothing has followed it
    size_t lastEndToken_ = 0;
    int depth_ = 0;

    const Token& peek(size_t ahead = 0) const {
        const size_t k = std::min(i_ + ahead, toks_.size() - 1);
        return toks_[k];
    }
    const Token& next() {
        const Token& t = toks_[std::min(i_, toks_.size() - 1)];
        if (i_ < toks_.size() - 1) ++i_;
        return t;
    }
    bool acceptWord(const char* kw) {
        if (peek().word(kw)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char* s) {
        if (peek().symbol(s)) {
            next();
            return true;
        }
        return false;
    }

    // The error of the clause being read.
    [[noreturn]] void clauseError() {
        switch (clause_) {
            case Clause::From: err::fromClause();
            case Clause::Insert: err::insertSyntax();
            case Clause::Update: err::updateSyntax();
            case Clause::Delete: err::deleteTarget();
            case Clause::OrderBy: err::orderBySyntax();
            case Clause::Condition:
            case Clause::Select: break;
        }
        err::selectSyntax();
    }

    // Something unexpected where an expression could go on: "missing operator" quoting the
    // expression so far and the token that broke it.
    [[noreturn]] void unexpected() {
        const Token& t = peek();
        const int start = exprStart_ >= 0 ? exprStart_ : (lastStart_ >= 0 && lastEndToken_ == i_ ? lastStart_ : -1);
        if (start >= 0) {
            const int stop = t.is(Tok::End) ? int(src_.size()) : t.end;
            err::missingOperator(src_.mid(start, stop - start).trimmed());
        }
        clauseError();
    }

    void finish() {
        if (acceptSymbol(";")) {
            if (!peek().is(Tok::End)) err::charactersAfterEnd();
            return;
        }
        if (!peek().is(Tok::End)) unexpected();
    }

    // ---- names ----
    bool atName() const {
        const Token& t = peek();
        return t.is(Tok::Bracket) || (t.is(Tok::Word) && !reserved(t));
    }
    QString name() {
        if (!atName()) unexpected();
        const Token& t = next();
        if (t.kind == Tok::Bracket && t.text.isEmpty()) unexpected();
        return t.text;
    }

    // ---- statements ----
    QueryPtr query(bool allowInto) {
        ++depth_;
        if (depth_ > 64) err::tooComplex();
        auto q = std::make_unique<Query>();
        q->pos = peek().pos;
        for (;;) {
            q->cores.push_back(selectCore(allowInto && q->cores.empty()));
            if (peek().word("UNION")) {
                next();
                q->unionAll.push_back(acceptWord("ALL"));
                if (!peek().word("SELECT")) err::selectSyntax();
                continue;
            }
            break;
        }
        if (peek().word("ORDER")) {
            next();
            clause_ = Clause::OrderBy;
            if (!acceptWord("BY")) err::orderBySyntax();
            q->orderBy = orderItems();
        }
        q->end = peek().pos;
        --depth_;
        return q;
    }

    std::vector<OrderItem> orderItems() {
        std::vector<OrderItem> out;
        const Clause saved = clause_;
        do {
            clause_ = Clause::OrderBy;
            OrderItem item;
            exprStart_ = peek().pos;
            item.expr = expression();
            if (acceptWord("DESC")) item.desc = true;
            else acceptWord("ASC");
            out.push_back(std::move(item));
        } while (acceptSymbol(","));
        clause_ = saved;
        exprStart_ = -1;
        return out;
    }

    SelectCore selectCore(bool allowInto) {
        SelectCore c;
        c.pos = peek().pos;
        clause_ = Clause::Select;
        if (!acceptWord("SELECT")) err::selectSyntax();
        for (;;) {
            if (acceptWord("DISTINCT")) c.distinct = true;
            else if (acceptWord("DISTINCTROW")) c.distinctRow = true;
            else if (acceptWord("ALL")) {}
            else break;
        }
        if (acceptWord("TOP")) {
            const Token& n = next();
            if (n.kind == Tok::Integer) c.top = n.text.toDouble();
            else if (n.kind == Tok::Real) c.top = n.text.toDouble();
            else err::selectSyntax();
            if (!(c.top >= 0) || c.top > 9.2e18) err::selectSyntax();
            c.hasTop = true;
            if (acceptWord("PERCENT")) c.topPercent = true;
            else if (n.kind == Tok::Real) err::selectSyntax();
        }
        // Select list
        for (;;) {
            clause_ = Clause::Select;
            SelectItem item;
            exprStart_ = peek().pos;
            if (peek().symbol("*")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Star;
                e->pos = peek().pos;
                e->end = next().end;
                item.expr = std::move(e);
            } else if (atName() && peek(1).symbol(".") && peek(2).symbol("*")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Star;
                e->pos = peek().pos;
                e->qualifier = name();
                next();
                e->end = next().end;
                item.expr = std::move(e);
            } else {
                if (peek().word("FROM") || peek().is(Tok::End)) err::selectSyntax();
                item.expr = expression();
                if (acceptWord("AS")) item.alias = name();
            }
            c.items.push_back(std::move(item));
            if (!acceptSymbol(",")) break;
        }
        exprStart_ = -1;
        if (peek().word("INTO")) {
            if (!allowInto) err::selectSyntax();
            next();
            c.hasInto = true;
            c.intoTable = name();
            if (acceptWord("IN")) {
                const Token& p = next();
                if (p.kind != Tok::String) err::selectSyntax();
                c.intoPath = p.text;
                if (c.intoPath.isEmpty()) err::selectSyntax();
            }
        }
        if (acceptWord("FROM")) {
            clause_ = Clause::From;
            do {
                c.from.push_back(joinedTable());
            } while (acceptSymbol(","));
        } else if (c.hasInto) {
            err::fromClause();
        }
        if (acceptWord("WHERE")) {
            clause_ = Clause::Condition;
            exprStart_ = peek().pos;
            c.where = expression();
            exprStart_ = -1;
        }
        if (peek().word("GROUP")) {
            next();
            if (!acceptWord("BY")) err::selectSyntax();
            clause_ = Clause::Condition;
            do {
                exprStart_ = peek().pos;
                c.groupBy.push_back(expression());
            } while (acceptSymbol(","));
            exprStart_ = -1;
        }
        if (acceptWord("HAVING")) {
            clause_ = Clause::Condition;
            exprStart_ = peek().pos;
            c.having = expression();
            exprStart_ = -1;
        }
        clause_ = Clause::Select;
        return c;
    }

    TableRefPtr joinedTable() { return joinTail(tablePrimary()); }

    bool atJoin() const { return peek().word("INNER") || peek().word("LEFT") || peek().word("RIGHT"); }

    // The target of UPDATE / DELETE followed by joins.
    TableRefPtr joinsFrom(const Statement& st) {
        auto named = std::make_unique<TableRef>();
        named->kind = TableRef::Named;
        named->pos = st.tablePos;
        named->name = st.table;
        named->alias = st.tableAlias;
        const Clause saved = clause_;
        TableRefPtr joined = joinTail(std::move(named));
        clause_ = saved;
        return joined;
    }

    TableRefPtr joinTail(TableRefPtr left) {
        // SQLite joins 64 tables at most; a longer chain would also nest the joins too deep.
        for (int joins = 0;; ++joins) {
            if (joins == 64) err::tooComplex();
            JoinType jt;
            if (peek().word("INNER")) jt = JoinType::Inner;
            else if (peek().word("LEFT")) jt = JoinType::Left;
            else if (peek().word("RIGHT")) jt = JoinType::Right;
            else break;
            next();
            if (jt != JoinType::Inner) acceptWord("OUTER");
            if (!acceptWord("JOIN")) err::joinSyntax();
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Join;
            j->pos = left->pos;
            j->join = jt;
            j->left = std::move(left);
            j->right = tablePrimary();
            if (!acceptWord("ON")) err::joinSyntax();
            const Clause saved = clause_;
            clause_ = Clause::Condition;
            exprStart_ = peek().pos;
            j->on = expression();
            exprStart_ = -1;
            clause_ = saved;
            left = std::move(j);
        }
        return left;
    }

    TableRefPtr tablePrimary() {
        clause_ = Clause::From;
        auto t = std::make_unique<TableRef>();
        t->pos = peek().pos;
        if (peek().symbol("(")) {
            next();
            if (peek().word("SELECT")) {
                t->kind = TableRef::Derived;
                t->query = query(false);
                clause_ = Clause::From;
                if (!acceptSymbol(")")) err::fromClause();
            } else {
                ++depth_;
                if (depth_ > 64) err::tooComplex();
                t = joinedTable();
                --depth_;
                if (!acceptSymbol(")")) err::joinSyntax();
                return t;
            }
        } else {
            if (!atName()) err::fromClause();
            t->kind = TableRef::Named;
            t->name = name();
        }
        if (acceptWord("AS")) {
            if (!atName()) err::fromClause();
            t->alias = name();
        } else if (atName()) {
            t->alias = name();
        }
        return t;
    }

    Statement insert() {
        clause_ = Clause::Insert;
        Statement st;
        st.kind = StatementKind::Insert;
        next();
        if (!acceptWord("INTO")) err::insertSyntax();
        st.tablePos = peek().pos;
        if (!atName()) err::insertSyntax();
        st.table = name();
        if (peek().symbol("(") && !peek(1).word("SELECT")) {
            next();
            st.hasColumnList = true;
            do {
                if (!atName()) err::insertSyntax();
                QString col = name();
                // [T].[F] names the table's field
                if (acceptSymbol(".")) {
                    if (!atName()) err::insertSyntax();
                    col = name();
                }
                st.columns.push_back(col);
            } while (acceptSymbol(","));
            if (!acceptSymbol(")")) err::insertSyntax();
        }
        if (acceptWord("VALUES")) {
            if (!acceptSymbol("(")) err::insertSyntax();
            clause_ = Clause::Insert;
            do {
                exprStart_ = peek().pos;
                st.values.push_back(expression());
            } while (acceptSymbol(","));
            exprStart_ = -1;
            if (!acceptSymbol(")")) err::insertSyntax();
        } else if (peek().word("SELECT")) {
            st.query = query(false);
        } else if (peek().symbol("(") && peek(1).word("SELECT")) {
            next();
            st.query = query(false);
            if (!acceptSymbol(")")) err::insertSyntax();
        } else {
            err::insertSyntax();
        }
        return st;
    }

    Statement update() {
        clause_ = Clause::Update;
        Statement st;
        st.kind = StatementKind::Update;
        next();
        st.tablePos = peek().pos;
        if (!atName()) err::updateSyntax();
        st.table = name();
        if (acceptWord("AS")) st.tableAlias = name();
        else if (atName()) st.tableAlias = name();
        if (atJoin()) st.source = joinsFrom(st);
        if (!acceptWord("SET")) err::updateSyntax();
        do {
            clause_ = Clause::Update;
            Assignment a;
            auto target = std::make_unique<Expr>();
            target->kind = ExprKind::Column;
            target->pos = peek().pos;
            if (!atName()) err::updateSyntax();
            target->name = name();
            if (acceptSymbol(".") || acceptSymbol("!")) {
                target->qualifier = target->name;
                if (!atName()) err::updateSyntax();
                target->name = name();
            }
            target->end = toks_[i_ - 1].end;
            if (!acceptSymbol("=")) err::updateSyntax();
            a.target = std::move(target);
            exprStart_ = peek().pos;
            a.value = expression();
            exprStart_ = -1;
            st.assignments.push_back(std::move(a));
        } while (acceptSymbol(","));
        if (acceptWord("WHERE")) {
            clause_ = Clause::Condition;
            exprStart_ = peek().pos;
            st.where = expression();
            exprStart_ = -1;
        }
        return st;
    }

    Statement deleteStatement() {
        clause_ = Clause::Delete;
        Statement st;
        st.kind = StatementKind::Delete;
        next();
        // DELETE [DISTINCTROW] [*] FROM T, DELETE T.* FROM T, DELETE FROM T (DISTINCTROW changes
        // nothing: a record is deleted once however many joined rows it makes)
        acceptWord("DISTINCTROW");
        if (acceptSymbol("*")) {
        } else if (atName() && peek(1).symbol(".") && peek(2).symbol("*")) {
            st.tableAlias = name();
            next();
            next();
        }
        if (!acceptWord("FROM")) err::deleteTarget();
        st.tablePos = peek().pos;
        if (!atName()) err::deleteTarget();
        st.table = name();
        QString alias;
        if (acceptWord("AS")) alias = name();
        else if (atName()) alias = name();
        if (atJoin()) {
            st.deleteTarget = st.tableAlias;
            st.tableAlias = alias;
            st.source = joinsFrom(st);
            alias = st.tableAlias;
        } else if (!st.tableAlias.isEmpty()) {
            // DELETE T.* FROM Table AS T / DELETE Table.* FROM Table
            const QString visible = alias.isEmpty() ? st.table : alias;
            if (st.tableAlias.compare(visible, Qt::CaseInsensitive) != 0) err::deleteTarget();
        }
        st.tableAlias = alias;
        if (acceptWord("WHERE")) {
            clause_ = Clause::Condition;
            exprStart_ = peek().pos;
            st.where = expression();
            exprStart_ = -1;
        }
        return st;
    }

    // ---- expressions (loosest first) ----
    ExprPtr make(ExprKind k, int pos) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = pos;
        return e;
    }
    // A node whose sub-expressions are read: its end and its height, which may not pass the
    // limit (the tree is walked and written by recursion, and SQLite takes only so many levels).
    ExprPtr finished(ExprPtr e) {
        int below = 0;
        for (const auto& a : e->args) below = std::max(below, a->height);
        e->height = below + 1;
        if (e->height > kMaxExpressionHeight) err::expressionTooComplex();
        if (!e->args.empty() && e->end < e->args.back()->end) e->end = e->args.back()->end;
        return e;
    }
    ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b) {
        auto e = make(ExprKind::Binary, a->pos);
        e->ops.push_back(op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return finished(std::move(e));
    }
    // A run of operators of one precedence, read from the left: one node for the whole run.
    // `op` gives the operator at the current token ("" when the run ends), `operand` reads the
    // next operand.
    template <class Op, class Operand>
    ExprPtr chain(ExprPtr first, Op op, Operand operand) {
        QString o = op();
        if (o.isEmpty()) return first;
        auto e = make(ExprKind::Binary, first->pos);
        e->args.push_back(std::move(first));
        while (!o.isEmpty()) {
            next();
            e->ops.push_back(o);
            e->args.push_back(operand());
            o = op();
        }
        return finished(std::move(e));
    }

    ExprPtr expression() {
        if (++depth_ > 64) err::tooComplex();
        if (exprStart_ < 0) exprStart_ = peek().pos;
        const int start = peek().pos;
        ExprPtr e = xorExpr();
        --depth_;
        lastStart_ = exprStart_ >= 0 ? exprStart_ : start;
        lastEndToken_ = i_;
        return e;
    }

    // XOR, OR, AND, loosest first, each left-associative, then NOT.
    ExprPtr xorExpr() { return logicalLevel(0); }
    ExprPtr logicalLevel(int level) {
        static const char* const ops[] = {"XOR", "OR", "AND"};
        if (level == 3) return notExpr();
        return chain(
            logicalLevel(level + 1), [&] { return peek().word(ops[level]) ? QString::fromLatin1(ops[level]) : QString(); },
            [&] { return logicalLevel(level + 1); });
    }
    ExprPtr notExpr() {
        if (peek().word("NOT")) {
            const int pos = next().pos;
            return prefix(pos, QStringLiteral("NOT"), &Parser::notExpr);
        }
        return comparison();
    }

    // A prefix operator applied to what `operand` reads.
    ExprPtr prefix(int pos, const QString& op, ExprPtr (Parser::*operand)()) {
        if (++depth_ > 64) err::tooComplex();
        auto e = make(ExprKind::Unary, pos);
        e->op = op;
        e->args.push_back((this->*operand)());
        --depth_;
        return finished(std::move(e));
    }

    ExprPtr comparison() {
        ExprPtr a = concat();
        for (;;) {
            const Token& t = peek();
            static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
            bool isOp = false;
            for (const char* o : ops)
                if (t.symbol(o)) isOp = true;
            if (isOp) {
                const QString op = next().text;
                a = binary(op, std::move(a), concat());
                continue;
            }
            bool negated = false;
            if (t.word("NOT") && (peek(1).word("LIKE") || peek(1).word("BETWEEN") || peek(1).word("IN"))) {
                next();
                negated = true;
            }
            if (peek().word("LIKE")) {
                next();
                auto e = make(ExprKind::Like, a->pos);
                e->negated = negated;
                e->args.push_back(std::move(a));
                e->args.push_back(concat());
                a = finished(std::move(e));
                continue;
            }
            if (peek().word("BETWEEN")) {
                next();
                auto e = make(ExprKind::Between, a->pos);
                e->negated = negated;
                e->args.push_back(std::move(a));
                e->args.push_back(concat());
                if (!acceptWord("AND")) unexpected();
                e->args.push_back(concat());
                a = finished(std::move(e));
                continue;
            }
            if (peek().word("IN")) {
                next();
                if (!peek().symbol("(")) unexpected();
                next();
                if (peek().word("SELECT")) {
                    auto e = make(ExprKind::InQuery, a->pos);
                    e->negated = negated;
                    e->args.push_back(std::move(a));
                    const Clause saved = clause_;
                    const int savedStart = exprStart_;
                    e->query = query(false);
                    clause_ = saved;
                    exprStart_ = savedStart;
                    if (!peek().symbol(")")) unexpected();
                    e->end = next().end;
                    a = finished(std::move(e));
                } else {
                    auto e = make(ExprKind::InList, a->pos);
                    e->negated = negated;
                    e->args.push_back(std::move(a));
                    // an empty list is a syntax error, as in the engine
                    do {
                        e->args.push_back(expression());
                    } while (acceptSymbol(","));
                    if (!peek().symbol(")")) unexpected();
                    e->end = next().end;
                    a = finished(std::move(e));
                }
                continue;
            }
            if (negated) unexpected();
            if (peek().word("IS")) {
                next();
                auto e = make(ExprKind::IsNull, a->pos);
                e->negated = acceptWord("NOT");
                if (!peek().word("NULL")) unexpected();
                e->end = next().end;
                e->args.push_back(std::move(a));
                a = finished(std::move(e));
                continue;
            }
            return a;
        }
    }

    // The binary operators between comparisons and the unary signs, loosest first; each level
    // is left-associative.
    ExprPtr concat() { return binaryLevel(0); }
    ExprPtr binaryLevel(int level) {
        static const std::vector<std::vector<const char*>> levels = {{"&"}, {"+", "-"}, {"MOD"}, {"\\"}, {"*", "/"}};
        if (level == int(levels.size())) return unary();
        auto op = [&] {
            for (const char* o : levels[size_t(level)])
                if (peek().symbol(o) || peek().word(o)) return QString::fromLatin1(o);
            return QString();
        };
        return chain(binaryLevel(level + 1), op, [&] { return binaryLevel(level + 1); });
    }
    ExprPtr unary() {
        if (peek().symbol("-") || peek().symbol("+")) {
            const Token& t = next();
            return prefix(t.pos, t.text, &Parser::unary);
        }
        return power();
    }
    ExprPtr power() {
        return chain(
            primary(), [&] { return peek().symbol("^") ? QStringLiteral("^") : QString(); },
            [&] {
                if (peek().symbol("-") || peek().symbol("+")) {
                    const Token& t = next();
                    return prefix(t.pos, t.text, &Parser::primary);
                }
                return primary();
            });
    }

    ExprPtr literal(const Token& t) {
        auto e = make(ExprKind::Literal, t.pos);
        e->end = t.end;
        switch (t.kind) {
            case Tok::Integer: {
                bool ok = false;
                const qint64 v = t.text.toLongLong(&ok);
                if (ok) {
                    e->lit = Lit::Integer;
                    e->intValue = v;
                } else {
                    e->lit = Lit::Real;
                    e->realValue = t.text.toDouble();
                }
                e->text = t.text;
                break;
            }
            case Tok::Real:
                e->lit = Lit::Real;
                e->realValue = t.text.toDouble();
                if (!std::isfinite(e->realValue)) unexpectedAt(t);
                e->text = t.text;
                break;
            case Tok::String:
                e->lit = Lit::String;
                e->text = t.text;
                break;
            case Tok::Date: {
                // Month first; a date that cannot be read so (#25/12/2000#) is read day first.
                QDateTime dt = engine::storage::parseLiteralDate(t.text);
                if (!dt.isValid()) dt = engine::storage::parseUserDate(t.text);
                if (!dt.isValid()) unexpectedAt(t);
                e->lit = Lit::Date;
                e->realValue = engine::storage::dateToDays(dt);
                e->text = t.text;
                break;
            }
            default: unexpectedAt(t);
        }
        return e;
    }

    [[noreturn]] void unexpectedAt(const Token& t) {
        const int start = exprStart_ >= 0 ? exprStart_ : t.pos;
        err::missingOperator(src_.mid(start, t.end - start).trimmed());
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Integer:
            case Tok::Real:
            case Tok::String:
            case Tok::Date: return literal(next());
            case Tok::Symbol:
                if (t.symbol("(")) {
                    const int pos = next().pos;
                    if (peek().word("SELECT")) {
                        auto e = make(ExprKind::Subquery, pos);
                        const Clause saved = clause_;
                        const int savedStart = exprStart_;
                        e->query = query(false);
                        clause_ = saved;
                        exprStart_ = savedStart;
                        if (!peek().symbol(")")) unexpected();
                        e->end = next().end;
                        return e;
                    }
                    ExprPtr inner = expression();
                    if (!peek().symbol(")")) unexpected();
                    inner->end = next().end;
                    inner->pos = pos;
                    return inner;
                }
                unexpected();
            case Tok::Word: {
                // Yes, No, On and Off are the Boolean constants too (bare: [No] stays a name, and so
                // does No.Field, the qualifier of a field).
                const bool namedLike = peek(1).symbol(".") || peek(1).symbol("!") || peek(1).symbol("(");
                const bool yes = t.word("TRUE") || (!namedLike && (t.word("YES") || t.word("ON")));
                const bool no = t.word("FALSE") || (!namedLike && (t.word("NO") || t.word("OFF")));
                if (t.word("NULL") || yes || no) {
                    auto e = make(ExprKind::Literal, t.pos);
                    e->end = t.end;
                    if (t.word("NULL")) e->lit = Lit::Null;
                    else {
                        e->lit = Lit::Boolean;
                        e->boolValue = yes;
                    }
                    next();
                    return e;
                }
                if (t.word("EXISTS")) {
                    auto e = make(ExprKind::Exists, next().pos);
                    if (!acceptSymbol("(") || !peek().word("SELECT")) unexpected();
                    const Clause saved = clause_;
                    const int savedStart = exprStart_;
                    e->query = query(false);
                    clause_ = saved;
                    exprStart_ = savedStart;
                    if (!peek().symbol(")")) unexpected();
                    e->end = next().end;
                    return e;
                }
                // A function call: a bare name followed by "(" (Left and Right are also join words)
                if (peek(1).symbol("(") && (!reserved(t) || t.word("LEFT") || t.word("RIGHT"))) {
                    auto e = make(ExprKind::Call, t.pos);
                    e->name = next().text;
                    next();
                    if (peek().symbol("*") && peek(1).symbol(")")) {
                        next();
                        e->star = true;
                    } else if (!peek().symbol(")")) {
                        do {
                            e->args.push_back(expression());
                        } while (acceptSymbol(","));
                    }
                    if (!peek().symbol(")")) unexpected();
                    e->end = next().end;
                    return finished(std::move(e));
                }
                if (reserved(t)) unexpected();
                return column();
            }
            case Tok::Bracket: return column();
            case Tok::Invalid:
            case Tok::End: unexpected();
        }
        unexpected();
    }

    ExprPtr column() {
        auto e = make(ExprKind::Column, peek().pos);
        e->name = name();
        if ((peek().symbol(".") || peek().symbol("!")) && (peek(1).is(Tok::Bracket) || (peek(1).is(Tok::Word) && !reserved(peek(1))))) {
            next();
            e->qualifier = e->name;
            e->name = name();
        }
        e->end = toks_[i_ - 1].end;
        return e;
    }
};

}  // namespace

Statement parseStatement(const QString& sql) { return Parser(sql).statement(); }
ExprPtr parseCondition(const QString& text) { return Parser(text).condition(); }
std::vector<OrderItem> parseSort(const QString& text) { return Parser(text).sortList(); }

}  // namespace jet
