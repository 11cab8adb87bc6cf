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

#include "engine/Catalogue.h"
#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Definitions.h"
#include "engine/Errors.h"
#include "engine/jet/Schema.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine::detail {

struct TableDefImpl;
struct DatabaseImpl;
struct RecordsetImpl;
class KeyReaders;
class KeyLoad;

// What a Collection handle runs on.
template <class T>
struct CollectionImpl {
    virtual ~CollectionImpl() = default;
    virtual int count() = 0;
    virtual T at(int index) = 0;
    // Position of the item of that name (without regard to case), -1 when absent.
    virtual int find(const QString& name) = 0;
    // The item of that name; 3265 when absent.
    virtual T named(const QString& name) {
        const int position = find(name);
        if (position < 0) raise(Err::ItemNotFound);
        return at(position);
    }
    virtual void append(const T& object) = 0;
    virtual void remove(const QString& name) = 0;
    virtual void refresh() {}
};



struct FieldImpl {
    FieldData data;
    std::weak_ptr<TableDefImpl> table;  // the table whose Fields hold it, none before
    QVariant value;                     // a field of no table nor record set: the value given to it
    // A record set's field: the set and the column it reads in the current record.
    std::weak_ptr<RecordsetImpl> recordset;
    RecordsetImpl* recordsetObject = nullptr;  // what recordset points to, read while it has not expired
    int column = -1;
    bool inRecordset() const { return column >= 0; }
};

struct QueryDefImpl {
    QueryData data;
    std::weak_ptr<DatabaseImpl> db;  // the database that stores it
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
    // Local table: fields and indexes read from the catalogue. A database opens with its tables'
    // names only; each table reads its own rows on first use.
    bool rowsLoaded = true;

    // The open database the table belongs to; 3420 when it is closed or the table deleted.
    std::shared_ptr<DatabaseImpl> database() const;
    // The whole definition as a value.
    TableData snapshot() const;
    // Reads the fields and indexes of a table of the database not read yet (see
    // DatabaseImpl::loadRowsOf).
    void loadRows();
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
    // What the model was read at: the file's data version (any commit by another connection
    // moves it) and the catalogue's change stamp (only structure changes move it).
    qint64 seenVersion = -1;
    QString seenStamp;
    // The tables whose catalogue rows the running structure change wrote, read again afterwards,
    // and those whose objects the change brings up to date itself (their record checks are built
    // again all the same).
    std::vector<qint64> touched;
    std::vector<qint64> followed;
    // Whether the file has the catalogue's row indexes (files of earlier versions get them at
    // their first change); the transaction of the file in which this connection last moved the
    // catalogue's change counter; and whether the change stamp is to be read when the workspace's
    // transaction commits.
    bool rowIndexesPresent = false;
    quint64 counterMovedIn = 0;
    bool stampPending = false;
    // The saved queries, read on first use and again after a change; by folded name.
    std::optional<std::vector<QueryData>> queries;
    QHash<QString, size_t> queryByName;
    // The tables this connection uses (record sets open on them), with how many users each, and
    // those a running structure change holds for itself.
    QHash<qint64, int> tableUses;
    std::vector<qint64> claimed;
    // The record checks built on the connection, by schema, table ("main" tables by catalogue id,
    // tables of attached files by name) and event ('i' insert, 'u' update), each with the
    // statements that built them.
    QHash<QString, QString> checks;
    QSet<qint64> keyGuards;  // the tables whose guard of new keys this connection installed
    // Moves whenever the checks of tables are dropped (a rule changed, the catalogue read again):
    // statements made with the rules of a table are made again after it.
    quint64 checksEpoch = 0;
    // The record sets opened on the database, released when it closes.
    std::vector<std::weak_ptr<RecordsetImpl>> recordsets;
    // The transaction that syncIfStale last checked the model in: while it runs, this connection
    // holds the write lock and no other connection can change the file.
    quint64 checkedInTransaction = 0;
    // Counts the writes of records made through this connection (which the file's data version
    // does not show to the connection itself), so that record sets know their rows may be stale.
    qint64 writes = 0;
    qint64 recordsAffected = 0;
    // The connections that read record sets' keys in the background, and the readers of the sets
    // being opened in the background (Recordset::OpenRecordsetInBackground).
    std::shared_ptr<KeyReaders> readers;
    std::vector<std::weak_ptr<KeyLoad>> openings;

    ~DatabaseImpl();

    static std::shared_ptr<DatabaseImpl> open(const QString& path, bool exclusive, bool readOnly);
    static std::shared_ptr<DatabaseImpl> create(const QString& path, const QString& locale);
    void close();
    // Makes the connection build the record checks of the tables it writes into.
    void guardWrites();

    // The open connection; 3420 once closed.
    Connection& conn() const;
    std::shared_ptr<KeyReaders> keyReaders();
    // Waits until the record sets have every key (their readers hold the file's read lock, which
    // a write would wait for): runs before each write.
    void settleKeys();
    // Reads the whole catalogue again and brings the objects up to date.
    void sync();
    // Reads the fields and indexes of one table. A lookup of one table reads that table's rows
    // alone; once several have been read so since the catalogue was read, the tables are being
    // walked through, and every table not read yet is read in one pass.
    void loadRowsOf(TableDefImpl& table);
    static constexpr int kTablesReadAlone = 8;
    int tablesReadAlone = 0;
    // Reads it again only when another connection changed the structure since it was read.
    void syncIfStale();
    // Reads the touched tables again (after a change made through this connection).
    void refreshTouched();
    void touch(qint64 tableId) { touched.push_back(tableId); }
    void follow(qint64 tableId) { followed.push_back(tableId); }
    // The end of a structure change, inside its transaction: the row indexes an earlier file
    // lacks, the change counter other connections watch (moved once per transaction of the
    // file), the change stamp this connection has seen (read when the workspace's transaction
    // commits, while one holds the change).
    void finishChange(Connection& c);
    // Before the workspace's transaction is committed.
    void beforeCommit();
    // Puts a database opened through the workspace into its transaction levels (Workspace.cpp).
    static void enterWorkspace(const std::shared_ptr<DatabaseImpl>& db);
    // After a workspace rollback undid work of this connection: the objects follow the file again,
    // and the record sets read their rows again.
    void afterRollback();
    // Builds the record checks of tables a statement is about to write into (Connection's write
    // guard); true when it changed the connection's schema.
    bool installChecks(const std::vector<WriteTarget>& targets);
    // Whether the connection holds a trigger of a table for one of `events` (one or two of the
    // letters of checkTriggerName: "iu" the record checks, "k" the guard of new keys).
    bool triggersPresent(const QString& schema, qint64 tableId, const char* events);
    // Keeps the keys of a table of the main file from being given twice before a statement
    // deletes or adds records (Ddl.h): the largest key given kept when it deletes, the guard of new keys on
    // or off. True when it changed the triggers.
    bool guardKeys(const TableDefImpl& table, bool deletes);
    // Drops the checks built for a table of the file (all of them for -1): its definition changed.
    void dropChecks(qint64 tableId);
    const std::vector<QueryData>& allQueries();
    // Marks a table as used by this connection while the returned token lives: another
    // connection cannot change its structure meanwhile.
    std::shared_ptr<void> useTable(qint64 tableId);
    // Holds a table for a change of its structure (until the change ends); 3211 while another
    // connection uses it.
    void claimTable(const TableData& table);
    void releaseClaims();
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
    // Appends new fields in one change, each checked as appendField would check it after the ones
    // before it; stops before the first field refused (whose error is raised when it is the first,
    // nothing then changed). Returns how many were appended.
    int appendFields(TableDefImpl& table, const std::vector<std::shared_ptr<FieldImpl>>& fields);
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

    // Queries (Queries.cpp): saved queries, action queries, SELECT ... INTO.
    std::optional<QueryData> findQuery(const QString& name);
    QueryData createQuery(const QString& name, const QString& sql);
    void changeQuerySql(qint64 id, const QString& sql);
    void execute(const QString& sql);
    // Raises 3012 when a table or a saved query already has the name.
    void checkNameFree(Connection& c, const QString& name, qint64 exceptQueryId = 0);
};

// The default workspace's transactions (Workspace::BeginTrans, CommitTrans, Rollback) over the
// databases opened through it; the level of transactions open, 0 for none.
void beginTrans();
void commitTrans();
void rollbackTrans();
int transactionLevel();

// The translator's view of a database: its tables (linked ones attached on the way) and its saved
// queries.
class EngineSchema : public jet::Schema {
public:
    explicit EngineSchema(DatabaseImpl& db) : db_(db) {}
    std::optional<jet::SchemaTable> table(const QString& name) const override;
    std::optional<QString> querySql(const QString& name) const override;

private:
    DatabaseImpl& db_;
};
// The SQL of a statement given by the name of a table ("SELECT * FROM [name]") or of a saved query
// (its text) instead of a statement; the text itself otherwise.
QString statementText(DatabaseImpl& db, const QString& sqlOrName);

// The file that a linked table's connect text ";DATABASE=path" names; any other kind of source is
// refused.
QString connectPath(const QString& connect);
// Writes a new table without indexes (its catalogue rows, its SQLite table) into the file of ours
// attached to the connection under `schema`, inside the caller's transaction, and returns it as
// stored (ids filled in). Raises as Append would: 3010 or 3012 when the file already holds a
// table or saved query of that name.
TableData createTableIn(Connection& c, const QString& schema, const TableData& table);
// Reads a table's definition from another database file of ours.
TableData readSourceTable(const QString& connect, const QString& sourceTable);

template <class Op, class Committed>
void DatabaseImpl::change(Op&& op, Committed&& committed) {
    Connection& c = conn();
    if (readOnly) raise(Err::ReadOnly);
    touched.clear();
    followed.clear();
    // The tables a change holds stay held until the workspace transaction that holds the change
    // ends: another connection starts using them only once the change is committed.
    struct Claims {
        DatabaseImpl& d;
        ~Claims() {
            if (!d.connection || !d.connection->inWorkspaceTransaction()) d.releaseClaims();
        }
    } claims{*this};
    try {
        Transaction t(c);
        // Under the write lock: another connection's changes are all in, and none comes now.
        syncIfStale();
        op(c);
        finishChange(c);
        t.commit();
        rowIndexesPresent = true;
        queries.reset();
        committed();
    } catch (...) {
        // Rolled back: the file is as the model, read at the start, shows it.
        touched.clear();
        followed.clear();
        counterMovedIn = 0;
        throw;
    }
    refreshTouched();
}

}  // namespace engine::detail
