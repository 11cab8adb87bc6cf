#pragma once
// The Jet SQL translator: one Jet-style statement (as the program builds it or as a user types
// it) to one SQLite statement that reads and writes the stored form of values (Storage.h) and
// calls the functions of jet::registerFunctions (Functions.h).
//
//   Lexer -> Parser -> syntax tree -> SqliteWriter (name resolution, typing, SQLite text)
//
// Every identifier in the output is quoted, every literal is written from its parsed value: the
// user's text never reaches SQLite as text, and never more than one statement. Failures raise
// engine::EngineError with the engine's numbers (3061 unknown name, 3078 unknown table, 3075 and
// 3131/3134/3141/3144 syntax, 3129 not SELECT/INSERT/UPDATE/DELETE, 3142 text after the end, ...).

#include "engine/jet/Schema.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace jet {

enum class Kind { Select, SelectInto, Insert, Update, Delete };

struct OutputColumn {
    QString name;        // the field name, the alias, or Expr1000, Expr1001, ... for an expression
    int type = 10;       // field type number; the column's values are in that type's stored form
    int size = 0;        // text size when known, else 0
    QString baseTable;   // for a plain column reference: the table's name in the database
    QString baseColumn;  // and the column's name; "" for an expression
    // The values are those of a table's field read as stored (a field named alone in the list of a
    // query without UNION): they meet the rules of a field of the same type and size.
    bool stored = false;
};

struct Translation {
    Kind kind = Kind::Select;
    QString sql;                        // one SQLite statement
    std::vector<OutputColumn> columns;  // Select, SelectInto: the output columns, in order

    // Select (and SelectInto's SELECT part) reading one table with no join, grouping,
    // aggregate, DISTINCT or UNION (TOP allowed), or the records of one table that its joins keep
    // (DISTINCTROW listing fields of that table alone): the table's name in the database, else "".
    QString baseTable;
    // When baseTable is set: "SELECT <t>.rowid FROM ... WHERE ... ORDER BY ..., <t>.rowid", the keys
    // of the rows in result order (ties in the order of their keys, so that every reading gives
    // the same order; with TOP, "... LIMIT n" and none of the forms below); and the start of the
    // rows-by-keys form (see rowsSql).
    QString keysSql;
    QString rowsSqlPrefix;
    // Without TOP, the same keys in parts: their number ("SELECT count(*) FROM ... WHERE ..."), the
    // last ?1 of them from the end ("... ORDER BY <the reverse order> LIMIT ?1"), and ?2 keys
    // after a point: after the key ?1 when the keys are in their own order (keysInKeyOrder: no
    // ORDER BY), else after the first ?1 of them ("... LIMIT ?2 OFFSET ?1").
    QString countSql;
    QString keysLastSql;
    QString keysAfterSql;
    bool keysInKeyOrder = false;
    // When the keys are every row of the table (no condition, order nor TOP): "SELECT <number of
    // keys>, <smallest>, <largest>", in one statement. When the largest less the smallest is the
    // number less one, the keys are every integer between them. keysRunsSql lists the keys in any
    // order, as runs through jet_key_runs (Functions.h) into the list bound to ?1.
    QString keysSpanSql;
    QString keysRunsSql;

    // SelectInto: the target table, and the other database's path ("" for the same database).
    // `sql` then holds the SELECT part alone, `columns` its output.
    QString intoTable;
    QString intoPath;

    // Insert, Update, Delete: the target table's name in the database. Insert: the columns
    // written, in order (omitted columns with a default value are included, with it).
    QString targetTable;
    QStringList insertColumns;

    // "SELECT <t>.rowid, <output columns> FROM <table> AS <t> WHERE <t>.rowid IN (?1, ..., ?n)":
    // the rows of n keys (any order), the key first, then the output columns.
    QString rowsSql(int keyCount) const;
};

// Translates one statement. Throws engine::EngineError.
Translation translate(const QString& sql, const Schema& schema);

// A record set's Filter and Sort on top of a SELECT: `filter` is a Jet condition and `sort` a
// Jet sort list ("[A] ASC ,[B] DESC"), both over the SELECT's output column names (the names of
// its tables' fields are also accepted); either may be empty. The result is a new Select whose
// rows are those of the SELECT meeting the filter, in the sort's order (then the SELECT's own).
Translation translateFiltered(const QString& selectSql, const QString& filter, const QString& sort,
                              const Schema& schema);

// Which keys of a keyed SELECT's rows meet a condition (a record set's FindFirst criterion, over
// the SELECT's output names as in translateFiltered): the SELECT's own conditions and the
// criterion, without its TOP and its order, restricted to a list of keys. The result's rowsSql(n)
// is "SELECT <t>.rowid FROM ... WHERE ... AND <t>.rowid IN (?1, ..., ?n)"; it is empty when the
// SELECT has no keys (joins, grouping, DISTINCT, UNION).
Translation translateCriterion(const QString& selectSql, const QString& criterion, const Schema& schema);

}  // namespace jet
