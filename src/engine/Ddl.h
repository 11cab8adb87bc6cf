#pragma once
// The SQLite statements that hold a table definition: the table with its columns and defaults,
// its indexes, and the checks that every write of a record meets (required fields, zero-length
// texts, text sizes, types and ranges of numbers, non-null primary keys). The checks are
// temporary triggers that each connection of the engine builds from the catalogue on the first
// write into a table (the file itself keeps no check, so that opening it and changing its
// structure cost no more with the number of rules); they report "ORV:<number>:<field>", which the
// connection turns into the engine's error.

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
// The checks of a table as temporary triggers of a connection, on the table in `schema` ("main"
// or the alias of an attached file): the old ones dropped, the new ones created.
QStringList checkTriggersSql(const TableData& table, const QString& schema);
// The triggers that keep a table's record keys from being given twice (installed with its checks,
// for the tables of the main file):
// the largest key given is kept in MSysInfo when its record is deleted, and a new record that
// SQLite numbers at or below it takes the next key above it.
QStringList keyTriggersSql(const TableData& table, const QString& schema);
// Whether a table's keys are kept so (no counter field, a spelling of the key free).
bool isKeyed(const TableData& table);
QStringList dropTempCheckTriggersSql(const QString& schema, qint64 tableId);
// The name of a table's temporary check for an event ('i' insert, 'u' update).
QString checkTriggerName(const QString& schema, qint64 tableId, char event);
// Drops the checks that earlier versions of the engine wrote into the file, which go at the
// table's first structure change.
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
