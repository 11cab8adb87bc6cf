#pragma once
// A recursive-descent parser of the Jet SQL dialect: one SELECT (with UNION, sub-queries, joins,
// SELECT ... INTO), INSERT INTO, UPDATE or DELETE statement, with an optional trailing ";".
// Syntax errors raise EngineError with the engine's numbers (3075 missing operator, 3129 not a
// statement, 3131 FROM clause, 3134 INSERT INTO, 3141 SELECT, 3142 text after the end, 3144
// UPDATE, ...).

#include "engine/jet/Ast.h"

#include <QString>

namespace jet {

ast::Statement parseStatement(const QString& sql);
// A condition alone (a record set's Filter, a FindFirst criterion). Empty text gives nullptr.
ast::ExprPtr parseCondition(const QString& text);
// A sort list alone (a record set's Sort: "[A] ASC ,[B] DESC").
std::vector<ast::OrderItem> parseSort(const QString& text);

}  // namespace jet
