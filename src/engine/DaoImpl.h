#pragma once
// The engine objects behind the handles of Dao.h. A database keeps one object per table, field
// and index of its catalogue, so that every handle to the same item sees the same object; the
// objects are brought up to date from the catalogue after each change (and when another
// connection has changed the file), matched by their catalogue ids.
//
// Ownership: a Database handle owns its DatabaseImpl, which owns its connection and its table
// objects; tables own their fields and indexes. Children point back to their parents weakly, so
// the database closes when its last Database handle goes (or at Close), and the children of a
// closed database raise 3420.

#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Definitions.h"
#include "engine/Errors.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine::detail {

struct TableDefImpl;
struct DatabaseImpl;

struct FieldImpl {
    FieldData data;
    std::weak_ptr<TableDefImpl> table;  // the table whose Fields hold it, none before
    QVariant value;                     // the value of the current record, for record sets
};

struct IndexImpl {
    IndexData data;
    std::weak_ptr<TableDefImpl> table;
};

struct TableDefImpl : std::enable_shared_from_this<TableDefImpl> {
    TableData header;  // name, attributes, link; the fields and indexes are the objects below
    std::vector<std::shared_ptr<FieldImpl>> fields;
    std::vector<std::shared_ptr<IndexImpl>> indexes;
    std::weak_ptr<DatabaseImpl> db;  // set once the table is in a database
    bool inDatabase = false;
    bool deleted = false;
    bool sourceLoaded = false;  // linked table: fields and indexes read from the source

    // The open database the table belongs to; 3420 when it is closed or the table deleted.
    std::shared_ptr<DatabaseImpl> database() const;
    // The whole definition as a value.
    TableData snapshot() const;
    bool linked() const { return header.linked(); }
    bool system() const { return (header.attributes & dbSystemObject) == dbSystemObject && !linked(); }
    // A linked table's fields and indexes, read from its source on first use.
    void loadSource();
};

// Where a table's rows live for SQL: the schema alias in the connection ("main", or the alias
// of a linked table's attached source) and the table there, with its definition.
struct TableLocation {
    QString schema;
    QString sqliteName;
    TableData definition;
};

struct DatabaseImpl : std::enable_shared_from_this<DatabaseImpl> {
    std::unique_ptr<Connection> connection;
    QString name;
    bool exclusive = false;
    bool readOnly = false;
    std::vector<std::shared_ptr<TableDefImpl>> tables;  // in the engine's order
    qint64 seenVersion = -1;

    static std::shared_ptr<DatabaseImpl> open(const QString& path, bool exclusive, bool readOnly);
    static std::shared_ptr<DatabaseImpl> create(const QString& path, const QString& locale);
    void close();

    // The open connection; 3420 once closed.
    Connection& conn() const;
    // Reads the catalogue again and brings the objects up to date.
    void sync();
    void syncIfStale();
    std::shared_ptr<TableDefImpl> findTable(const QString& name) const;

    // Runs a structure change all-or-nothing: inside one transaction, on an up-to-date model;
    // `committed` runs once the change is in the file; the objects follow the file afterwards,
    // whether the change succeeded or not.
    template <class Op, class Committed>
    void change(Op&& op, Committed&& committed);
    template <class Op>
    void change(Op&& op) {
        change(std::forward<Op>(op), [] {});
    }

    // Structure operations.
    void appendTable(const std::shared_ptr<TableDefImpl>& table);
    void deleteTable(const QString& name);
    void renameTable(TableDefImpl& table, const QString& name);
    void appendField(TableDefImpl& table, const std::shared_ptr<FieldImpl>& field);
    void deleteField(TableDefImpl& table, const QString& name);
    void renameField(TableDefImpl& table, FieldImpl& field, const QString& name);
    // Default value, Required, AllowZeroLength of a stored field; existing records are checked
    // against the new rules.
    void changeField(TableDefImpl& table, FieldImpl& field, const std::function<void(FieldData&)>& change);
    void appendIndex(TableDefImpl& table, const std::shared_ptr<IndexImpl>& index);
    void deleteIndex(TableDefImpl& table, const QString& name);
    void renameIndex(TableDefImpl& table, IndexImpl& index, const QString& name);

    // For SQL: where a table lives; a linked table's source is attached on the way (raising the
    // engine's error when it cannot be reached). None when there is no such table.
    std::optional<TableLocation> locateTable(const QString& name);
};

// The file that a linked table's connect text ";DATABASE=path" names; any other kind of source is
// refused.
QString connectPath(const QString& connect);
// Reads a table's definition from another database file of ours.
TableData readSourceTable(const QString& connect, const QString& sourceTable);

template <class Op, class Committed>
void DatabaseImpl::change(Op&& op, Committed&& committed) {
    Connection& c = conn();
    if (readOnly) raise(Err::ReadOnly);
    try {
        Transaction t(c);
        sync();
        op(c);
        t.commit();
        committed();
    } catch (...) {
        try {
            sync();
        } catch (const EngineError&) {
            // The first error is the one to report.
        }
        throw;
    }
    sync();
}

}  // namespace engine::detail
