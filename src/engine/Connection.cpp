#include "engine/Connection.h"

#include "engine/Collation.h"
#include "engine/Errors.h"
#include "engine/jet/Functions.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteText(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString lockFilePath(const QString& path) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString lock = dot < 0 ? path + QStringLiteral(".ldb") : path.left(path.size() - (name.size() - dot)) + QStringLiteral(".ldb");
    // A database whose own extension is .ldb must not serve as its own lock file.
    if (lock == path) lock = path + QStringLiteral(".ldb");
    return lock;
}

namespace {

// The database files that connections of this process hold open, by device and inode. A file
// open here is never opened a second time by hand: closing any descriptor of a file drops the
// process's SQLite locks on it.
class OpenFiles {
public:
    static OpenFiles& instance() {
        static OpenFiles files;
        return files;
    }
    void add(const QByteArray& id) {
        std::lock_guard g(m_);
        ++count_[id];
    }
    void remove(const QByteArray& id) {
        std::lock_guard g(m_);
        if (--count_[id] <= 0) count_.remove(id);
    }
    bool contains(const QByteArray& id) {
        std::lock_guard g(m_);
        return count_.contains(id);
    }

private:
    std::mutex m_;
    QHash<QByteArray, int> count_;
};

QByteArray fileId(const struct stat& st) {
    QByteArray id;
    id.append(reinterpret_cast<const char*>(&st.st_dev), sizeof st.st_dev);
    id.append(reinterpret_cast<const char*>(&st.st_ino), sizeof st.st_ino);
    return id;
}

quint32 bigEndian(const unsigned char* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Checks that a path names a SQLite file that can be opened, reading its header by hand (no
// SQLite call, which could turn an empty file into a database). Returns its device and inode.
QByteArray checkDatabaseFile(const QString& path) {
    if (path.isEmpty()) raise(Err::InvalidPath, {path});
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir()) raise(Err::FileNotFound, {path});
        if (errno == EACCES) raise(Err::CannotOpen, {path});
        raise(Err::InvalidPath, {path});
    }
    if (S_ISDIR(st.st_mode)) raise(Err::InvalidPath, {path});
    if (!S_ISREG(st.st_mode)) raise(Err::NotADatabase, {path});
    const QByteArray id = fileId(st);
    if (OpenFiles::instance().contains(id)) return id;  // already checked by the connection that holds it

    unsigned char h[100] = {};
    ssize_t got = 0;
    {
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) raise(Err::CannotOpen, {path});
        while (got < ssize_t(sizeof h)) {
            const ssize_t n = ::read(fd, h + got, sizeof h - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        ::close(fd);
    }
    if (st.st_size == 0) raise(Err::EmptyFile, {path});
    if (got >= 19 && std::memcmp(h + 4, "Standard Jet DB", 15) == 0) raise(Err::JetFormat, {path});
    if (got >= 19 && std::memcmp(h + 4, "Standard ACE DB", 15) == 0) raise(Err::AccessFormat, {path});
    if (got < 16 || std::memcmp(h, "SQLite format 3", 16) != 0) raise(Err::NotADatabase, {path});
    if (got < 100) raise(Err::Damaged, {path});
    quint32 pageSize = bigEndian(h + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) raise(Err::Damaged, {path});
    if (h[18] == 2 || h[19] == 2) raise(Err::NotOurFormat, {path});  // write-ahead log: never one of ours
    if (h[18] != 1 || h[19] != 1 || h[21] != 64 || h[22] != 32 || h[23] != 32) raise(Err::Damaged, {path});
    // A journal left by a program that stopped in the middle of a write: SQLite puts the file
    // back as it was when it opens it, so its size says nothing yet.
    if (QFileInfo(path + QStringLiteral("-journal")).size() > 0) return id;
    if (quint64(st.st_size) % pageSize != 0) raise(Err::Damaged, {path});
    const quint32 pages = bigEndian(h + 28, 4);
    if (pages != 0 && std::memcmp(h + 24, h + 92, 4) == 0 && quint64(pages) * pageSize > quint64(st.st_size))
        raise(Err::Damaged, {path});
    return id;
}

// Takes the lock of a connection, raising the engine's error on a conflict.
void takeLock(LockFile& lock, const QString& path, bool exclusive, bool readOnly) {
    switch (lock.acquire(lockFilePath(path), exclusive)) {
        case LockFile::Result::Acquired: return;
        case LockFile::Result::Conflict: raise(exclusive ? Err::InUseShared : Err::InUseExclusive, {path});
        case LockFile::Result::NoFolder: raise(Err::InvalidPath, {path});
        case LockFile::Result::NotWritable:
            // A folder that cannot receive the lock file: only a read-only open goes on, unlocked.
            if (readOnly && !exclusive) return;
            raise(Err::CannotOpen, {path});
    }
}

}  // namespace

// --- Statement -----------------------------------------------------------------------------------

Statement::Statement(Connection& connection, const QString& sql) : connection_(&connection) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        connection.fail(rc);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : connection_(other.connection_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return bindNull(index);
    switch (value.typeId()) {
        case QMetaType::Bool: return bind(index, qint64(value.toBool() ? -1 : 0));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return bind(index, value.toLongLong());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float: sqlite3_bind_double(stmt_, index, value.toDouble()); return *this;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            return *this;
        }
        default: return bind(index, value.toString());
    }
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    connection_->fail(rc);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT: return QVariant(text(column));
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            return QVariant(QByteArray(p, sqlite3_column_bytes(stmt_, column)));
        }
        default: return {};
    }
}

// --- Connection ----------------------------------------------------------------------------------

std::unique_ptr<Connection> Connection::open(const QString& path, const Options& options) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::unique_ptr<Connection> c(new Connection());
    c->path_ = path.isEmpty() ? path : absolute;
    c->exclusive_ = options.exclusive;
    c->readOnly_ = options.readOnly;
    checkDatabaseFile(c->path_);
    if (options.lock) takeLock(c->lock_, c->path_, options.exclusive, options.readOnly);
    // Checked again under the lock: the file may have been replaced meanwhile.
    c->fileId_ = checkDatabaseFile(c->path_);

    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(c->path_).constData(), &c->db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = rc;
        sqlite3_close_v2(c->db_);
        c->db_ = nullptr;
        if ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_PERM) raise(Err::CannotOpen, {c->path_});
        raise(Err::Damaged, {c->path_});
    }
    OpenFiles::instance().add(c->fileId_);
    // A file we may not write to opens read-only in SQLite without a word: refuse it for writing.
    if (!options.readOnly && sqlite3_db_readonly(c->db_, "main") == 1) raise(Err::CannotOpen, {c->path_});
    c->configure();
    return c;
}

std::unique_ptr<Connection> Connection::create(const QString& path) {
    if (path.isEmpty()) raise(Err::InvalidPath, {path});
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QFileInfo folder(QFileInfo(absolute).absolutePath());
    if (!folder.isDir()) raise(Err::InvalidPath, {path});
    if (QFileInfo::exists(absolute) || QFileInfo(absolute).isSymLink()) raise(Err::DatabaseExists, {path});

    std::unique_ptr<Connection> c(new Connection());
    c->path_ = absolute;
    c->exclusive_ = true;
    takeLock(c->lock_, absolute, true, false);
    const QByteArray native = QFile::encodeName(absolute);
    // Claims the name: a file that appeared meanwhile is never overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) raise(Err::DatabaseExists, {path});
        raise(Err::CannotOpen, {path});
    }
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    c->fileId_ = fileId(st);
    const int rc = sqlite3_open_v2(native.constData(), &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(c->db_);
        c->db_ = nullptr;
        ::unlink(native.constData());
        raise(Err::CannotOpen, {path});
    }
    OpenFiles::instance().add(c->fileId_);
    c->configure();
    return c;
}

void Connection::configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // The general sort order of texts; the SQL functions of the query translator are registered
    // here as well, so that every connection reads and writes with the same rules.
    registerCollation(db_);
    jet::configureConnection(db_);
    // Triggers and defaults of a file call only built-in functions.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A closed database is one self-contained file (no write-ahead log beside it).
    if (!readOnly_) exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

Connection::~Connection() {
    if (db_) {
        sqlite3_close_v2(db_);
        OpenFiles::instance().remove(fileId_);
        for (const auto& a : attached_) OpenFiles::instance().remove(a.fileId);
    }
    // The locks drop after the files are closed (member destruction order).
}

void Connection::exec(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) fail(rc);
}

QVariant Connection::scalar(const QString& sql) {
    Statement s(*this, sql);
    return s.step() ? s.value(0) : QVariant();
}

EngineError Connection::error(int rc) const {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    if (auto e = errorFromMessage(message)) return *e;
    switch (extended) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: return makeError(Err::Duplicate);
        case SQLITE_CONSTRAINT_NOTNULL: {
            const QString column = message.section(QLatin1Char('.'), -1);
            return makeError(Err::FieldRequired, {column});
        }
        default: break;
    }
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return makeError(Err::Damaged, {path_});
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return makeError(Err::Locked);
        case SQLITE_READONLY: return makeError(Err::ReadOnly);
        case SQLITE_FULL: return makeError(Err::DiskFull);
        case SQLITE_IOERR: return makeError(Err::DiskError);
        case SQLITE_NOMEM: return makeError(Err::OutOfMemory);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM: return makeError(Err::CannotOpen, {path_});
        case SQLITE_CONSTRAINT: return makeError(Err::Duplicate);
        default: return makeError(Err::Generic, {message});
    }
}

void Connection::fail(int rc) const { throw error(rc); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

qint64 Connection::changes() const { return sqlite3_changes64(db_); }

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

qint64 Connection::dataVersion() {
    Statement s(*this, QStringLiteral("PRAGMA data_version"));
    return s.step() ? s.integer(0) : 0;
}

void Connection::shareLock() {
    lock_.downgrade();
    exclusive_ = false;
}

void Connection::closeAndRemove() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        OpenFiles::instance().remove(fileId_);
    }
    QFile::remove(path_);
    QFile::remove(path_ + QStringLiteral("-journal"));
    lock_.release();
}

QString Connection::attach(const QString& path, bool* added) {
    if (added) *added = false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& a : attached_) {
        if (a.path != absolute) continue;
        struct stat st {};
        if (::stat(QFile::encodeName(absolute).constData(), &st) == 0 && fileId(st) == a.fileId) return a.alias;
        // Another file took the path (a transfer database made anew): the old one goes.
        const QString old = a.alias;
        detach(old);
        break;
    }
    Attached a;
    a.path = absolute;
    for (int n = 1;; ++n) {
        a.alias = QStringLiteral("lnk%1").arg(n);
        if (std::none_of(attached_.begin(), attached_.end(), [&](const Attached& x) { return x.alias == a.alias; })) break;
    }
    checkDatabaseFile(absolute);
    takeLock(a.lock, absolute, false, true);
    a.fileId = checkDatabaseFile(absolute);
    Statement s(*this, QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteName(a.alias));
    s.bind(1, absolute);
    s.run();
    OpenFiles::instance().add(a.fileId);
    attached_.push_back(std::move(a));
    if (added) *added = true;
    return attached_.back().alias;
}

void Connection::detachFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& a : attached_)
        if (a.path == absolute) {
            const QString alias = a.alias;
            return detach(alias);
        }
}

void Connection::detach(const QString& alias) {
    const auto it = std::find_if(attached_.begin(), attached_.end(), [&](const Attached& x) { return x.alias == alias; });
    if (it == attached_.end()) return;
    exec(QStringLiteral("DETACH DATABASE ") + quoteName(alias));
    OpenFiles::instance().remove(it->fileId);
    attached_.erase(it);  // the lock goes with it
}

// --- Transaction ---------------------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    nested_ = connection.inTransaction();
    connection.exec(nested_ ? QStringLiteral("SAVEPOINT orv_work") : QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (done_) return;
    // Rolls back; a failure here leaves nothing more to undo.
    const char* sql = nested_ ? "ROLLBACK TO orv_work; RELEASE orv_work" : "ROLLBACK";
    sqlite3_exec(connection_.handle(), sql, nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    connection_.exec(nested_ ? QStringLiteral("RELEASE orv_work") : QStringLiteral("COMMIT"));
    done_ = true;
}

}  // namespace engine::detail
