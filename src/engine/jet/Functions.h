#pragma once
// The SQL functions that translated statements call, registered on a connection. Values arrive
// and leave in their stored form (Storage.h). A function given an argument it cannot use raises
// the engine's error through sqlite3_result_error in the form "JET#<number>#<description>"
// (Errors.h: errorFromSqliteMessage turns it back into an EngineError): 3464 type mismatch,
// 3349 overflow, 5 invalid argument, 93 malformed Like pattern.
//
//   jet_like(pattern, value[, type])     Like; type = the value's field type when not text
//   jet_text(value, type)                the text form of a stored value (CStr)
//   jet_concat(a, b, ...)                &: Null only when every part is Null
//   jet_store(value, fromType, toType)   a value converted to the stored form of another type
//   jet_cdbl / jet_csng / jet_clng / jet_cint / jet_cbyte / jet_ccur / jet_cdate / jet_cbool
//   jet_idiv, jet_mod, jet_pow           \, Mod, ^
//   jet_xor(a, b, ...)                   Xor of whole numbers, bit by bit; Null when one is
//   jet_ucase, jet_lcase, jet_left, jet_right, jet_mid, jet_len, jet_instr, jet_replace,
//   jet_space, jet_format(value, type[, format]), jet_val, jet_str, jet_chr, jet_asc
//   jet_date, jet_now, jet_time, jet_datepart, jet_dateadd, jet_datediff, jet_dateserial
//   jet_int, jet_fix, jet_round, jet_sqr
//   aggregates: jet_first, jet_last, jet_stdev, jet_stdevp, jet_var, jet_varp
//   jet_key_runs(list, key)              see KeyRun

#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3;

namespace jet {

// jet_key_runs(list, key), an aggregate for the record sets: appends each key it is given to a
// list of runs of consecutive keys, the std::vector<KeyRun> bound to `list` with
// sqlite3_bind_pointer(statement, n, &runs, kKeyRunsPointer, nullptr). It reads the keys of a
// whole table in one statement step, and keeps them small when few are missing.
struct KeyRun {
    qint64 first;  // the keys first, first + 1, ..., first + count - 1
    qint64 count;
};
inline constexpr const char* kKeyRunsPointer = "jet_key_runs";

// Registers every function above on a connection.
void registerFunctions(sqlite3* db);

// registerFunctions, plus the connection settings the translated SQL relies on: a double-quoted
// name that is no column is an error, never a string.
void configureConnection(sqlite3* db);

// The text form of a stored value of a field type (as jet_text): booleans "Vrai"/"Faux", dates
// as Storage::dateText, currency as its amount ("12.5"), numbers with a point.
QString textForm(const QVariant& stored, int type);

// Format(value, pattern) on a value given in its program form (QDateTime, double, QString, ...).
QString formatValue(const QVariant& value, const QString& pattern);

}  // namespace jet
