#pragma once
// One open database file: the SQLite handle, the lock file's lock, the files attached to it for
// linked tables, and the statements run on it (prepared, stepped and finalised by RAII). Every
// SQLite error is turned into the engine's error here.

#include "engine/EngineError.h"
#include "engine/LockFile.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::detail {

// Names and texts written into SQL: "name" and 'text', inner quotes doubled.
QString quoteName(const QString& name);
QString quoteText(const QString& text);

class Connection;

class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    // Parameters from 1. A QVariant binds by its type: null, integers (bool as -1/0), doubles,
    // texts, byte arrays.
    Statement& bind(int index, const QVariant& value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bindNull(int index);

    // Steps once: true when a row is ready.
    bool step();
    // Steps to the end (a statement that returns no rows).
    void run();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The value as stored: null, qint64, double, QString or QByteArray.
    QVariant value(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(Connection& connection, sqlite3_stmt* stmt);  // takes a prepared statement
    Connection* connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A table that a statement writes into: the schema ("main" or an attached file's alias) and the
// table's name there.
struct WriteTarget {
    QString schema;
    QString table;
    bool deletes = false;  // the statement deletes records of it
    bool inserts = false;  // or adds records to it
};

class Connection {
public:
    struct Options {
        bool exclusive = false;
        bool readOnly = false;
        bool lock = true;  // false: the caller already holds the file's lock file
    };

    // Opens an existing database file after checking that it is a SQLite file (never creating
    // nor changing anything when it is not), with its lock. Raises 3024, 3044, 3045, 3049, 3051,
    // 3343 as the case may be. The caller checks the catalogue.
    static std::unique_ptr<Connection> open(const QString& path, const Options& options);
    // Creates a new, empty database file (3204 when the path exists), locked exclusively.
    static std::unique_ptr<Connection> create(const QString& path);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    bool readOnly() const { return readOnly_; }

    // Runs statements without parameters (SQL built by the engine, names quoted).
    void exec(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // The value of the first column of the first row, or null.
    QVariant scalar(const QString& sql);

    // The engine error for a SQLite result code and the connection's last message.
    // The error of a SQLite result code; `reading` when the statement refused only read the file
    // (a lock held by another connection is then a refused read, not a refused update).
    EngineError error(int rc, bool reading = false) const;
    [[noreturn]] void fail(int rc, bool reading = false) const;

    bool inTransaction() const;
    // Counts the transactions this connection began: while one runs, it holds the file's write
    // lock, and no other connection commits to the file until it ends.
    quint64 transactionSerial() const { return transactionSerial_; }

    // Workspace transactions (Workspace::BeginTrans): the levels the workspace has open. The
    // connection joins them at its first write (the first Transaction made on it), beginning its
    // own transaction then, with a savepoint for each inner level; until then it holds no lock and
    // reads what others committed.
    int workspaceLevel() const { return workspaceLevel_; }
    bool inWorkspaceTransaction() const { return joined_; }
    void beginWorkspaceLevel();
    // Ends the innermost level: its work joins the level around it, or is committed to the file
    // at the outermost one. A failed commit raises, the transaction still open; a transaction
    // that SQLite ended by itself raises TransactionLost.
    void commitWorkspaceLevel();
    // Undoes the innermost level's work; true when there may have been something to undo.
    bool rollbackWorkspaceLevel();
    // Leaves every level, rolling back what the connection did in them (a commit that failed).
    void abandonWorkspace();
    qint64 changes() const;
    qint64 lastInsertId() const;
    // Changes when another connection commits to the file.
    qint64 dataVersion();

    // Called when a statement that writes into tables has been prepared, with those tables,
    // before it runs (the engine builds their record checks there); returns true when it changed
    // the connection's schema, and the statement is then prepared again.
    using WriteGuard = std::function<bool(const std::vector<WriteTarget>&)>;
    void setWriteGuard(WriteGuard guard) { guard_ = std::move(guard); }

    // The lock of a table of the file in the lock file (see LockFile::lockTable).
    bool lockTable(qint64 tableId, bool write) { return lock_.lockTable(tableId, write); }
    void unlockTable(qint64 tableId) { lock_.unlockTable(tableId); }

    // Turns the exclusive lock taken by create() into a shared one.
    void shareLock();
    // Closes a database that create() made and removes its file, before the lock goes: a creation
    // that failed leaves nothing behind.
    void closeAndRemove();

    // Attaches another database file of ours (a linked table's source, the target of an export)
    // under an alias, with a shared lock on it; the same file is attached once, and again when the
    // file at that path has been replaced meanwhile. Returns the alias; `added` tells whether this
    // call attached it.
    QString attach(const QString& path, bool* added = nullptr);
    // Detaches a file attached by attach() and drops its lock; by its alias or by its path.
    void detach(const QString& alias);
    void detachFile(const QString& path);
    // The files attached now: (alias, absolute path).
    std::vector<std::pair<QString, QString>> attachments() const;

    // Runs before a transaction that writes begins (not before a nested one).
    std::function<void()> beforeWrite;

private:
    friend class Statement;
    friend class Transaction;
    Connection() = default;
    void configure();
    // Prepares one statement, building what the write guard asks for first.
    int prepareGuarded(const char* sql, int size, sqlite3_stmt** stmt, const char** tail);
    static int authorize(void* self, int action, const char* a, const char* b, const char* schema, const char* trigger);

    // Begins the workspace's transaction on this connection, at its first write; raises
    // TransactionLost while the levels of a transaction that SQLite ended by itself are open.
    void joinWorkspace();
    bool transactionLost();

    int workspaceLevel_ = 0;
    bool joined_ = false;  // this connection's transaction holds the workspace's levels
    bool lost_ = false;    // SQLite ended it by itself (a full disk, an I/O error): its work is gone
    quint64 transactionSerial_ = 0;

    WriteGuard guard_;
    std::vector<WriteTarget>* collecting_ = nullptr;  // while a statement is prepared: what it writes
    bool guarding_ = false;

    sqlite3* db_ = nullptr;
    QString path_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    LockFile lock_;
    QByteArray fileId_;  // device and inode of the open file, for the registry of open files
    enum class FileLock { None, Reader, Writer };
    FileLock fileLock_ = FileLock::None;  // a lock on the database file itself (see Connection.cpp)
    struct Attached {
        QString path;
        QString alias;
        LockFile lock;
        QByteArray fileId;
    };
    std::vector<Attached> attached_;
};

// All-or-nothing work on a connection: a transaction that writes at once (or a savepoint inside
// one already running, a workspace transaction's among them), rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool nested_ = false;
    bool done_ = false;
};

// A test's hook, run by CompactDatabase once the copy is written and before it is checked and
// named (to stop the process there as a kill would).
void setCompactFault(std::function<void()> hook);

// A test's hook, run by Execute once a SELECT ... INTO another file has copied its records and
// before they are committed (to stop the process there as a kill would, or to fail there).
void setSelectIntoFault(std::function<void()> hook);

// The lock file path of a database path: the final extension replaced by ".ldb" (appended when
// the file name has none).
QString lockFilePath(const QString& path);

}  // namespace engine::detail
