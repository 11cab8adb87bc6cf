// Record sets' keys read in the background (see KeyReader.h).
#include "engine/KeyReader.h"

#include "engine/Collation.h"
#include "engine/Connection.h"

#include <sqlite3.h>

#include <QFile>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace engine::detail {

namespace {

// Keys handed over at a time.
constexpr qint64 kChunkKeys = 8192;

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Steps a statement that reads a file once, which takes the file's read lock for the transaction.
bool readOnce(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) return false;
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace

std::atomic<bool> KeyLoad::holdForTests{false};

qint64 KeyChunk::count() const {
    if (!keys.empty()) return qint64(keys.size());
    qint64 n = 0;
    for (const auto& r : runs) n += r.count;
    return n;
}

// --- the reading ---------------------------------------------------------------------------------

std::shared_ptr<KeyLoad> KeyLoad::start(const std::shared_ptr<KeyReaders>& readers, const QString& sql,
                                        const std::vector<Attachment>& attachments, bool& started) {
    std::shared_ptr<KeyLoad> load(new KeyLoad());
    load->readers_ = readers;
    load->thread_ = std::thread([raw = load.get(), sql, attachments] { raw->run(sql, attachments); });
    std::unique_lock lock(load->mutex_);
    load->changed_.wait(lock, [&] { return load->started_; });
    started = load->snapshot_;
    return load;
}

std::shared_ptr<KeyLoad> KeyLoad::startCounting(const std::shared_ptr<KeyReaders>& readers, const QString& countSql, bool span,
                                                const QString& keysSql, const std::vector<Attachment>& attachments,
                                                std::function<void()> counted) {
    std::shared_ptr<KeyLoad> load(new KeyLoad());
    load->readers_ = readers;
    load->counting_ = true;
    load->countSql_ = countSql;
    load->span_ = span;
    load->countedCallback_ = std::move(counted);
    load->thread_ = std::thread([raw = load.get(), keysSql, attachments] { raw->run(keysSql, attachments); });
    return load;
}

bool KeyLoad::counted() {
    std::lock_guard lock(mutex_);
    return counted_;
}

KeyLoad::Count KeyLoad::waitCount() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return told_; });
    return count_;
}

void KeyLoad::waitFinished() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_; });
}

bool KeyLoad::count(sqlite3* db) {
    Count c;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = countSql_.toUtf8();
    // No snapshot (or a stop before it): the count fails.
    if (db && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        c.ok = true;
        c.total = sqlite3_column_int64(st, 0);
        if (span_ && c.total > 0 && sqlite3_column_type(st, 1) != SQLITE_NULL) {
            const qint64 low = sqlite3_column_int64(st, 1), high = sqlite3_column_int64(st, 2);
            c.range = high >= low && quint64(high) - quint64(low) == quint64(c.total) - 1;
            c.low = low;
        }
    }
    sqlite3_finalize(st);
    {
        std::lock_guard lock(mutex_);
        count_ = c;
        counted_ = true;
    }
    changed_.notify_all();
    if (countedCallback_) countedCallback_();
    {
        std::lock_guard lock(mutex_);
        told_ = true;
    }
    changed_.notify_all();
    return c.ok && c.total > 0 && !c.range;
}

KeyLoad::~KeyLoad() { cancel(); }

void KeyLoad::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancel_ = true;
        // A sort in progress stops at once too.
        if (db_) sqlite3_interrupt(db_);
    }
    if (thread_.joinable()) thread_.join();
}

void KeyLoad::run(const QString& sql, const std::vector<Attachment>& attachments) {
    sqlite3* db = readers_->acquire(attachments);
    sqlite3_stmt* st = nullptr;
    bool ok = db != nullptr;
    {
        std::lock_guard lock(mutex_);
        db_ = db;
        ok = ok && !cancel_;
    }
    if (ok) {
        // A cancelled reading stops at the next steps of its statement.
        sqlite3_progress_handler(db, 256, [](void* self) { return static_cast<KeyLoad*>(self)->cancel_.load() ? 1 : 0; }, this);
        // The snapshot: each file the keys come from read once inside one transaction.
        ok = execute(db, "BEGIN") && readOnce(db, QStringLiteral("SELECT 1 FROM \"main\".sqlite_schema LIMIT 1"));
        for (const auto& a : attachments)
            ok = ok && readOnce(db, QStringLiteral("SELECT 1 FROM %1.sqlite_schema LIMIT 1").arg(quoteName(a.first)));
        const QByteArray text = sql.toUtf8();
        ok = ok && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK;
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        snapshot_ = ok;
    }
    changed_.notify_all();
    if (ok) while (holdForTests && !cancel_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The count, which the opening waits for; the keys may be read and need be, or there is
    // nothing more to do.
    bool keysToRead = ok;
    if (counting_) {
        keysToRead = count(ok && !cancel_ ? db : nullptr);
        if (!count_.ok) ok = false;
    }
    // Once what the opening waits for is read, behind the window's own thread: on a core the two
    // share, the keys wait for the screen.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);

    if (keysToRead) {
        KeyChunk chunk;
        qint64 inChunk = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(st, 0);
            auto& runs = chunk.runs;
            if (!runs.empty() && quint64(key) - quint64(runs.back().first) == quint64(runs.back().count))
                ++runs.back().count;
            else
                runs.push_back({key, 1});
            if (++inChunk == kChunkKeys) {
                publish(std::move(chunk));
                chunk = {};
                inChunk = 0;
            }
        }
        if (rc == SQLITE_DONE) {
            if (inChunk > 0) publish(std::move(chunk));
        } else {
            ok = false;
        }
    }
    sqlite3_finalize(st);
    if (db) {
        {
            std::lock_guard lock(mutex_);
            db_ = nullptr;
        }
        execute(db, "ROLLBACK");
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        readers_->release(db);
    }
    finish(!ok);
}

void KeyLoad::publish(KeyChunk&& chunk) {
    const qint64 n = chunk.count();
    // Keys that seldom follow one another are handed over one by one: 8 bytes a key at most.
    if (qint64(chunk.runs.size()) * 2 > n) {
        chunk.keys.reserve(size_t(n));
        for (const auto& r : chunk.runs)
            for (qint64 k = 0; k < r.count; ++k) chunk.keys.push_back(r.first + k);
        std::vector<jet::KeyRun>().swap(chunk.runs);  // its memory goes with it
    }
    {
        std::lock_guard lock(mutex_);
        chunks_.push_back(std::move(chunk));
        handedOver_ += n;
    }
    changed_.notify_all();
}

void KeyLoad::finish(bool failed) {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        failed_ = failed;
    }
    changed_.notify_all();
}

void KeyLoad::take(std::vector<KeyChunk>& out, bool& finished, bool& failed) {
    std::lock_guard lock(mutex_);
    for (auto& c : chunks_) out.push_back(std::move(c));
    chunks_.clear();
    finished = finished_;
    failed = failed_;
}

void KeyLoad::waitBeyond(qint64 seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || handedOver_ > seen; });
}

// --- the connections -----------------------------------------------------------------------------

KeyReaders::~KeyReaders() { closeAll(); }

sqlite3* KeyReaders::acquire(const std::vector<KeyLoad::Attachment>& attachments) {
    Idle c{nullptr, {}};
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            c = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!c.db) {
        if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(c.db);
            return nullptr;
        }
        sqlite3_extended_result_codes(c.db, 1);
        registerCollation(c.db);
        jet::configureConnection(c.db);
        sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    // The same files under the same aliases as the set's connection.
    if (c.attached != attachments) {
        bool ok = true;
        for (const auto& a : c.attached) ok = ok && execute(c.db, QStringLiteral("DETACH DATABASE %1").arg(quoteName(a.first)).toUtf8().constData());
        c.attached.clear();
        for (const auto& a : attachments) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(quoteName(a.first)).toUtf8();
            const QByteArray path = a.second.toUtf8();
            ok = ok && sqlite3_prepare_v2(c.db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
            if (st) sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_finalize(st);
            if (ok) c.attached.push_back(a);
        }
        if (!ok) {
            sqlite3_close_v2(c.db);
            return nullptr;
        }
    }
    std::lock_guard lock(mutex_);
    busy_.emplace_back(c.db, std::move(c.attached));
    return c.db;
}

void KeyReaders::release(sqlite3* db) {
    // An idle connection keeps its schema, not its pages; two are kept, for the next sets.
    sqlite3_db_release_memory(db);
    std::lock_guard lock(mutex_);
    for (auto it = busy_.begin(); it != busy_.end(); ++it)
        if (it->first == db) {
            if (idle_.size() < 2) idle_.push_back({db, std::move(it->second)});
            else sqlite3_close_v2(db);
            busy_.erase(it);
            return;
        }
}

void KeyReaders::closeAll() {
    std::lock_guard lock(mutex_);
    for (auto& c : idle_) sqlite3_close_v2(c.db);
    idle_.clear();
}

}  // namespace engine::detail
