#pragma once
// The SQLite statements that hold a table definition: the table with its columns and defaults,
// its indexes, and the checks that every write of a record meets (required fields, zero-length
// texts, text sizes, types and ranges of numbers, non-null primary keys). The checks are
// triggers built from the definition, so they apply whatever writes the record, and they report
// "ORV:<number>:<field>", which the connection turns into the engine's error.

#include "engine/Definitions.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace engine::detail {

// The SQL expression that a field's default value gives new records: a literal in stored form,
// or the current date and time for Now(), Date() and Time(). None when the field has no default
// or the engine cannot evaluate it (the text is then only kept, and ignored on insert).
std::optional<QString> defaultExpression(const FieldData& field);

QString createTableSql(const TableData& table, const QString& sqliteName);
QString columnSql(const FieldData& field);
// A primary key is a unique index, whatever its Unique flag says.
QString createIndexSql(const QString& tableSqliteName, const IndexData& index, const std::vector<IndexKey>& keys);
// Drops the table's checks and creates them again from its definition.
QStringList checkTriggersSql(const TableData& table);
QStringList dropCheckTriggersSql(const TableData& table);
// A condition true for a row of the table that a field's checks refuse, with the error it
// raises, in the order they are tested; over "NEW" or a table's own rows.
struct Check {
    QString condition;
    QString raise;  // "ORV:<number>:<field>"
};
std::vector<Check> fieldChecks(const TableData& table, const FieldData& field, const QString& row);

// The SQLite name of a table's index: index names are per file there, per table here.
QString sqliteIndexName(qint64 indexId);

}  // namespace engine::detail
