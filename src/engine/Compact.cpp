// Compaction: a closed database written anew into another file, which is checked before the call
// returns. The source is read only; a destination that fails is removed.
#include "engine/Catalogue.h"
#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

using namespace detail;

namespace {

const QString kSource = QStringLiteral("DAO.DBEngine");

// Reads big files through the memory map and a large page cache.
void readFast(Connection& c) {
    c.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
    c.exec(QStringLiteral("PRAGMA cache_size=-65536"));
}

void removeDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

void DBEngine::CompactDatabase(const QString& source, const QString& destination, const QString&, int) {
    const QString from = QFileInfo(source).absoluteFilePath();
    const QString to = QFileInfo(destination).absoluteFilePath();
    if (destination.isEmpty() || !QFileInfo(QFileInfo(to).absolutePath()).isDir()) raise(Err::InvalidPath, {destination}, kSource);

    // The source must be closed: taking it exclusively refuses while anyone holds it, and keeps
    // everyone away until the copy is done.
    auto in = Connection::open(source, {true, true});
    Catalogue(*in).verify();
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink() || from == to) raise(Err::DatabaseExists, {destination}, kSource);

    LockFile outLock;
    if (outLock.acquire(lockFilePath(to), true) != LockFile::Result::Acquired) raise(Err::CannotOpen, {destination}, kSource);
    // Claims the name with an empty file (which the copy may fill): a file that appeared
    // meanwhile is neither overwritten nor removed.
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) raise(errno == EEXIST ? Err::DatabaseExists : Err::CannotOpen, {destination}, kSource);
    ::close(fd);
    try {
        readFast(*in);
        Statement vacuum(*in, QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, to);
        vacuum.run();
        in.reset();

        auto out = Connection::open(to, {false, true, false});
        readFast(*out);
        Catalogue(*out).verify();
        Statement check(*out, QStringLiteral("PRAGMA quick_check"));
        if (!check.step() || check.text(0) != QLatin1String("ok")) raise(Err::Damaged, {destination}, kSource);
    } catch (...) {
        removeDatabaseFile(to);
        throw;
    }
}

}  // namespace engine
