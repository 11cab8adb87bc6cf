#include "engine/jet/Functions.h"

#include "engine/Dao.h"
#include "engine/Storage.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Like.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace jet {

using namespace engine;

namespace {

const QDate kEpoch(1899, 12, 30);

// ---- reading arguments, writing results ----

QVariant arg(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        default: return QVariant();
    }
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

QString textArg(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void resultVariant(sqlite3_context* ctx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_result_null(ctx);
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt: return sqlite3_result_int64(ctx, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return sqlite3_result_double(ctx, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        default: return resultText(ctx, v.toString());
    }
}

void resultError(sqlite3_context* ctx, const EngineError& e) {
    const QByteArray m = functionErrorMessage(e.number(), e.description());
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

[[noreturn]] void invalidArgument() { throw EngineError(5, QStringLiteral("Argument ou appel de procédure incorrect.")); }

// Runs a function body; an EngineError becomes the function's error.
template <class F>
void guarded(sqlite3_context* ctx, F&& body) {
    try {
        body();
    } catch (const EngineError& e) {
        resultError(ctx, e);
    } catch (const std::exception& e) {
        resultError(ctx, EngineError(3464, QString::fromUtf8(e.what())));
    }
}

// A number from any stored value: text read as a number (3464 when it is none).
double toNumber(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_TEXT: return storage::toStorage(QVariant(textArg(v)), dbDouble).toDouble();
        default: throw EngineError(3464, QStringLiteral("Type de données incompatible dans l'expression du critère."));
    }
}

int toInt(sqlite3_value* v) {
    const double d = std::nearbyint(toNumber(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) invalidArgument();
    return int(d);
}

// A day number that names a date from 01/01/100 to 31/12/9999; 3349 for any other.
double checkedDays(double d) {
    if (!storage::dayInRange(d)) throw EngineError(3349, QStringLiteral("Dépassement de capacité numérique."));
    return d;
}

// A date (day number) from a stored value: text read as a date.
double toDays(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = textArg(v);
        QDateTime dt = storage::parseUserDate(s);
        if (!dt.isValid()) dt = storage::parseLiteralDate(s);
        if (!dt.isValid()) {
            bool ok = false;
            const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
            if (ok) return checkedDays(d);
            storage::toStorage(QVariant(s), dbDate);  // raises 3464
        }
        return storage::dateToDays(dt);
    }
    return checkedDays(toNumber(v));
}

QString numberText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// ---- the functions ----

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            auto owned = std::make_unique<LikePattern>(std::string_view(p, size_t(sqlite3_value_bytes(argv[0]))));
            pattern = owned.get();
            sqlite3_set_auxdata(ctx, 0, owned.release(), [](void* x) { delete static_cast<LikePattern*>(x); });
            // set_auxdata may have freed it at once when the pattern is not a constant
            pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
            if (!pattern) {
                LikePattern once(std::string_view(p, size_t(sqlite3_value_bytes(argv[0]))));
                const QByteArray value = argc > 2 ? textForm(arg(argv[1]), sqlite3_value_int(argv[2])).toUtf8()
                                                  : QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
                return sqlite3_result_int(ctx, once.matches(std::string_view(value.constData(), size_t(value.size()))) ? 1 : 0);
            }
        }
        if (argc > 2) {
            const QByteArray value = textForm(arg(argv[1]), sqlite3_value_int(argv[2])).toUtf8();
            return sqlite3_result_int(ctx, pattern->matches(std::string_view(value.constData(), size_t(value.size()))) ? 1 : 0);
        }
        const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        sqlite3_result_int(ctx, pattern->matches(std::string_view(s, size_t(sqlite3_value_bytes(argv[1])))) ? 1 : 0);
    });
}

void fnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] { resultText(ctx, textForm(arg(argv[0]), sqlite3_value_int(argv[1]))); });
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    bool any = false;
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) continue;
        any = true;
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    }
    if (!any) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnStore(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int from = sqlite3_value_int(argv[1]);
        const int to = sqlite3_value_int(argv[2]);
        QVariant v = arg(argv[0]);
        if (from != 0) v = storage::fromStorage(v, from);
        resultVariant(ctx, storage::toStorage(v, to));
    });
}

// CDbl, CLng, ...: the value read as a number, then stored as the type.
template <int Type>
void fnConvert(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        if constexpr (Type == dbDate) {
            return sqlite3_result_double(ctx, toDays(argv[0]));
        } else {
            QVariant v = arg(argv[0]);
            if (v.typeId() == QMetaType::QByteArray) throw EngineError(3464, QStringLiteral("Type de données incompatible dans l'expression du critère."));
            resultVariant(ctx, storage::toStorage(v, Type));
        }
    });
}

void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double a = std::nearbyint(toNumber(argv[0])), b = std::nearbyint(toNumber(argv[1]));
        if (b == 0) return sqlite3_result_null(ctx);
        const double q = std::trunc(a / b);
        if (std::fabs(q) < 9e18) sqlite3_result_int64(ctx, qint64(q));
        else sqlite3_result_double(ctx, q);
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double a = std::nearbyint(toNumber(argv[0])), b = std::nearbyint(toNumber(argv[1]));
        if (b == 0) return sqlite3_result_null(ctx);
        const double r = std::fmod(a, b);
        if (std::fabs(r) < 9e18) sqlite3_result_int64(ctx, qint64(r));
        else sqlite3_result_double(ctx, r);
    });
}

void fnXor(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    qint64 bits = 0;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
        bits ^= sqlite3_value_int64(argv[i]);
    }
    sqlite3_result_int64(ctx, bits);
}

void fnPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double r = std::pow(toNumber(argv[0]), toNumber(argv[1]));
        if (std::isnan(r)) invalidArgument();
        if (std::isinf(r)) throw EngineError(3349, QStringLiteral("Dépassement de capacité numérique."));
        sqlite3_result_double(ctx, r);
    });
}

template <bool Upper>
void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = textArg(argv[0]);
    resultText(ctx, Upper ? s.toUpper() : s.toLower());
}

// Left, Right: a length below 0 is an invalid argument.
template <bool FromLeft>
void fnSide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int n = toInt(argv[1]);
        if (n < 0) invalidArgument();
        const QString s = textArg(argv[0]);
        resultText(ctx, FromLeft ? s.left(n) : s.right(n));
    });
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int start = toInt(argv[1]);
        if (start < 1) invalidArgument();
        const QString s = textArg(argv[0]);
        if (argc > 2) {
            const int len = toInt(argv[2]);
            if (len < 0) invalidArgument();
            resultText(ctx, s.mid(start - 1, len));
        } else {
            resultText(ctx, s.mid(start - 1));
        }
    });
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, textArg(argv[0]).size());
}

void fnInStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int start = toInt(argv[0]);
        if (start < 1) invalidArgument();
        if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
        const QString s = textArg(argv[1]), f = textArg(argv[2]);
        if (start > s.size()) return sqlite3_result_int(ctx, 0);
        if (f.isEmpty()) return sqlite3_result_int(ctx, start);
        sqlite3_result_int64(ctx, s.indexOf(f, start - 1, Qt::CaseInsensitive) + 1);
    });
}

void fnReplace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    QString s = textArg(argv[0]);
    const QString f = textArg(argv[1]);
    if (!f.isEmpty()) s.replace(f, textArg(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, s);
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int n = toInt(argv[0]);
        if (n < 0 || n > 1000000) invalidArgument();
        resultText(ctx, QString(n, QLatin1Char(' ')));
    });
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int type = sqlite3_value_int(argv[1]);
        QVariant v = arg(argv[0]);
        // A date computed outside the years 100 to 9999 has no text.
        if (storage::isDate(type) && sqlite3_value_type(argv[0]) != SQLITE_TEXT) checkedDays(sqlite3_value_double(argv[0]));
        if (type != 0) v = storage::fromStorage(v, type);
        if (type == dbBoolean) v = v.toBool() ? -1 : 0;
        const QString pattern = argc > 2 && !isNull(argv[2]) ? textArg(argv[2]) : QString();
        if (pattern.isEmpty()) return resultText(ctx, textForm(arg(argv[0]), type));
        resultText(ctx, formatValue(v, pattern));
    });
}

double nowDays() { return storage::dateToDays(QDateTime::currentDateTime()); }
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, std::floor(nowDays() * 86400.0 + 0.5) / 86400.0); }
void fnDate(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, std::floor(nowDays())); }
void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    const double n = nowDays();
    sqlite3_result_double(ctx, std::floor((n - std::floor(n)) * 86400.0 + 0.5) / 86400.0);
}

// A day number as a wall-clock time, so that hours, minutes and seconds are added and counted as
// on the clock, across the days when the local zone moves its clocks too.
QDateTime toDateTime(double days) { return storage::daysToDate(days); }

int datePart(const QString& interval, const QDateTime& dt) {
    const QString i = interval.toLower();
    if (i == QLatin1String("yyyy")) return dt.date().year();
    if (i == QLatin1String("q")) return (dt.date().month() - 1) / 3 + 1;
    if (i == QLatin1String("m")) return dt.date().month();
    if (i == QLatin1String("y")) return dt.date().dayOfYear();
    if (i == QLatin1String("d")) return dt.date().day();
    if (i == QLatin1String("w")) return dt.date().dayOfWeek() % 7 + 1;  // Sunday = 1
    if (i == QLatin1String("ww")) return (dt.date().dayOfYear() - 1 + QDate(dt.date().year(), 1, 1).dayOfWeek() % 7) / 7 + 1;
    if (i == QLatin1String("h")) return dt.time().hour();
    if (i == QLatin1String("n")) return dt.time().minute();
    if (i == QLatin1String("s")) return dt.time().second();
    invalidArgument();
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] { sqlite3_result_int(ctx, datePart(textArg(argv[0]), toDateTime(toDays(argv[1])))); });
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const QString i = textArg(argv[0]).toLower();
        const double n = std::trunc(toNumber(argv[1]));
        if (std::fabs(n) > 1e7) throw EngineError(3349, QStringLiteral("Dépassement de capacité numérique."));
        const double days = toDays(argv[2]);
        const QDateTime dt = toDateTime(days);
        QDateTime r;
        if (i == QLatin1String("yyyy")) r = dt.addYears(int(n));
        else if (i == QLatin1String("q")) r = dt.addMonths(int(n) * 3);
        else if (i == QLatin1String("m")) r = dt.addMonths(int(n));
        double result = 0;
        if (i == QLatin1String("d") || i == QLatin1String("y") || i == QLatin1String("w")) result = days + n;
        else if (i == QLatin1String("ww")) result = days + 7 * n;
        else if (i == QLatin1String("h")) result = storage::dateToDays(dt.addSecs(qint64(n) * 3600));
        else if (i == QLatin1String("n")) result = storage::dateToDays(dt.addSecs(qint64(n) * 60));
        else if (i == QLatin1String("s")) result = storage::dateToDays(dt.addSecs(qint64(n)));
        else if (r.isValid()) result = storage::dateToDays(r);
        else invalidArgument();
        // A date outside the years 100 to 9999 is refused.
        if (!storage::dayInRange(result)) invalidArgument();
        sqlite3_result_double(ctx, result);
    });
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const QString i = textArg(argv[0]).toLower();
        const double d1 = toDays(argv[1]), d2 = toDays(argv[2]);
        const QDateTime a = toDateTime(d1), b = toDateTime(d2);
        qint64 r = 0;
        if (i == QLatin1String("yyyy")) r = b.date().year() - a.date().year();
        else if (i == QLatin1String("q")) r = (b.date().year() - a.date().year()) * 4 + ((b.date().month() - 1) / 3 - (a.date().month() - 1) / 3);
        else if (i == QLatin1String("m")) r = (b.date().year() - a.date().year()) * 12 + (b.date().month() - a.date().month());
        else if (i == QLatin1String("d") || i == QLatin1String("y")) r = a.date().daysTo(b.date());
        else if (i == QLatin1String("w") || i == QLatin1String("ww")) r = a.date().daysTo(b.date()) / 7;
        else if (i == QLatin1String("h")) r = a.secsTo(b) / 3600;
        else if (i == QLatin1String("n")) r = a.secsTo(b) / 60;
        else if (i == QLatin1String("s")) r = a.secsTo(b);
        else invalidArgument();
        sqlite3_result_int64(ctx, r);
    });
}

void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        int y = toInt(argv[0]);
        const int m = toInt(argv[1]), d = toInt(argv[2]);
        if (y >= 0 && y < 30) y += 2000;
        else if (y >= 30 && y < 100) y += 1900;
        if (y < 100 || y > 9999 || std::abs(m) > 120000 || std::abs(d) > 3650000) invalidArgument();
        const QDate date = QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1);
        const double days = double(kEpoch.daysTo(date));
        if (!storage::dayInRange(days)) invalidArgument();
        sqlite3_result_double(ctx, days);
    });
}

// Val: the number at the start of a text, blanks ignored; 0 when there is none.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = textArg(argv[0]);
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
    }
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) ++j;
        if (j < n && s[j].isDigit()) {
            i = j;
            while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i;
        }
    }
    bool ok = false;
    const double d = s.left(i).toDouble(&ok);
    sqlite3_result_double(ctx, ok && std::isfinite(d) ? d : 0.0);
}

void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double d = toNumber(argv[0]);
        resultText(ctx, (d >= 0 ? QStringLiteral(" ") : QString()) + numberText(d));
    });
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const int c = toInt(argv[0]);
        if (c < 0 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) invalidArgument();
        resultText(ctx, QString(QChar(c)));
    });
}

void fnAsc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const QString s = textArg(argv[0]);
        if (s.isEmpty()) invalidArgument();
        sqlite3_result_int(ctx, s[0].unicode());
    });
}

template <bool Floor>
void fnIntFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    guarded(ctx, [&] {
        const double d = toNumber(argv[0]);
        sqlite3_result_double(ctx, Floor ? std::floor(d) : std::trunc(d));
    });
}

void fnRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double d = toNumber(argv[0]);
        const int places = toInt(argv[1]);
        if (places < 0 || places > 22) invalidArgument();
        const double f = std::pow(10.0, places);
        const double r = std::nearbyint(d * f) / f;  // half to even
        sqlite3_result_double(ctx, std::isfinite(r) ? r : d);
    });
}

void fnSqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        const double d = toNumber(argv[0]);
        if (d < 0) invalidArgument();
        sqlite3_result_double(ctx, std::sqrt(d));
    });
}

// ---- aggregates ----

struct FirstLast {
    sqlite3_value* value;
    bool seen;
};

template <bool Last>
void firstLastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (s->seen && !Last) return;
    if (s->value) sqlite3_value_free(s->value);
    s->value = sqlite3_value_dup(argv[0]);
    s->seen = true;
}

void firstLastFinal(sqlite3_context* ctx) {
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

struct Moments {
    qint64 n;
    double mean;
    double m2;
    bool bad;
};

void momentsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return;
    auto* s = static_cast<Moments*>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    double x = 0;
    try {
        x = toNumber(argv[0]);
    } catch (const EngineError&) {
        s->bad = true;
        return;
    }
    ++s->n;
    const double delta = x - s->mean;
    s->mean += delta / double(s->n);
    s->m2 += delta * (x - s->mean);
}

template <bool Population, bool Root>
void momentsFinal(sqlite3_context* ctx) {
    auto* s = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
    if (s && s->bad) return resultError(ctx, EngineError(3464, QStringLiteral("Type de données incompatible dans l'expression du critère.")));
    if (!s || s->n < (Population ? 1 : 2)) return sqlite3_result_null(ctx);
    const double var = s->m2 / double(Population ? s->n : s->n - 1);
    sqlite3_result_double(ctx, Root ? std::sqrt(var) : var);
}

// ---- Format ----

const char* const kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                               "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
const char* const kDays[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};

QString formatDate(const QDateTime& dt, const QString& f) {
    QString out;
    const int n = int(f.size());
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && f[i + run].toLower() == lc) ++run;
        if (c == QLatin1Char('"')) {
            const qsizetype close = f.indexOf(QLatin1Char('"'), i + 1);
            out += f.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? n : int(close) + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            out += f[i + 1];
            i += 2;
            continue;
        }
        if (f.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += dt.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (lc == QLatin1Char('d')) {
            if (run == 1) out += QString::number(d.day());
            else if (run == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (run == 3) out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]).left(3) + QLatin1Char('.');
            else out += QString::fromUtf8(kDays[d.dayOfWeek() - 1]);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // m after an hour is the minutes
            if (lastWasHour && run <= 2) out += run == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            else if (run == 1) out += QString::number(d.month());
            else if (run == 2) out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (run == 3) out += QString::fromUtf8(kMonths[d.month() - 1]).left(3);
            else out += QString::fromUtf8(kMonths[d.month() - 1]);
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            if (run <= 2 && run == 2) out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            else if (run == 1) out += QString::number(d.dayOfYear());
            else out += QString::number(d.year());
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += run == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'));
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('q')) {
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (lc == QLatin1Char('w') && run == 1) {
            out += QString::number(d.dayOfWeek() % 7 + 1);
        } else {
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

const QChar kThousands(0x00A0);

QString groupDigits(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += kThousands;
        out += digits[i];
    }
    return out;
}

// Number patterns: 0 and # digits, "." the decimal point (shown as ","), "," thousands, "%".
QString formatNumber(double value, const QString& pattern) {
    QStringList sections = pattern.split(QLatin1Char(';'));
    QString f = sections[0];
    bool negativeSection = false;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        f = sections[1];
        negativeSection = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        f = sections[2];
    }
    int first = -1, last = -1;
    for (int i = 0; i < f.size(); ++i)
        if (f[i] == QLatin1Char('0') || f[i] == QLatin1Char('#') || f[i] == QLatin1Char('.') || f[i] == QLatin1Char(',')) {
            if (first < 0) first = i;
            last = i;
        }
    auto literal = [](const QString& s) {
        QString out;
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('"')) {
                const qsizetype close = s.indexOf(QLatin1Char('"'), i + 1);
                out += s.mid(i + 1, close < 0 ? -1 : close - i - 1);
                i = close < 0 ? int(s.size()) : int(close);
            } else if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
                out += s[++i];
            } else {
                out += s[i];
            }
        }
        return out;
    };
    if (first < 0) return literal(f);
    const QString prefix = literal(f.left(first));
    const QString suffix = literal(f.mid(last + 1));
    const QString body = f.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    double v = std::fabs(value);
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%'))) v *= 100;
    // Format rounds half away from zero.
    const double scale = std::pow(10.0, maxFrac);
    const double rounded = std::floor(v * scale + 0.5 + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString ip = digits.section(QLatin1Char('.'), 0, 0);
    QString fp = maxFrac > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (thousands) ip = groupDigits(ip);
    QString out = ip;
    if (!fp.isEmpty()) out += QLatin1Char(',') + fp;
    else if (dot >= 0 && maxFrac == 0) out += QLatin1Char(',');
    const bool negative = value < 0 && rounded != 0 && !negativeSection;
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

bool isDatePattern(const QString& f) {
    for (const QChar c : f) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('0') || l == QLatin1Char('#')) return false;
    }
    for (const QChar c : f) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h') || l == QLatin1Char('n') ||
            l == QLatin1Char('s') || l == QLatin1Char('q') || l == QLatin1Char('w'))
            return true;
    }
    return false;
}

}  // namespace

QString textForm(const QVariant& v, int type) {
    if (!v.isValid() || v.isNull()) return {};
    switch (type) {
        case dbBoolean: return v.toLongLong() != 0 ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        case dbCurrency: {
            if (v.typeId() == QMetaType::Double) return numberText(v.toDouble() / 10000.0);
            QString s = storage::currencyText(v.toLongLong());
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
            return s;
        }
        case dbDate:
        case dbTime:
        case dbTimeStamp:
            if (v.typeId() == QMetaType::QString) return v.toString();
            return storage::dateText(storage::daysToDate(v.toDouble()));
        case dbSingle:
            if (v.typeId() == QMetaType::Double) return QString::number(double(float(v.toDouble())), 'g', 7);
            break;
        default: break;
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: return QString::number(v.toLongLong());
        case QMetaType::Double: return numberText(v.toDouble());
        case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
        default: return v.toString();
    }
}

namespace {

// A number shown as a date: 3349 when it names none.
QDateTime dateOfNumber(double number) { return storage::daysToDate(checkedDays(number)); }

}  // namespace

QString formatValue(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull()) return {};
    const QString p = pattern.trimmed().toLower();
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime) dt = value.toDateTime();
    double number = 0;
    bool isNumber = false;
    if (value.typeId() != QMetaType::QDateTime && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        number = value.toDouble();
        isNumber = true;
    }
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        if (pattern == QLatin1String(">")) return s.toUpper();
        if (pattern == QLatin1String("<")) return s.toLower();
        bool ok = false;
        const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (ok) {
            number = d;
            isNumber = true;
        } else {
            dt = storage::parseUserDate(s);
            if (!dt.isValid()) return s;
        }
    }
    // Named formats
    if (p == QLatin1String("general date")) return storage::dateText(dt.isValid() ? dt : dateOfNumber(number));
    if (p == QLatin1String("short date")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("dd/mm/yyyy"));
    if (p == QLatin1String("medium date")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("dd-mmm-yy"));
    if (p == QLatin1String("long date")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("dddd d mmmm yyyy"));
    if (p == QLatin1String("short time")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("hh:nn"));
    if (p == QLatin1String("medium time")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("hh:nn AM/PM"));
    if (p == QLatin1String("long time")) return formatDate(dt.isValid() ? dt : dateOfNumber(number), QStringLiteral("hh:nn:ss"));
    if (dt.isValid() && !isNumber) {
        if (isDatePattern(pattern)) return formatDate(dt, pattern);
        number = storage::dateToDays(dt);
    }
    if (p == QLatin1String("general number")) return numberText(number).replace(QLatin1Char('.'), QLatin1Char(','));
    if (p == QLatin1String("currency")) return formatNumber(number, QStringLiteral("#,##0.00 €"));
    if (p == QLatin1String("fixed")) return formatNumber(number, QStringLiteral("0.00"));
    if (p == QLatin1String("standard")) return formatNumber(number, QStringLiteral("#,##0.00"));
    if (p == QLatin1String("percent")) return formatNumber(number, QStringLiteral("0.00%"));
    if (p == QLatin1String("scientific")) return QString::number(number, 'E', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    if (p == QLatin1String("yes/no")) return number != 0 ? QStringLiteral("Oui") : QStringLiteral("Non");
    if (p == QLatin1String("true/false")) return number != 0 ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    if (p == QLatin1String("on/off")) return number != 0 ? QStringLiteral("Actif") : QStringLiteral("Inactif");
    if (isDatePattern(pattern)) return formatDate(dateOfNumber(number), pattern);
    return formatNumber(number, pattern);
}

void keyRunsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The list is looked up once (its type is checked by name) and kept in the aggregate's context.
    auto** list = static_cast<std::vector<KeyRun>**>(sqlite3_aggregate_context(ctx, sizeof(std::vector<KeyRun>*)));
    if (!list) return sqlite3_result_error_nomem(ctx);
    if (!*list) *list = static_cast<std::vector<KeyRun>*>(sqlite3_value_pointer(argv[0], kKeyRunsPointer));
    auto* runs = *list;
    if (!runs) return sqlite3_result_error(ctx, "jet_key_runs: no list", -1);
    const qint64 key = sqlite3_value_int64(argv[1]);
    try {
        if (!runs->empty() && quint64(key) - quint64(runs->back().first) == quint64(runs->back().count))
            ++runs->back().count;
        else
            runs->push_back({key, 1});
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void keyRunsFinal(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

void registerFunctions(sqlite3* db) {
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Def {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    const Def defs[] = {
        {"jet_like", 2, fnLike, true},          {"jet_like", 3, fnLike, true},
        {"jet_text", 2, fnText, true},          {"jet_concat", -1, fnConcat, true},
        {"jet_store", 3, fnStore, true},        {"jet_cdbl", 1, fnConvert<dbDouble>, true},
        {"jet_csng", 1, fnConvert<dbSingle>, true}, {"jet_clng", 1, fnConvert<dbLong>, true},
        {"jet_cint", 1, fnConvert<dbInteger>, true}, {"jet_cbyte", 1, fnConvert<dbByte>, true},
        {"jet_ccur", 1, fnConvert<dbCurrency>, true}, {"jet_cbool", 1, fnConvert<dbBoolean>, true},
        {"jet_cdate", 1, fnConvert<dbDate>, true}, {"jet_idiv", 2, fnIntDiv, true},
        {"jet_mod", 2, fnMod, true},            {"jet_pow", 2, fnPow, true},
        {"jet_xor", -1, fnXor, true},
        {"jet_ucase", 1, fnCase<true>, true},   {"jet_lcase", 1, fnCase<false>, true},
        {"jet_left", 2, fnSide<true>, true},    {"jet_right", 2, fnSide<false>, true},
        {"jet_mid", 2, fnMid, true},            {"jet_mid", 3, fnMid, true},
        {"jet_len", 1, fnLen, true},            {"jet_instr", 3, fnInStr, true},
        {"jet_replace", 3, fnReplace, true},    {"jet_space", 1, fnSpace, true},
        {"jet_format", 2, fnFormat, true},      {"jet_format", 3, fnFormat, true},
        {"jet_date", 0, fnDate, false},         {"jet_now", 0, fnNow, false},
        {"jet_time", 0, fnTime, false},         {"jet_datepart", 2, fnDatePart, true},
        {"jet_dateadd", 3, fnDateAdd, true},    {"jet_datediff", 3, fnDateDiff, true},
        {"jet_dateserial", 3, fnDateSerial, true}, {"jet_val", 1, fnVal, true},
        {"jet_str", 1, fnStr, true},            {"jet_chr", 1, fnChr, true},
        {"jet_asc", 1, fnAsc, true},            {"jet_int", 1, fnIntFix<true>, true},
        {"jet_fix", 1, fnIntFix<false>, true},  {"jet_round", 2, fnRound, true},
        {"jet_sqr", 1, fnSqr, true},
    };
    for (const auto& d : defs)
        sqlite3_create_function_v2(db, d.name, d.argc, d.deterministic ? det : SQLITE_UTF8, nullptr, d.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, det, nullptr, nullptr, firstLastStep<false>, firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, det, nullptr, nullptr, firstLastStep<true>, firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_stdev", 1, det, nullptr, nullptr, momentsStep, momentsFinal<false, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_stdevp", 1, det, nullptr, nullptr, momentsStep, momentsFinal<true, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, det, nullptr, nullptr, momentsStep, momentsFinal<false, false>, nullptr);
    sqlite3_create_function_v2(db, "jet_varp", 1, det, nullptr, nullptr, momentsStep, momentsFinal<true, false>, nullptr);
    // Only in the engine's own statements: never from a view, a trigger or a default.
    sqlite3_create_function_v2(db, "jet_key_runs", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, keyRunsStep, keyRunsFinal, nullptr);
}

void configureConnection(sqlite3* db) {
    registerFunctions(db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

}  // namespace jet
