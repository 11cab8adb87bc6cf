// The translator's expressions: conversions between stored forms, operators with Jet's typing,
// Like, sub-queries used as values, functions and aggregates.

#include "engine/jet/SqliteWriter.h"

namespace jet::detail {

// The value form: booleans as -1/0.
Val Writer::value(Val v) {
    if (v.cond) {
        v.sql = QStringLiteral("(-") + v.sql + QLatin1Char(')');
        v.cond = false;
        v.type = dbBoolean;
        v.chainOp.clear();
    }
    return v;
}

// The amount of a number for arithmetic in REAL (currency unscaled).
Val Writer::number(Val v) {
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
Val Writer::text(Val v) {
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
Val Writer::dateArg(Val v) {
    v = value(v);
    v.chainOp.clear();
    if (isTxt(v.type)) v.sql = QStringLiteral("jet_cdate(") + v.sql + QLatin1Char(')');
    else if (v.type == dbCurrency) v.sql = QStringLiteral("(") + v.sql + QStringLiteral(" / 10000.0)");
    v.type = dbDate;
    return v;
}

QVariant Writer::literalVariant(const Expr& lit) {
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
QString Writer::literalAs(const Expr& lit, int type) {
    if (lit.lit == Lit::Date && isDat(type)) return sqlReal(lit.realValue);
    QVariant v = literalVariant(lit);
    if (lit.lit == Lit::Real && type != dbCurrency) v = QVariant(lit.realValue);
    if (lit.lit == Lit::Date && !isTxt(type)) v = QVariant(lit.realValue);
    return sqlStored(storage::toStorage(v, type));
}

// Brings two operands of a comparison to one representation.
void Writer::comparable(Val& a, Val& b) {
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

Val Writer::expr(const Expr& e) {
    if (++depth_ > 400) err::tooComplex();
    Val v = exprInner(e);
    --depth_;
    return v;
}

Val Writer::literal(const Expr& e) {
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

Val Writer::exprInner(const Expr& e) {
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

QueryOut Writer::subquery(const Query& q) {
    if (q.cores.front().hasInto) err::selectSyntax();
    return query(q, scope_, nullptr);
}

Val Writer::unary(const Expr& e) {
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

namespace {

// The terms of a run of And, Or or Xor written side by side in one group; a longer run is split
// in halves, groups within groups, so that the tree SQLite builds stays shallow (it refuses trees
// more than 1000 levels deep, and a run written flat is as deep as it is long).
constexpr size_t kFlatTerms = 32;
// The most arguments given to one call (SQLite takes 127 at most).
constexpr size_t kCallParts = 100;

void joinBalanced(QString& out, const std::vector<QString>& parts, size_t lo, size_t hi, QLatin1String separator) {
    out += QLatin1Char('(');
    if (hi - lo <= kFlatTerms) {
        for (size_t i = lo; i < hi; ++i) {
            if (i > lo) out += separator;
            out += parts[i];
        }
    } else {
        const size_t mid = lo + (hi - lo) / 2;
        joinBalanced(out, parts, lo, mid, separator);
        out += separator;
        joinBalanced(out, parts, mid, hi, separator);
    }
    out += QLatin1Char(')');
}

// A call of a function of any number of arguments that folds them in order (jet_concat,
// jet_xor): calls of at most kCallParts parts, nested when there are more.
QString groupedCall(const char* function, std::vector<QString> parts) {
    auto call = [&](std::vector<QString>& from, size_t lo, size_t hi) {
        QString out = QLatin1String(function) + QLatin1Char('(');
        for (size_t i = lo; i < hi; ++i) {
            if (i > lo) out += QStringLiteral(", ");
            out += from[i];
        }
        return out + QLatin1Char(')');
    };
    while (parts.size() > kCallParts) {
        std::vector<QString> calls;
        for (size_t i = 0; i < parts.size(); i += kCallParts) {
            const size_t hi = std::min(parts.size(), i + kCallParts);
            if (hi - i == 1) calls.push_back(std::move(parts[i]));
            else calls.push_back(call(parts, i, hi));
        }
        parts = std::move(calls);
    }
    return call(parts, 0, parts.size());
}

}  // namespace

// A run of operators of one precedence, read from the left.
Val Writer::binary(const Expr& e) {
    const QString& first = e.ops.front();
    if (first == QLatin1String("AND") || first == QLatin1String("OR") || first == QLatin1String("XOR")) return logicalChain(e);
    if (first == QLatin1String("&")) return concatChain(e);
    Val acc = expr(*e.args[0]);
    for (size_t i = 1; i < e.args.size(); ++i) acc = combine(e.ops[i - 1], std::move(acc), expr(*e.args[i]));
    return acc;
}

// And, Or, Xor, read from the left: whole numbers combine bit by bit; as soon as one side is a
// truth value (or not a whole number) the operator is the logical one, and so it is for the rest
// of the chain. Each part is written in balanced groups (the operators are associative), so
// that neither SQLite's parser nor its expression tree goes deep.
Val Writer::logicalChain(const Expr& e) {
    const QString& op = e.ops.front();
    std::vector<Val> terms;
    terms.reserve(e.args.size());
    for (const auto& a : e.args) terms.push_back(expr(*a));
    auto whole = [](const Val& v) { return !logical(v) && isInt(v.type); };
    Val v;
    for (const auto& t : terms) v.agg = v.agg || t.agg;
    size_t k = 1;
    if (whole(terms[0]))
        while (k < terms.size() && whole(terms[k])) ++k;
    Val acc = std::move(terms[0]);
    if (k > 1) {
        std::vector<QString> parts;
        for (size_t i = 0; i < k; ++i) parts.push_back(i == 0 ? std::move(acc.sql) : std::move(terms[i].sql));
        acc = Val();
        if (op == QLatin1String("XOR")) acc.sql = groupedCall("jet_xor", std::move(parts));
        else joinBalanced(acc.sql, parts, 0, parts.size(), op == QLatin1String("AND") ? QLatin1String(" & ") : QLatin1String(" | "));
        acc.type = dbLong;
        acc.agg = v.agg;
    }
    if (k == terms.size()) return acc;
    const bool isXor = op == QLatin1String("XOR");
    std::vector<QString> parts;
    parts.reserve(terms.size() - k + 1);
    parts.push_back(isXor ? truth(acc) : std::move(acc.sql));
    for (size_t i = k; i < terms.size(); ++i) parts.push_back(isXor ? truth(terms[i]) : std::move(terms[i].sql));
    const QLatin1String separator = isXor ? QLatin1String(" <> ") : op == QLatin1String("AND") ? QLatin1String(" AND ") : QLatin1String(" OR ");
    joinBalanced(v.sql, parts, 0, parts.size(), separator);
    v.cond = true;
    v.type = dbBoolean;
    return v;
}

// &: every part in its text form, Null only when every part is Null.
Val Writer::concatChain(const Expr& e) {
    Val v;
    std::vector<QString> parts;
    parts.reserve(e.args.size());
    for (const auto& a : e.args) {
        Val t = text(expr(*a));
        v.agg = v.agg || t.agg;
        parts.push_back(std::move(t.sql));
    }
    v.sql = groupedCall("jet_concat", std::move(parts));
    v.type = dbText;
    return v;
}

// One operator between two values: comparisons, arithmetic.
Val Writer::combine(const QString& op, Val a, Val b) {
    Val v;
    v.agg = a.agg || b.agg;
    // "(x op y)"; when x is already a chain of the same operator, "(x1 op x2 ... op y)", the text
    // of x extended where it stands, so that a long chain is written flat in one pass.
    QString chain;
    auto wrap = [&](Val x, const char* o, const QString& y) {
        const QString op1 = QString::fromLatin1(o).trimmed();
        const QString kind = op1 == QLatin1String("-") ? QStringLiteral("+") : op1;
        chain = (kind == QLatin1String("+") || kind == QLatin1String("*")) ? kind : QString();
        QString out;
        if (!x.chainOp.isEmpty() && x.chainOp == kind && x.sql.startsWith(QLatin1Char('(')) && x.sql.endsWith(QLatin1Char(')'))) {
            out = std::move(x.sql);
            out.chop(1);
        } else {
            out.reserve(x.sql.size() + y.size() + 8);
            out += QLatin1Char('(');
            out += x.sql;
        }
        out += QLatin1String(o);
        out += y;
        out += QLatin1Char(')');
        return out;
    };
    auto fresh = [](const QString& sql) {
        Val x;
        x.sql = sql;
        return x;
    };
    auto done = [&](Val r) {
        r.chainOp = chain;
        return r;
    };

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
    a = value(std::move(a));
    b = value(std::move(b));
    if (op == QLatin1String("+") && isTxt(a.type) && isTxt(b.type)) {
        v.sql = wrap(std::move(a), " || ", b.sql);
        v.type = dbText;
        return done(v);
    }
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const char* o = op == QLatin1String("+") ? " + " : " - ";
        // Dates: date ± number is a date, date - date a number of days.
        if (isDat(a.type) || isDat(b.type)) {
            const bool bothDates = isDat(a.type) && isDat(b.type);
            Val na = isDat(a.type) ? std::move(a) : number(std::move(a));
            Val nb = isDat(b.type) ? std::move(b) : number(std::move(b));
            v.sql = wrap(std::move(na), o, nb.sql);
            v.type = bothDates && op == QLatin1String("-") ? dbDouble : dbDate;
            if (bothDates && op == QLatin1String("+")) v.type = dbDate;
            return done(v);
        }
        if (a.type == dbCurrency || b.type == dbCurrency) {
            const bool aCurrency = a.type == dbCurrency;
            const Val& other = aCurrency ? b : a;
            if (other.type == dbCurrency || isInt(other.type)) {
                const QString o2 = other.type == dbCurrency ? other.sql : QStringLiteral("(") + other.sql + QStringLiteral(" * 10000)");
                v.sql = aCurrency ? wrap(std::move(a), o, o2) : wrap(fresh(o2), o, b.sql);
                v.type = dbCurrency;
                return done(v);
            }
        }
        Val na = number(std::move(a)), nb = number(std::move(b));
        v.type = arithmeticType(na.type, nb.type);
        v.sql = wrap(std::move(na), o, nb.sql);
        return done(v);
    }
    if (op == QLatin1String("*")) {
        if (a.type == dbCurrency && b.type == dbCurrency) {
            v.sql = QStringLiteral("CAST(round(") + a.sql + QStringLiteral(" * ") + b.sql + QStringLiteral(" / 10000.0) AS INTEGER)");
            v.type = dbCurrency;
            return done(v);
        }
        if ((a.type == dbCurrency && isInt(b.type)) || (b.type == dbCurrency && isInt(a.type))) {
            v.sql = wrap(std::move(a), " * ", b.sql);
            v.type = dbCurrency;
            return done(v);
        }
        Val na = number(std::move(a)), nb = number(std::move(b));
        v.type = arithmeticType(na.type, nb.type);
        v.sql = wrap(std::move(na), " * ", nb.sql);
        return done(v);
    }
    if (op == QLatin1String("/")) {
        Val na = number(std::move(a)), nb = number(std::move(b));
        v.sql = QStringLiteral("(CAST(") + na.sql + QStringLiteral(" AS REAL) / ") + nb.sql + QLatin1Char(')');
        v.type = dbDouble;
        return done(v);
    }
    if (op == QLatin1String("\\") || op == QLatin1String("MOD")) {
        Val na = number(std::move(a)), nb = number(std::move(b));
        if (isInt(na.type) && isInt(nb.type)) v.sql = wrap(std::move(na), op == QLatin1String("MOD") ? " % " : " / ", nb.sql);
        else v.sql = (op == QLatin1String("MOD") ? QStringLiteral("jet_mod(") : QStringLiteral("jet_idiv(")) + na.sql + QStringLiteral(", ") + nb.sql + QLatin1Char(')');
        v.type = dbLong;
        return done(v);
    }
    if (op == QLatin1String("^")) {
        Val na = number(std::move(a)), nb = number(std::move(b));
        v.sql = QStringLiteral("jet_pow(") + na.sql + QStringLiteral(", ") + nb.sql + QLatin1Char(')');
        v.type = dbDouble;
        return done(v);
    }
    err::missingOperator(op);
}

int Writer::arithmeticType(int a, int b) {
    if (a == tNone) return b == tNone ? dbDouble : (isInt(b) ? dbLong : dbDouble);
    if (b == tNone) return isInt(a) ? dbLong : dbDouble;
    return isInt(a) && isInt(b) ? dbLong : dbDouble;
}

Val Writer::like(const Expr& e) {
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

Val Writer::call(const Expr& e) {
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
void Writer::unify(Val& x, Val& y) {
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

Val Writer::aggregate(const Expr& e, const QString& name) {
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

}  // namespace jet::detail
