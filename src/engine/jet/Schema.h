#pragma once
// What the SQL translator needs to know about a database: its tables (columns and their field
// type numbers, where the table lives in the SQLite connection) and its saved queries. The engine
// implements it over its catalogue; tests implement it over a fixture.

#include <QString>
#include <optional>
#include <vector>

namespace jet {

struct SchemaColumn {
    QString name;          // the field name, also the SQLite column name
    int type = 10;         // field type number, 1 to 23 (engine::DataType)
    int size = 0;          // text size in characters; 0 when not known or not a text
    bool autoIncrement = false;
    // The field's default value as the user wrote it ("0", "' '", "Now()", "#01/01/2000#");
    // "" when none. INSERT statements that leave the column out receive it.
    QString defaultValue;
};

struct SchemaTable {
    QString name;                           // the name in the database, as stored
    QString sqliteSchema = QStringLiteral("main");  // "main" or the alias of an attached file
    QString sqliteName;                     // the table in that schema ("" = same as name)
    std::vector<SchemaColumn> columns;      // in definition order
};

class Schema {
public:
    virtual ~Schema() = default;
    // The table of that name, looked up without regard to case; nullopt when there is none. For
    // a linked table the engine attaches its source file here (under sqliteSchema) and raises its
    // own error when the source cannot be reached.
    virtual std::optional<SchemaTable> table(const QString& name) const = 0;
    // The SQL text of the saved query of that name (without regard to case), used when a query
    // name stands where a table is expected; nullopt when there is none.
    virtual std::optional<QString> querySql(const QString& name) const { return std::nullopt; }
};

}  // namespace jet
