#pragma once
// The lock file beside a database: it exists while the database is open and carries one
// open-file-description lock per connection on its first byte, a read lock for a shared open and a
// write lock for an exclusive one, and the locks of the tables the connection uses further on. Such locks conflict between any two connections, also of one process, and vanish
// with the process that holds them, so a lock file left by a crashed program blocks nothing. The
// last connection to close removes the file.

#include <QString>

namespace engine::detail {

class LockFile {
public:
    enum class Result {
        Acquired,
        Conflict,     // another connection holds a lock that conflicts with the one asked for
        NotWritable,  // the lock file cannot be created or opened (read-only folder or file)
        NoFolder,     // the folder does not exist
    };

    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;

    // Takes the lock of a connection (exclusive: a write lock, else a read lock). A lock file made
    // here takes the read and write rights of the database file.
    Result acquire(const QString& lockPath, bool exclusive, const QString& databasePath = {});
    // Turns a write lock into a read lock, atomically.
    void downgrade();
    // A table's lock: a read lock while the connection uses the table (an open record set), a
    // write lock for the time of a change of its structure, refused while another connection
    // holds either. True without a lock file (nobody else can then be told anything).
    bool lockTable(qint64 tableId, bool write);
    void unlockTable(qint64 tableId);
    // Drops the lock; removes the file when no other connection holds it.
    void release();
    bool held() const { return fd_ >= 0; }

    // True while some connection (of any process, this one included) holds a lock on the file.
    static bool inUse(const QString& lockPath);
    // Removes a lock file that no live connection holds. False when one does (the file stays).
    // True also when nobody holds it but it may not be removed (another user's file in a sticky
    // folder): it blocks nothing.
    static bool removeStale(const QString& lockPath);

private:
    int fd_ = -1;
    QString path_;
};

}  // namespace engine::detail
