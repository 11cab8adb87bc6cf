#pragma once
// The engine's errors raised by the SQL translator and by its SQL functions.
//
// A function called by the translated SQL cannot throw: it reports through
// sqlite3_result_error() a message of the form
//
//     JET#<number>#<French description>
//
// (for instance "JET#3464#Type de données incompatible dans l'expression du critère."), which
// SQLite hands back unchanged from sqlite3_errmsg() after sqlite3_step() fails. The engine turns
// it back into an EngineError with errorFromSqliteMessage().

#include "engine/EngineError.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace jet {

using engine::EngineError;

// "JET#<number>#<description>" in UTF-8, for sqlite3_result_error.
QByteArray functionErrorMessage(int number, const QString& description);
// The EngineError carried by such a message; nullopt for any other SQLite message.
std::optional<EngineError> errorFromSqliteMessage(const char* message);

// The engine's errors, with their numbers and French descriptions.
namespace err {
[[noreturn]] void tooFewParameters(int count);                 // 3061
[[noreturn]] void missingOperator(const QString& expression);  // 3075
[[noreturn]] void unknownTable(const QString& name);           // 3078
[[noreturn]] void ambiguousField(const QString& name);         // 3079
[[noreturn]] void undefinedFunction(const QString& name);      // 3085
[[noreturn]] void deleteTarget();                              // 3128
[[noreturn]] void notAStatement();                             // 3129
[[noreturn]] void fromClause();                                // 3131
[[noreturn]] void insertSyntax();                              // 3134
[[noreturn]] void joinSyntax();                                // 3135
[[noreturn]] void orderBySyntax();                             // 3138
[[noreturn]] void selectSyntax();                              // 3141
[[noreturn]] void charactersAfterEnd();                        // 3142
[[noreturn]] void updateSyntax();                              // 3144
[[noreturn]] void notAggregated(const QString& expression);    // 3122
[[noreturn]] void groupWithStar();                             // 3120
[[noreturn]] void aggregateNotAllowed(const QString& where);   // 3096
[[noreturn]] void unknownInsertField(const QString& name);     // 3127
[[noreturn]] void valueCountMismatch();                        // 3346
[[noreturn]] void unionColumnCount();                          // 3307
[[noreturn]] void subqueryFields();                            // 3306
[[noreturn]] void notUpdatable();                              // 3073
[[noreturn]] void typeMismatch();                              // 3464
[[noreturn]] void overflow();                                  // 3349
[[noreturn]] void circularReference(const QString& name);      // 3103
[[noreturn]] void wrongArgumentCount(const QString& name);     // 3075 on the call
[[noreturn]] void tooComplex();                                // 3360
[[noreturn]] void expressionTooComplex();                      // 3071
}  // namespace err

}  // namespace jet
