#pragma once
// How values of each field type are kept in the database file, and their conversion from and to
// the values the program handles. One place, used by the record sets, the catalogue and the SQL
// translator's functions.
//
//   Boolean                          INTEGER  -1 (true) or 0 (false)
//   Byte, Integer, Long, BigInt      INTEGER  (ranges checked when written)
//   Currency                         INTEGER  the amount times 10000 (exact to four decimals)
//   Single, Double, Float,
//   Numeric, Decimal                 REAL
//   Date, Time, TimeStamp            REAL     days since 30/12/1899, the time as the fraction
//   Text, Memo, Char, GUID           TEXT     compared with the general sort order (JETGEN)
//   Binary, LongBinary, VarBinary    BLOB
//   Null                             NULL

#include "engine/Values.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace engine::storage {

enum class Kind { Integer, Real, Text, Blob };

// The storage kind and the declared SQLite type of a field type ("INTEGER", "REAL", "TEXT", "BLOB").
Kind kindOf(int daoType);
const char* declaredType(int daoType);
// isText, isNumeric, isDate: in Values.h.

// Dates as days since 30/12/1899 (negative before), plus the time of day as a fraction of a day,
// so that the numbers follow the order of time on both sides of that day. Dates run from
// 01/01/100 to 31/12/9999: day numbers from kFirstDay to just under kEndDay. daysToDate gives an
// invalid QDateTime for a number outside them.
constexpr double kFirstDay = -657434.0;
constexpr double kEndDay = 2958466.0;
bool dayInRange(double days);
// A stored date is a wall-clock time with no time zone: the engine hands it out in a QDateTime of
// Qt::UTC (wallClock), which neither shifts nor drops the times that a local zone skips when it
// changes to summer time, and whose hours add up as they read. dateToDays reads only a
// QDateTime's date and time, whatever its zone.
QDateTime wallClock(const QDate& date, const QTime& time);
double dateToDays(const QDateTime& dt);
QDateTime daysToDate(double days);

// Reads a date typed by a user: dd/mm/yyyy, dd/mm/yy, yyyy-mm-dd, each optionally followed by
// hh:mm or hh:mm:ss; or a time alone. Returns an invalid QDateTime when the text is no date or a
// date outside the years 100 to 9999.
QDateTime parseUserDate(const QString& text);
// Reads a date written between # in SQL: mm/dd/yyyy [hh:mm[:ss]] (month first), or yyyy-mm-dd.
QDateTime parseLiteralDate(const QString& text);

// dateText: in Values.h.

// Converts a value to its stored form for a field type. Null stays Null. Raises EngineError
// 3464 (type mismatch) when the value cannot be converted, 3349 (overflow) when a number lies
// outside the type's range.
QVariant toStorage(const QVariant& value, int daoType);

// Converts a stored value back: booleans as bool, dates as QDateTime, currency as double,
// integers as qint64 (Long and smaller as int), texts as QString, binaries as QByteArray.
QVariant fromStorage(const QVariant& stored, int daoType);

// fromStorage of a column of the current row of a statement, without the stored value's QVariant.
QVariant fromColumn(sqlite3_stmt* statement, int column, int daoType);
// The same into a value already made: a text goes into the memory of the text the value holds
// when that memory is its own (no copy of it elsewhere) and of a fitting size, so that a cache
// filled again and again does not allocate a text per value.
void assignColumn(QVariant& target, sqlite3_stmt* statement, int column, int daoType);

// Currency amounts exactly: the stored integer (amount × 10000) to and from text "123.4500".
QString currencyText(qint64 scaled);
bool parseCurrency(const QString& text, qint64& scaled);

}  // namespace engine::storage
