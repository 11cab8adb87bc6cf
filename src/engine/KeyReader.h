#pragma once
// The keys of a record set read in the background: a thread with a read-only connection of its
// own runs the set's keys statement and hands the keys over in chunks as it finds them, while the
// set shows its first rows.
//
// The set stays a keyset: the reader takes its snapshot of the file while the set's own
// connection still holds the one in which it counted the records (a read lock the set keeps until
// start() returns), so that no write comes between the two in rollback-journal mode; the keys it
// hands over are then those of the records counted. Writes through the database wait for the
// readers first (DatabaseImpl::settleKeys), since the reader's lock holds writers off anyway.
//
// The connections are kept per database (KeyReaders) and reused from set to set, two of them at
// most kept idle (their schema read, their pages let go); they go when the database closes.

#include "engine/jet/Functions.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine::detail {

class KeyReaders;

// Keys found by a reader, in order: runs of consecutive keys, or the keys one by one when they
// follow one another too seldom for runs to be worth it.
struct KeyChunk {
    std::vector<jet::KeyRun> runs;
    std::vector<qint64> keys;
    qint64 count() const;
};

class KeyLoad {
public:
    // A file attached to the set's connection (a linked table's source) under an alias.
    using Attachment = std::pair<QString, QString>;  // alias, path

    // Starts reading the keys that `sql` lists and waits until the reader holds its snapshot
    // (then true) or could not take one (false: the file is being written, or cannot be opened
    // again; the set reads its keys itself).
    static std::shared_ptr<KeyLoad> start(const std::shared_ptr<KeyReaders>& readers, const QString& sql,
                                          const std::vector<Attachment>& attachments, bool& started);

    // A set's count read by the reader too, first, in the snapshot in which it then reads the
    // keys; start() returns at once. `countSql` gives the count, or for a whole table (`span`) the
    // count, smallest and largest key: when the keys are every integer between the two, or there
    // are none, no key is read. `counted` runs in the reader's thread once the count is known or
    // cannot be (the snapshot refused, the count failed or stopped).
    struct Count {
        bool ok = false;
        qint64 total = 0;
        bool range = false;  // the keys are every integer from `low` on
        qint64 low = 0;
    };
    static std::shared_ptr<KeyLoad> startCounting(const std::shared_ptr<KeyReaders>& readers, const QString& countSql, bool span,
                                                  const QString& keysSql, const std::vector<Attachment>& attachments,
                                                  std::function<void()> counted);
    bool counted();
    // Waits for the count and for `counted` to have run; then the count.
    Count waitCount();
    // Waits until the reading is over (every key handed over, a failure or a stop).
    void waitFinished();

    ~KeyLoad();
    KeyLoad(const KeyLoad&) = delete;
    KeyLoad& operator=(const KeyLoad&) = delete;

    // Moves the chunks found since the last call to the end of `out`. `finished` tells whether
    // the reading is over (every key handed over, or a failure: `failed`).
    void take(std::vector<KeyChunk>& out, bool& finished, bool& failed);
    // Waits until the reader has handed over more than `seen` keys in all, or is over.
    void waitBeyond(qint64 seen);
    // Stops the reading and waits for the thread.
    void cancel();

    // For tests: readers wait after taking their snapshot until this is false again.
    static std::atomic<bool> holdForTests;

private:
    KeyLoad() = default;
    void run(const QString& sql, const std::vector<Attachment>& attachments);
    // The count (counting mode), on the reader's connection holding its snapshot (none: the count
    // fails); true when the keys are still to be read.
    bool count(sqlite3* db);
    void publish(KeyChunk&& chunk);
    void finish(bool failed);

    std::shared_ptr<KeyReaders> readers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false, snapshot_ = false, finished_ = false, failed_ = false;
    std::vector<KeyChunk> chunks_;
    qint64 handedOver_ = 0;
    std::atomic<bool> cancel_{false};
    // Counting mode: the statement, the callback, and the count once read.
    QString countSql_;
    bool span_ = false;
    std::function<void()> countedCallback_;
    bool counting_ = false, counted_ = false, told_ = false;  // told_: `counted` has run
    Count count_;
    sqlite3* db_ = nullptr;  // the reader's connection while it reads
    std::thread thread_;
};

// The read-only connections of one database file that readers use.
class KeyReaders {
public:
    KeyReaders(QString path) : path_(std::move(path)) {}
    ~KeyReaders();
    // An idle connection with these files attached, or a new one; nullptr when the file cannot be
    // opened. Given back with release().
    sqlite3* acquire(const std::vector<KeyLoad::Attachment>& attachments);
    void release(sqlite3* db);
    // Closes the idle connections (the database closes; no reader runs any more).
    void closeAll();

private:
    struct Idle {
        sqlite3* db;
        std::vector<KeyLoad::Attachment> attached;
    };
    QString path_;
    std::mutex mutex_;
    std::vector<Idle> idle_;
    std::vector<std::pair<sqlite3*, std::vector<KeyLoad::Attachment>>> busy_;
};

}  // namespace engine::detail
