#include "engine/Storage.h"

#include "engine/Dao.h"
#include "engine/Errors.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::storage {

namespace {

const QDate kEpoch(1899, 12, 30);

[[noreturn]] void mismatch() { raise(Err::TypeMismatch); }
[[noreturn]] void overflow() { raise(Err::Overflow); }

bool toDouble(const QVariant& v, double& out) {
    switch (v.typeId()) {
        case QMetaType::Bool: out = v.toBool() ? -1.0 : 0.0; return true;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::ULong: out = v.toDouble(); return true;
        case QMetaType::QDateTime: out = dateToDays(v.toDateTime()); return true;
        case QMetaType::QDate: out = double(kEpoch.daysTo(v.toDate())); return true;
        case QMetaType::QString: {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) return false;
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            s.remove(QChar(0x00A0));
            s.remove(QChar(0x202F));
            bool ok = false;
            out = s.toDouble(&ok);
            if (ok) return true;
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("vrai"), Qt::CaseInsensitive) == 0) {
                out = -1;
                return true;
            }
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("faux"), Qt::CaseInsensitive) == 0) {
                out = 0;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

// Rounds half to even, as the conversions to whole numbers do.
double roundEven(double d) { return std::nearbyint(d); }

}  // namespace

Kind kindOf(int t) {
    switch (t) {
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbBigInt: return Kind::Integer;
        case dbSingle:
        case dbDouble:
        case dbFloat:
        case dbNumeric:
        case dbDecimal:
        case dbDate:
        case dbTime:
        case dbTimeStamp: return Kind::Real;
        case dbBinary:
        case dbLongBinary:
        case dbVarBinary: return Kind::Blob;
        default: return Kind::Text;
    }
}

const char* declaredType(int t) {
    switch (kindOf(t)) {
        case Kind::Integer: return "INTEGER";
        case Kind::Real: return "REAL";
        case Kind::Blob: return "BLOB";
        case Kind::Text: return "TEXT";
    }
    return "TEXT";
}

bool isText(int t) { return t == dbText || t == dbMemo || t == dbChar || t == dbGUID; }
bool isNumeric(int t) {
    switch (t) {
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbSingle:
        case dbDouble:
        case dbBigInt:
        case dbNumeric:
        case dbDecimal:
        case dbFloat: return true;
        default: return false;
    }
}
bool isDate(int t) { return t == dbDate || t == dbTime || t == dbTimeStamp; }

bool dayInRange(double days) { return days >= kFirstDay && days < kEndDay; }
QDateTime wallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

double dateToDays(const QDateTime& dt) {
    return double(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime daysToDate(double days) {
    if (!dayInRange(days)) return {};
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * 86400000.0);
    qint64 d = qint64(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++d;
    }
    // Whole seconds: the stored fraction may carry rounding noise.
    ms = (ms + 500) / 1000 * 1000;
    if (ms >= 86400000) ms = 86399000;
    // The same as wallClock(kEpoch.addDays(d), the time of ms), without the date and time made
    // apart: on the path of every date a record set reads.
    constexpr qint64 kUnixEpochDay = 25569;  // 01/01/1970
    return QDateTime::fromMSecsSinceEpoch((d - kUnixEpochDay) * 86400000 + ms, Qt::UTC);
}

namespace {

QTime parseTime(const QString& s, bool& ok) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(s.trimmed());
    ok = false;
    if (!m.hasMatch()) return {};
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (ampm == QLatin1String("PM") && h < 12) h += 12;
    if (ampm == QLatin1String("AM") && h == 12) h = 0;
    QTime t(h, mi, se);
    ok = t.isValid();
    return t;
}

int fullYear(int y, int digits) {
    if (digits > 2) return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

QDateTime parseDate(const QString& text, bool monthFirst) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return {};
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2,4})(?:\\s+(.+))?$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](.+))?$"));
    QDate date;
    QString rest;
    if (auto m = ymd.match(s); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.captured(4);
    } else if (auto m2 = dmy.match(s); m2.hasMatch()) {
        const int a = m2.captured(1).toInt(), b = m2.captured(2).toInt();
        const int y = fullYear(m2.captured(3).toInt(), int(m2.captured(3).size()));
        date = monthFirst ? QDate(y, a, b) : QDate(y, b, a);
        rest = m2.captured(4);
    } else {
        bool ok = false;
        const QTime t = parseTime(s, ok);
        if (ok) return wallClock(kEpoch, t);
        return {};
    }
    if (!date.isValid() || date.year() < 100 || date.year() > 9999) return {};
    QTime time(0, 0);
    if (!rest.isEmpty()) {
        bool ok = false;
        time = parseTime(rest, ok);
        if (!ok) return {};
    }
    return wallClock(date, time);
}

}  // namespace

QDateTime parseUserDate(const QString& text) { return parseDate(text, false); }
QDateTime parseLiteralDate(const QString& text) { return parseDate(text, true); }

QString dateText(const QDateTime& dt) {
    if (dt.date() == kEpoch && dt.time() != QTime(0, 0)) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString currencyText(qint64 scaled) {
    const bool neg = scaled < 0;
    const quint64 a = neg ? quint64(-(scaled + 1)) + 1 : quint64(scaled);
    return QStringLiteral("%1%2.%3").arg(neg ? QStringLiteral("-") : QString()).arg(a / 10000).arg(a % 10000, 4, 10, QLatin1Char('0'));
}

bool parseCurrency(const QString& text, qint64& scaled) {
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(s);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
    const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString frac = m.captured(3);
    if (whole.size() > 15) return false;
    // Four decimals kept; the fifth rounds half to even.
    qint64 w = whole.toLongLong();
    QString four = (frac + QStringLiteral("0000")).left(4);
    qint64 v = w * 10000 + four.toLongLong();
    if (frac.size() > 4) {
        const QString restDigits = frac.mid(4);
        const int first = restDigits[0].digitValue();
        const bool beyond = restDigits.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (first > 5 || (first == 5 && (beyond || (v % 2) == 1))) ++v;
    }
    scaled = m.captured(1) == QLatin1String("-") ? -v : v;
    return true;
}

QVariant toStorage(const QVariant& value, int t) {
    if (!value.isValid() || value.isNull()) return {};
    switch (t) {
        case dbBoolean: {
            double d = 0;
            if (!toDouble(value, d)) mismatch();
            return qint64(d != 0 ? -1 : 0);
        }
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbBigInt: {
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                const qint64 v = value.toLongLong();
                const bool in = t == dbByte ? (v >= 0 && v <= 255)
                              : t == dbInteger ? (v >= -32768 && v <= 32767)
                              : t == dbLong ? (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
                              : true;
                if (!in) overflow();
                return v;
            }
            double d = 0;
            if (!toDouble(value, d) || std::isnan(d)) mismatch();
            d = roundEven(d);
            const double lo = t == dbByte ? 0 : t == dbInteger ? -32768 : t == dbLong ? -2147483648.0 : -9.2233720368547758e18;
            const double hi = t == dbByte ? 255 : t == dbInteger ? 32767 : t == dbLong ? 2147483647.0 : 9.2233720368547748e18;
            if (d < lo || d > hi) overflow();
            return qint64(d);
        }
        case dbCurrency: {
            qint64 scaled = 0;
            if (value.typeId() == QMetaType::QString) {
                if (!parseCurrency(value.toString(), scaled)) mismatch();
                return scaled;
            }
            double d = 0;
            if (!toDouble(value, d) || std::isnan(d)) mismatch();
            if (std::fabs(d) > 922337203685477.0) overflow();
            return qint64(roundEven(d * 10000.0));
        }
        case dbSingle:
        case dbDouble:
        case dbFloat:
        case dbNumeric:
        case dbDecimal: {
            double d = 0;
            if (!toDouble(value, d)) mismatch();
            if (t == dbSingle) {
                if (std::fabs(d) > double(std::numeric_limits<float>::max())) overflow();
                return double(float(d));
            }
            return d;
        }
        case dbDate:
        case dbTime:
        case dbTimeStamp: {
            // Dates and times as they are given, whatever the local zone makes of them.
            double d = 0;
            if (value.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = value.toDateTime();
                if (!dt.date().isValid() || !dt.time().isValid()) mismatch();
                d = dateToDays(dt);
            } else if (value.typeId() == QMetaType::QDate) {
                if (!value.toDate().isValid()) mismatch();
                d = double(kEpoch.daysTo(value.toDate()));
            } else if (value.typeId() == QMetaType::QTime) {
                if (!value.toTime().isValid()) mismatch();
                d = value.toTime().msecsSinceStartOfDay() / 86400000.0;
            } else if (value.typeId() == QMetaType::QString) {
                const QDateTime dt = parseUserDate(value.toString());
                if (!dt.isValid()) mismatch();
                d = dateToDays(dt);
            } else if (!toDouble(value, d) || std::isnan(d)) {
                mismatch();
            }
            // From 01/01/100 to 31/12/9999 only.
            if (!dayInRange(d)) overflow();
            return d;
        }
        case dbBinary:
        case dbLongBinary:
        case dbVarBinary: return value.toByteArray();
        default: {
            if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
            if (value.typeId() == QMetaType::QDateTime) return dateText(value.toDateTime());
            if (value.typeId() == QMetaType::Double) {
                return QString::number(value.toDouble(), 'g', 15);
            }
            return value.toString();
        }
    }
}

QVariant fromStorage(const QVariant& stored, int t) {
    if (!stored.isValid() || stored.isNull()) return {};
    switch (t) {
        case dbBoolean: return stored.toLongLong() != 0;
        case dbByte:
        case dbInteger:
        case dbLong: return int(stored.toLongLong());
        case dbBigInt: return stored.toLongLong();
        case dbCurrency: {
            if (stored.typeId() == QMetaType::Double) return stored.toDouble() / 10000.0;
            // Below 2^53 the amount converts exactly and one division rounds it as its text would.
            const qint64 scaled = stored.toLongLong();
            if (scaled > -(qint64(1) << 53) && scaled < (qint64(1) << 53)) return double(scaled) / 10000.0;
            return currencyText(scaled).toDouble();
        }
        case dbSingle:
        case dbDouble:
        case dbFloat:
        case dbNumeric:
        case dbDecimal: return stored.toDouble();
        case dbDate:
        case dbTime:
        case dbTimeStamp: return daysToDate(stored.toDouble());
        case dbBinary:
        case dbLongBinary:
        case dbVarBinary: return stored.toByteArray();
        default: return stored.toString();
    }
}

namespace {

// fromColumn of a column's value: the usual stored forms directly; any other (a value SQLite kept
// in another class) as fromStorage converts it. The column's value is taken once and read through
// the value routines: the statement's connection is used by one thread at a time.
QVariant fromValue(sqlite3_value* value, int t) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(value);
            switch (t) {
                case dbBoolean: return QVariant(v != 0);
                case dbByte:
                case dbInteger:
                case dbLong: return QVariant(int(v));
                case dbBigInt: return QVariant(v);
                case dbCurrency:
                    if (v > -(qint64(1) << 53) && v < (qint64(1) << 53)) return QVariant(double(v) / 10000.0);
                    break;
                default: break;
            }
            return fromStorage(QVariant(v), t);
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(value);
            if (isDate(t)) return daysToDate(v);
            if (kindOf(t) == Kind::Real) return QVariant(v);
            return fromStorage(QVariant(v), t);
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            QString text = QString::fromUtf8(p, sqlite3_value_bytes(value));
            if (kindOf(t) == Kind::Text) return QVariant(std::move(text));
            return fromStorage(QVariant(std::move(text)), t);
        }
        default: {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(value));
            return fromStorage(QVariant(QByteArray(p, sqlite3_value_bytes(value))), t);
        }
    }
}

}  // namespace

QVariant fromColumn(sqlite3_stmt* statement, int column, int t) { return fromValue(sqlite3_column_value(statement, column), t); }

namespace {

// Decodes well-formed UTF-8 into `out` (room for n units: UTF-8 never takes more UTF-16 units
// than bytes); returns the units written, or -1 at the first sequence that is not well-formed,
// where the caller leaves the work to QString::fromUtf8 and its replacement characters.
qsizetype decodeUtf8(const unsigned char* p, qsizetype n, char16_t* out) {
    qsizetype i = 0, o = 0;
    const auto follows = [&](qsizetype k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
            for (int k = 0; k < 8; ++k) out[o + k] = char16_t(p[i + k]);
            i += 8;
            o += 8;
        }
        if (i == n) break;
        const unsigned b = p[i];
        if (b < 0x80) {
            out[o++] = char16_t(b);
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF && follows(1)) {
            out[o++] = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && follows(1) && follows(2)) {
            const unsigned c = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            // QString::fromUtf8 drops a leading byte order mark: left to it.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c == 0xFEFF && i == 0)) return -1;
            out[o++] = char16_t(c);
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4 && follows(1) && follows(2) && follows(3)) {
            const char32_t c = ((b & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            if (c < 0x10000 || c > 0x10FFFF) return -1;
            out[o++] = QChar::highSurrogate(c);
            out[o++] = QChar::lowSurrogate(c);
            i += 4;
        } else {
            return -1;
        }
    }
    return o;
}

}  // namespace

void assignColumn(QVariant& target, sqlite3_stmt* statement, int column, int t) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    if (target.metaType().id() == QMetaType::QString && sqlite3_value_type(value) == SQLITE_TEXT && kindOf(t) == Kind::Text) {
        const auto* p = sqlite3_value_text(value);
        const qsizetype bytes = sqlite3_value_bytes(value);
        // The held text's own memory (QVariant::data and QString::resize leave a copy shared
        // with someone else alone and take new memory), unless it is far larger than needed.
        auto* text = static_cast<QString*>(target.data());
        if (text->capacity() <= 4 * bytes + 64) {
            text->resize(bytes);
            const qsizetype units = decodeUtf8(p, bytes, reinterpret_cast<char16_t*>(text->data()));
            if (units >= 0) {
                if (units < bytes) text->resize(units);
                return;
            }
        }
    }
    target = fromValue(value, t);
}

}  // namespace engine::storage
