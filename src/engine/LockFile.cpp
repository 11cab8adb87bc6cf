#include "engine/LockFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine::detail {

namespace {

struct flock wholeFile(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, whatever its size
    fl.l_pid = 0;  // required for open-file-description locks
    return fl;
}

bool tryLock(int fd, short type) {
    struct flock fl = wholeFile(type);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// One byte of the file: the connection's own lock on byte 0, a table's use further on. A lock of
// the whole file (what earlier versions took, and what the removal of the file tests) conflicts
// with each of them.
constexpr off_t kTableBytes = off_t(1) << 20;
bool tryLockByte(int fd, off_t at, short type) {
    struct flock fl = wholeFile(type);
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when the path still names the file open on fd (a closing connection may have removed it
// between our open and our lock).
bool sameFile(int fd, const QByteArray& path) {
    struct stat a {}, b {};
    if (::fstat(fd, &a) != 0 || ::stat(path.constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the lock file for writing, or for reading when it may not be written; errno tells why
// it failed (the reason of the first attempt).
int openLockFile(const QByteArray& path, bool create) {
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int denied = errno;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) errno = denied;
    }
    return fd;
}

// Removes the file when this description can take the write lock: no one else holds it.
void removeIfLast(int fd, const QByteArray& path) {
    if (tryLock(fd, F_WRLCK) && sameFile(fd, path)) ::unlink(path.constData());
}

}  // namespace

LockFile::~LockFile() { release(); }

LockFile::LockFile(LockFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

LockFile::Result LockFile::acquire(const QString& lockPath, bool exclusive, const QString& databasePath) {
    release();
    const QByteArray path = QFile::encodeName(lockPath);
    // A conflict may be a closing connection holding the write lock for the instant it takes to
    // remove the file: try a few times before calling it a conflict.
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 && !databasePath.isEmpty()) {
            // A lock file made here takes the read and write rights of its database, whatever the
            // umask: everyone who may open the database may lock it, and take over a lock file
            // that a crashed program of another user left behind.
            struct stat db {};
            if (::stat(QFile::encodeName(databasePath).constData(), &db) == 0) ::fchmod(fd, (db.st_mode & 0666) | 0600);
        }
        if (fd < 0) fd = openLockFile(path, true);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) return Result::NoFolder;
            return Result::NotWritable;
        }
        if (exclusive && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            // Another user's lock file, which this user may not write: left by a program that
            // stopped (nobody holds it), it is taken over, made anew.
            ::close(fd);
            if (!inUse(lockPath) && ::unlink(path.constData()) == 0) continue;
            return Result::NotWritable;
        }
        if (!tryLockByte(fd, 0, exclusive ? F_WRLCK : F_RDLCK)) {
            const int e = errno;
            ::close(fd);
            if (e == EBADF) return Result::NotWritable;  // a write lock on a file we may only read
            if (e != EAGAIN && e != EACCES) return Result::NotWritable;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (!sameFile(fd, path)) {  // removed by a closing connection meanwhile: start again
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = lockPath;
        return Result::Acquired;
    }
    return Result::Conflict;
}

void LockFile::downgrade() {
    if (fd_ >= 0) tryLockByte(fd_, 0, F_RDLCK);
}

bool LockFile::lockTable(qint64 tableId, bool write) {
    if (fd_ < 0 || tableId < 0) return fd_ < 0;
    return tryLockByte(fd_, kTableBytes + off_t(tableId), write ? F_WRLCK : F_RDLCK);
}

void LockFile::unlockTable(qint64 tableId) {
    if (fd_ >= 0 && tableId >= 0) tryLockByte(fd_, kTableBytes + off_t(tableId), F_UNLCK);
}

void LockFile::release() {
    if (fd_ < 0) return;
    removeIfLast(fd_, QFile::encodeName(path_));
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool LockFile::inUse(const QString& lockPath) {
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl = wholeFile(F_WRLCK);
    const bool busy = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return busy;
}

bool LockFile::removeStale(const QString& lockPath) {
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = openLockFile(path, false);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        // Cannot open it to test it: it may still be removable, when nobody holds it.
        if (inUse(lockPath)) return false;
        return ::unlink(path.constData()) == 0 || errno == EPERM || errno == EACCES;
    }
    // A lock file nobody holds blocks nothing: one that may not be removed (another user's, in a
    // folder where only owners remove their files) is left in place.
    bool removed = false;
    if (tryLock(fd, F_WRLCK)) {
        if (sameFile(fd, path)) ::unlink(path.constData());
        removed = true;
    } else if (errno == EBADF) {  // opened for reading only: test it without locking it
        ::close(fd);
        if (inUse(lockPath)) return false;
        ::unlink(path.constData());
        return true;
    }
    ::close(fd);
    return removed;
}

}  // namespace engine::detail
