#include "engine/Connection.h"

#include "engine/Catalogue.h"
#include "engine/Collation.h"
#include "engine/Errors.h"
#include "engine/jet/Functions.h"

#include <sqlite3.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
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

// Locks on the database file itself, for a read-only open that cannot take one in the lock file
// (a folder where the lock file cannot be made): a read lock on one byte that SQLite never locks,
// which an exclusive open tests, and a write lock there for the time of an exclusive open, which
// such a reader tests. One descriptor per file and process, kept while a connection of this
// process holds the file: closing a descriptor of a file drops this process's SQLite locks on it.
class FileLocks {
public:
    static FileLocks& instance() {
        static FileLocks locks;
        return locks;
    }
    // `write`: the write lock of an exclusive open, else a reader's read lock. False on a conflict
    // with another process.
    bool take(const QByteArray& id, const QString& path, bool write) {
        std::lock_guard g(m_);
        Entry& e = entries_[id];
        if (e.fd < 0) {
            const QByteArray native = QFile::encodeName(path);
            e.fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            if (e.fd < 0) e.fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            if (e.fd < 0) return true;  // nothing to lock with: as before
        }
        int& count = write ? e.writers : e.readers;
        if (count > 0) {
            ++count;
            return true;
        }
        struct flock fl = byteLock(write ? F_WRLCK : F_RDLCK);
        if (::fcntl(e.fd, F_OFD_SETLK, &fl) != 0) {
            if (errno != EBADF) return false;
            // A file this process may only read: tested, not locked.
            fl = byteLock(F_WRLCK);
            if (::fcntl(e.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) return false;
        }
        ++count;
        return true;
    }
    void drop(const QByteArray& id, bool write) {
        std::lock_guard g(m_);
        const auto it = entries_.find(id);
        if (it == entries_.end() || it->fd < 0) return;
        int& count = write ? it->writers : it->readers;
        if (count > 0 && --count == 0) {
            struct flock fl = byteLock(F_UNLCK);
            ::fcntl(it->fd, F_OFD_SETLK, &fl);
        }
    }
    // Once no connection of this process holds the file.
    void closeFile(const QByteArray& id) {
        std::lock_guard g(m_);
        const auto it = entries_.find(id);
        if (it == entries_.end()) return;
        if (it->fd >= 0) ::close(it->fd);
        entries_.erase(it);
    }

private:
    struct Entry {
        int fd = -1;
        int readers = 0;
        int writers = 0;
    };
    static struct flock byteLock(short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x3FFFFE00;  // below SQLite's lock bytes, which start at 0x40000000
        fl.l_len = 1;
        return fl;
    }
    std::mutex m_;
    QHash<QByteArray, Entry> entries_;
};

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
        {
            std::lock_guard g(m_);
            if (--count_[id] > 0) return;
            count_.remove(id);
        }
        FileLocks::instance().closeFile(id);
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
    // The schema format (1 to 4) and the text encoding (none yet, or UTF-8, UTF-16le or be).
    const quint32 schemaFormat = bigEndian(h + 44, 4), encoding = bigEndian(h + 56, 4);
    if (bigEndian(h + 28, 4) != 0 && (schemaFormat < 1 || schemaFormat > 4 || encoding > 3)) raise(Err::Damaged, {path});
    // A journal left by a program that stopped in the middle of a write: SQLite puts the file
    // back as it was when it opens it, so its size says nothing yet.
    if (QFileInfo(path + QStringLiteral("-journal")).size() > 0) return id;
    if (quint64(st.st_size) % pageSize != 0) raise(Err::Damaged, {path});
    const quint32 pages = bigEndian(h + 28, 4);
    if (pages != 0 && std::memcmp(h + 24, h + 92, 4) == 0 && quint64(pages) * pageSize > quint64(st.st_size))
        raise(Err::Damaged, {path});
    return id;
}

// A journal left beside a database by a program that stopped in the middle of a write ("hot":
// no program holds the file's write lock any more), which SQLite plays back into the file when it
// opens it. It may be another file's journal (a copy of a database put back over one that
// crashed): the file and the journal are kept aside first, and put back when the result is not a
// sound database of ours, so that a failed open leaves the file as it was.
class JournalGuard {
public:
    JournalGuard(const QString& path, bool readOnly) : path_(path), journal_(path + QStringLiteral("-journal")) {
        if (readOnly || QFileInfo(journal_).size() <= 0 || writeLockHeld()) return;
        if (foreignJournal()) raise(Err::ForeignJournal, {path_});
        savedFile_ = path + QStringLiteral("-avant~");
        savedJournal_ = journal_ + QStringLiteral("-avant~");
        QFile::remove(savedFile_);
        QFile::remove(savedJournal_);
        if (!QFile::copy(path_, savedFile_) || !QFile::copy(journal_, savedJournal_)) {
            discard();  // no room for the copies: SQLite does as it always does
            return;
        }
        armed_ = true;
    }
    ~JournalGuard() { discard(); }
    bool armed() const { return armed_; }
    // True when SQLite played the journal back (it removes it once done).
    bool played() const { return armed_ && !QFileInfo::exists(journal_); }
    // Puts the file and the journal back as they were; the file keeps its inode (the lock file,
    // other programs' handles).
    void restore() {
        if (!armed_) return;
        QFile in(savedFile_), out(path_);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            while (!in.atEnd()) out.write(in.read(1 << 20));
            out.flush();
            ::fsync(out.handle());
        }
        out.close();
        QFile::remove(journal_);
        QFile::rename(savedJournal_, journal_);
    }

private:
    // Whether a program holds SQLite's write lock on the file (its journal is then no leftover).
    // Only asked when no connection of this process holds the file: closing the descriptor
    // opened here would drop this process's own SQLite locks on it.
    bool writeLockHeld() const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000001;  // SQLite's reserved byte, just after its pending byte
        fl.l_len = 1;
        const bool held = ::fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
        ::close(fd);
        return held;
    }
    // A journal keeps the first page of the file as it was before the write it undoes, with the
    // file's change counter, which that write moves on by one: a file whose counter is neither
    // that one nor the next is not the file the journal was written for (a copy put back over it).
    bool foreignJournal() const {
        QFile j(journal_), f(path_);
        if (!j.open(QIODevice::ReadOnly) || !f.open(QIODevice::ReadOnly)) return false;
        const QByteArray header = j.read(28), first = f.read(100);
        static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        if (header.size() < 28 || first.size() < 100 || std::memcmp(header.constData(), magic, 8) != 0) return false;
        const auto* h = reinterpret_cast<const unsigned char*>(header.constData());
        const quint32 sector = bigEndian(h + 20, 4), pageSize = bigEndian(h + 24, 4);
        if (sector < 512 || sector > 65536 || pageSize < 512 || pageSize > 65536) return false;
        qint64 at = sector;
        while (j.seek(at)) {
            const QByteArray number = j.read(4);
            if (number.size() < 4) break;
            const quint32 page = bigEndian(reinterpret_cast<const unsigned char*>(number.constData()), 4);
            if (page == 1) {
                const QByteArray original = j.read(100);
                if (original.size() < 100) return false;
                const quint32 before = bigEndian(reinterpret_cast<const unsigned char*>(original.constData()) + 24, 4);
                const quint32 now = bigEndian(reinterpret_cast<const unsigned char*>(first.constData()) + 24, 4);
                return now != before && now != before + 1;
            }
            if (page == 0) break;
            at += 4 + qint64(pageSize) + 4;
        }
        return false;
    }
    void discard() {
        if (!savedFile_.isEmpty()) QFile::remove(savedFile_);
        if (!savedJournal_.isEmpty()) QFile::remove(savedJournal_);
        armed_ = false;
    }

    QString path_, journal_, savedFile_, savedJournal_;
    bool armed_ = false;
};

// Takes the lock of a connection, raising the engine's error on a conflict.
void takeLock(LockFile& lock, const QString& path, bool exclusive, bool readOnly) {
    switch (lock.acquire(lockFilePath(path), exclusive, path)) {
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
    const int rc = connection.prepareGuarded(utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    // A statement refused while it is prepared could not read the file's schema.
    if (rc != SQLITE_OK) connection.fail(rc, true);
}

Statement::Statement(Connection& connection, sqlite3_stmt* stmt) : connection_(&connection), stmt_(stmt) {}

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
    // A statement that only reads (BEGIN and COMMIT say so too, though they take the write lock).
    bool reading = sqlite3_stmt_readonly(stmt_) != 0;
    if (reading) {
        const char* sql = sqlite3_sql(stmt_);
        for (const char* word : {"BEGIN", "COMMIT", "END", "RELEASE", "SAVEPOINT", "ROLLBACK"})
            if (sql && sqlite3_strnicmp(sql, word, int(strlen(word))) == 0) reading = false;
    }
    connection_->fail(rc, reading);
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
    const bool heldHere = OpenFiles::instance().contains(checkDatabaseFile(c->path_));
    c->fileId_ = checkDatabaseFile(c->path_);
    if (options.lock && !heldHere) {
        // A reader that could not lock the lock file locks the file itself; an exclusive open
        // keeps such readers out, and waits for none.
        if (options.exclusive) {
            if (!FileLocks::instance().take(c->fileId_, c->path_, true)) {
                FileLocks::instance().closeFile(c->fileId_);
                raise(Err::InUseShared, {c->path_});
            }
            c->fileLock_ = FileLock::Writer;
        } else if (!c->lock_.held()) {
            if (!FileLocks::instance().take(c->fileId_, c->path_, false)) {
                FileLocks::instance().closeFile(c->fileId_);
                raise(Err::InUseExclusive, {c->path_});
            }
            c->fileLock_ = FileLock::Reader;
        }
    }
    std::optional<JournalGuard> journal;
    if (!heldHere) journal.emplace(c->path_, options.readOnly);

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
    if (journal && journal->armed()) {
        // The first read plays a leftover journal back: the result must be a sound database of
        // ours, or the file goes back as it was.
        bool sound = true;
        try {
            sound = c->scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() == QLatin1String("ok");
            if (sound && journal->played()) Catalogue(*c).verify();
        } catch (const EngineError&) {
            sound = false;
        }
        if (!sound && journal->played()) {
            sqlite3_close_v2(c->db_);
            c->db_ = nullptr;
            OpenFiles::instance().remove(c->fileId_);
            journal->restore();
            raise(Err::ForeignJournal, {c->path_});
        }
    }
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

int Connection::authorize(void* self, int action, const char* a, const char*, const char* schema, const char* trigger) {
    auto* c = static_cast<Connection*>(self);
    // Writes of the statement itself into tables of ours; not those of triggers, nor temporary
    // tables, nor SQLite's own.
    if (!c->collecting_ || trigger || !a || !schema || (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)) return SQLITE_OK;
    if (std::strcmp(schema, "temp") == 0 || sqlite3_strnicmp(a, "sqlite_", 7) == 0) return SQLITE_OK;
    const QString s = QString::fromUtf8(schema), t = QString::fromUtf8(a);
    const bool deletes = action == SQLITE_DELETE, inserts = action == SQLITE_INSERT, updates = action == SQLITE_UPDATE;
    for (auto& w : *c->collecting_)
        if (w.schema == s && w.table == t) {
            w.deletes = w.deletes || deletes;
            w.inserts = w.inserts || inserts;
            w.updates = w.updates || updates;
            return SQLITE_OK;
        }
    c->collecting_->push_back({s, t, deletes, inserts, updates});
    return SQLITE_OK;
}

namespace {

// Waits for another user's lock for up to five seconds. The waits stay short all along (1 to 4 ms,
// in a varying order), so that a user who has waited long tries as often as one who just came:
// with growing waits, the late comers would take the lock ahead of the first. SQLite numbers the
// attempts from a statement's first wait on, through every later wait of the same statement: only
// the time spent sleeping here counts, so that the work a statement does between an early wait
// and a later one (its commit, say) does not use up the five seconds.
int waitForLock(void*, int attempt) {
    constexpr auto kLimit = std::chrono::milliseconds(5000);
    static thread_local std::chrono::steady_clock::duration waited;
    if (attempt == 0) waited = {};
    if (waited >= kLimit) return 0;
    const auto before = std::chrono::steady_clock::now();
    ::usleep(1000u * (1u + (static_cast<unsigned>(attempt) * 7u + static_cast<unsigned>(::getpid())) % 4u));
    waited += std::chrono::steady_clock::now() - before;
    return 1;
}

}  // namespace

void Connection::configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_set_authorizer(db_, &Connection::authorize, this);
    sqlite3_busy_handler(db_, &waitForLock, nullptr);
    // The general sort order of texts; the SQL functions of the query translator are registered
    // here as well, so that every connection reads and writes with the same rules.
    registerCollation(db_);
    jet::configureConnection(db_);
    // orv_raise(text): fails the statement with that text, as RAISE does in a trigger (the checks
    // a record set's UPDATE makes of the fields it writes).
    sqlite3_create_function_v2(
        db_, "orv_raise", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** args) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
            sqlite3_result_error(context, text ? text : "", -1);
        },
        nullptr, nullptr, nullptr);
    // Triggers and defaults of a file call only built-in functions.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A closed database is one self-contained file (no write-ahead log beside it).
    if (!readOnly_) exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

Connection::~Connection() {
    if (fileLock_ != FileLock::None) FileLocks::instance().drop(fileId_, fileLock_ == FileLock::Writer);
    if (db_) {
        sqlite3_close_v2(db_);
        OpenFiles::instance().remove(fileId_);
        for (const auto& a : attached_) OpenFiles::instance().remove(a.fileId);
    } else if (fileLock_ != FileLock::None && !OpenFiles::instance().contains(fileId_)) {
        FileLocks::instance().closeFile(fileId_);  // an open that failed
    }
    // The locks drop after the files are closed (member destruction order).
}

int Connection::prepareGuarded(const char* sql, int size, sqlite3_stmt** stmt, const char** tail) {
    std::vector<WriteTarget> targets;
    const bool guarded = guard_ && !guarding_;
    if (guarded) collecting_ = &targets;
    int rc = sqlite3_prepare_v2(db_, sql, size, stmt, tail);
    collecting_ = nullptr;
    if (rc != SQLITE_OK || targets.empty()) {
        if (rc != SQLITE_OK) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        return rc;
    }
    bool changed = false;
    guarding_ = true;
    try {
        changed = guard_(targets);
    } catch (...) {
        guarding_ = false;
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        throw;
    }
    guarding_ = false;
    if (!changed) return rc;
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, sql, size, stmt, tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    return rc;
}

Statement Connection::prepareChecked(const QString& sql) {
    const bool guarding = guarding_;
    guarding_ = true;
    try {
        Statement s(*this, sql);
        guarding_ = guarding;
        return s;
    } catch (...) {
        guarding_ = guarding;
        throw;
    }
}

void Connection::exec(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    const char* at = utf8.constData();
    const char* end = at + utf8.size();
    while (at < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = prepareGuarded(at, int(end - at), &stmt, &tail);
        if (rc != SQLITE_OK) fail(rc, true);
        at = tail ? tail : end;
        if (!stmt) continue;  // blanks or a comment
        Statement(*this, stmt).run();
    }
}

QVariant Connection::scalar(const QString& sql) {
    Statement s(*this, sql);
    return s.step() ? s.value(0) : QVariant();
}

EngineError Connection::error(int rc, bool reading) const {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    // The engine's own errors come back from its checks (a constraint) and its SQL functions.
    if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_ERROR)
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
        case SQLITE_LOCKED: return makeError(reading ? Err::LockedRead : Err::Locked);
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

void Connection::fail(int rc, bool reading) const { throw error(rc, reading); }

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
    // SQLite attaches no file inside a transaction (a workspace transaction this connection joined).
    if (inTransaction()) raise(Err::RefusedInTransaction);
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

std::vector<std::pair<QString, QString>> Connection::attachments() const {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& a : attached_) out.emplace_back(a.alias, a.path);
    return out;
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

namespace {

QString workspaceSavepoint(int level) { return QStringLiteral("orv_ws") + QString::number(level); }

}  // namespace

void Connection::joinWorkspace() {
    if (workspaceLevel_ == 0 || inTransaction()) return;
    // What the lost transaction held is gone: nothing more joins the levels that held it.
    if (transactionLost()) raise(Err::TransactionLost);
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    ++transactionSerial_;
    joined_ = true;
    try {
        for (int level = 2; level <= workspaceLevel_; ++level) exec(QStringLiteral("SAVEPOINT ") + workspaceSavepoint(level));
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ++rollbacks_;
        joined_ = false;
        ++transactionSerial_;
        throw;
    }
}

bool Connection::transactionLost() {
    // SQLite ends a transaction by itself after some failures (a full disk, an I/O error).
    if (joined_ && !inTransaction()) {
        joined_ = false;
        lost_ = true;
        ++rollbacks_;
        ++transactionSerial_;
    }
    return lost_;
}

void Connection::beginWorkspaceLevel() {
    if (joined_ && !transactionLost()) exec(QStringLiteral("SAVEPOINT ") + workspaceSavepoint(workspaceLevel_ + 1));
    ++workspaceLevel_;
}

void Connection::commitWorkspaceLevel() {
    if (workspaceLevel_ == 0) return;
    if (transactionLost()) {
        if (--workspaceLevel_ == 0) lost_ = false;
        raise(Err::TransactionLost);
    }
    if (joined_) {
        exec(workspaceLevel_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + workspaceSavepoint(workspaceLevel_));
        if (workspaceLevel_ == 1) {
            joined_ = false;
            ++transactionSerial_;
        }
    }
    --workspaceLevel_;
}

bool Connection::rollbackWorkspaceLevel() {
    if (workspaceLevel_ == 0) return false;
    const bool lost = transactionLost();
    const bool undone = joined_ || lost;
    if (joined_) ++rollbacks_;
    if (joined_ && workspaceLevel_ == 1) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        joined_ = false;
        ++transactionSerial_;
    } else if (joined_) {
        const QByteArray name = workspaceSavepoint(workspaceLevel_).toUtf8();
        sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr, nullptr);
    }
    if (--workspaceLevel_ == 0) lost_ = false;
    return undone;
}

void Connection::abandonWorkspace() {
    if (joined_ && inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    ++rollbacks_;
    ++transactionSerial_;
    joined_ = false;
    lost_ = false;
    workspaceLevel_ = 0;
}

void Connection::beginStatementWrite() {
    joinWorkspace();
    if (!inTransaction() && beforeWrite) beforeWrite();
}

// --- Transaction ---------------------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection.joinWorkspace();
    nested_ = connection.inTransaction();
    if (!nested_ && connection.beforeWrite) connection.beforeWrite();
    connection.exec(nested_ ? QStringLiteral("SAVEPOINT orv_work") : QStringLiteral("BEGIN IMMEDIATE"));
    if (!nested_) ++connection.transactionSerial_;
}

Transaction::~Transaction() {
    if (done_) return;
    if (!nested_) ++connection_.transactionSerial_;
    ++connection_.rollbacks_;
    // Rolls back; a failure here leaves nothing more to undo.
    const char* sql = nested_ ? "ROLLBACK TO orv_work; RELEASE orv_work" : "ROLLBACK";
    sqlite3_exec(connection_.handle(), sql, nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    connection_.exec(nested_ ? QStringLiteral("RELEASE orv_work") : QStringLiteral("COMMIT"));
    done_ = true;
    if (!nested_) ++connection_.transactionSerial_;
}

}  // namespace engine::detail
