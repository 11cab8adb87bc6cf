// Compaction: a closed database written anew into another file, which is checked before the call
// returns. The source is read only; a destination that fails is removed.
#include "engine/Catalogue.h"
#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace engine {

using namespace detail;

namespace {

const QString kSource = QStringLiteral("DAO.DBEngine");

// The b-trees of a file: each table with its indexes.
struct Tree {
    QString table;
    QStringList indexes;
    qint64 records = 0;
};

std::vector<Tree> trees(Connection& c) {
    std::vector<Tree> result;
    Statement s(c, QStringLiteral("SELECT type, name, tbl_name FROM main.sqlite_schema WHERE type IN ('table', 'index') AND rootpage > 0 "
                                  "ORDER BY type DESC, name"));
    while (s.step()) {
        if (s.text(0) == QLatin1String("table")) {
            result.push_back({s.text(1), {}, 0});
            continue;
        }
        for (auto& t : result)
            if (t.table == s.text(2)) t.indexes << s.text(1);
    }
    return result;
}

// The records of a table: through its own b-tree (NOT INDEXED), through one of its indexes, or
// (how empty) through whichever b-tree SQLite finds smallest.
qint64 countRecords(Connection& c, const QString& table, const QString& how) {
    return c.scalar(QStringLiteral("SELECT count(*) FROM main.%1 %2").arg(quoteName(table), how)).toLongLong();
}

// Checks a copy against its source's record counts: every page of every table and index is read
// through its b-tree with each page's cells checked as it loads, every table holds the records of
// the source, every index one entry per record, and no page is left over.
void checkCopy(Connection& copy, const std::vector<Tree>& source, const QString& path) {
    copy.exec(QStringLiteral("PRAGMA cell_size_check=ON"));
    Catalogue(copy).verify();
    const std::vector<Tree> copied = trees(copy);
    bool ok = copied.size() == source.size() && copy.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() == 0;
    for (size_t i = 0; ok && i < copied.size(); ++i) {
        const Tree& t = copied[i];
        ok = t.table == source[i].table && t.indexes == source[i].indexes && countRecords(copy, t.table, QStringLiteral("NOT INDEXED")) == source[i].records;
        for (const QString& index : t.indexes) ok = ok && countRecords(copy, t.table, QStringLiteral("INDEXED BY ") + quoteName(index)) == source[i].records;
    }
    if (!ok) raise(Err::Damaged, {path}, kSource);
}

void removeDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

std::function<void()>& fault() {
    static std::function<void()> hook;
    return hook;
}

// Gives the finished copy its final name, unless a file took that name meanwhile.
bool moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a second name, then the first one goes.
    if (::link(a.constData(), b.constData()) != 0) return false;
    ::unlink(a.constData());
    return true;
}

}  // namespace

namespace detail {
void setCompactFault(std::function<void()> hook) { fault() = std::move(hook); }
}  // namespace detail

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
    // The copy is written under a name of its own beside the destination and takes the
    // destination's name only once complete and checked: a compaction stopped on the way (a kill,
    // a power cut) leaves no half-written file under the name asked for. The work file of an
    // earlier stopped run goes first (the destination's lock keeps other compactions away).
    const QString work = to + QStringLiteral("-compact");
    removeDatabaseFile(work);
    if (QFileInfo::exists(work)) raise(Err::CannotOpen, {destination}, kSource);
    try {
        std::vector<Tree> source = trees(*in);
        // The source's counts, read through the smallest b-tree of each table: the copy's table and
        // every one of its indexes must hold as many.
        for (auto& t : source) t.records = countRecords(*in, t.table, {});
        Statement vacuum(*in, QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, work);
        vacuum.run();
        in.reset();
        if (fault()) fault()();
        {
            auto out = Connection::open(work, {false, true, false});
            checkCopy(*out, source, destination);
        }
        const int fd = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            if (fd >= 0) ::close(fd);
            raise(Err::DiskError, {}, kSource);
        }
        ::close(fd);
        if (!moveWithoutReplacing(work, to)) raise(errno == EEXIST ? Err::DatabaseExists : Err::CannotOpen, {destination}, kSource);
    } catch (...) {
        removeDatabaseFile(work);
        throw;
    }
}

}  // namespace engine
