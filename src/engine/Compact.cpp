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
        std::vector<Tree> source = trees(*in);
        // The source's counts, read through the smallest b-tree of each table: the copy's table and
        // every one of its indexes must hold as many.
        for (auto& t : source) t.records = countRecords(*in, t.table, {});
        Statement vacuum(*in, QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, to);
        vacuum.run();
        in.reset();
        auto out = Connection::open(to, {false, true, false});
        checkCopy(*out, source, destination);
    } catch (...) {
        removeDatabaseFile(to);
        throw;
    }
}

}  // namespace engine
