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

// The table in the main file, or in the file attached under `schema`.
QString createTableSql(const TableData& table, const QString& sqliteName, const QString& schema = {});
QString columnSql(const FieldData& field);
// A primary key is a unique index, whatever its Unique flag says.
QString createIndexSql(const QString& tableSqliteName, const IndexData& index, const std::vector<IndexKey>& keys);
// The checks of a table as temporary triggers of a connection, on the table in `schema` ("main"
// or the alias of an attached file): the old ones dropped, the new ones created.
QStringList checkTriggersSql(const TableData& table, const QString& schema);
// Record keys never given twice, for the tables of the main file without a counter field (SQLite
// numbers a new record after the largest key there is, so that the key of the last record, once
// deleted, would name the next one). Before a statement deletes records of such a table, the
// largest key given is kept in MSysInfo ("Key~<table id>", keyGivenSql); while no record holds a
// key above it (keyNeededSql says so), a trigger (keyGuardSql) moves a new record numbered at or
// below it to the next key above it. The write guard runs these under the statement's write lock.
bool isKeyed(const TableData& table);
QString keyProperty(qint64 tableId);
QString keyGivenSql(const TableData& table);
QString keyNeededSql(const TableData& table);
QStringList keyGuardSql(const TableData& table);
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
