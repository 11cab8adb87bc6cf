#pragma once
// Operations on the text of statements in the engine's SQL dialect, for the code that builds
// statements out of other statements: it asks the dialect, it never cuts SQL text itself.

#include <QString>

namespace engine::dialect {

// The SELECT `select` made to copy its records into a new table `table` of the database file
// `databasePath` (a SELECT ... INTO ... IN ... that Database::Execute runs): the clause
// "INTO [table] IN 'path'" is placed before the outer FROM, as the dialect reads the text (never
// a FROM in a bracketed name, a string or a sub-query; the first SELECT's for a union), with
// every "]" of the name and every "'" of the path doubled; the rest of the text stays as it is.
// Raises EngineError: the text's syntax errors as Execute would, 3129 when it is not one SELECT
// with a FROM clause and without INTO, 3125 for an empty name, 3044 for an empty path.
QString selectInto(const QString& select, const QString& table, const QString& databasePath);

// The UPDATE that gives the field `field` of the table `table` the value of `expression` in every
// record where it is Null: "UPDATE [table] SET [field] = (expression) WHERE [field] IS NULL", with
// every "]" of the names doubled. The expression is read by the dialect as one expression alone,
// so that no text of it can add a clause or a statement. Raises EngineError: the expression's
// syntax errors as a condition's (3075 and the like, text left after it included), 3125 for an
// empty name, 3075 for an empty expression.
QString updateWhereNull(const QString& table, const QString& field, const QString& expression);

}  // namespace engine::dialect
