// Record sets whose keys come after their opening: the count exact at once, the first keys, the
// keys after them and the last ones read by the set itself while its reader is held back, the
// others from the reader; writes waiting for the reader; a reader stopped with its set; a set
// whose reader cannot open the file.
#include "QueryFixture.h"
#include "engine/RecordsetImpl.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace enginetest;
using engine::detail::KeyLoad;

namespace {

// Holds the readers back after they took their snapshot, until the end of the scope.
struct HeldReaders {
    HeldReaders() { KeyLoad::holdForTests = true; }
    ~HeldReaders() { KeyLoad::holdForTests = false; }
    void release() { KeyLoad::holdForTests = false; }
};

class RecordsetKeys : public QueryFixture {
protected:
    static constexpr int kRows = 3000;
    void SetUp() override {
        QueryFixture::SetUp();
        addGrand(db, kRows);
        // Gaps in the keys: the set of the whole table cannot know its keys from its count.
        db.Execute(QStringLiteral("DELETE FROM Grand WHERE ID Mod 100 = 50"));
    }
    // The IDs the engine's answer to a SELECT gives, read with every key at the opening.
    std::vector<int> expected(const QString& sql) {
        const int head = engine::detail::RecordsetImpl::headKeys;
        engine::detail::RecordsetImpl::headKeys = 1 << 30;
        std::vector<int> ids;
        Recordset rs = db.OpenRecordset(sql);
        for (const auto& r : rs.ReadRows(0, int(rs.RecordCount()))) ids.push_back(r.at(0).toInt());
        engine::detail::RecordsetImpl::headKeys = head;
        return ids;
    }
};

}  // namespace

TEST_F(RecordsetKeys, AHeldReaderLeavesTheFirstTheNextAndTheLastKeysToTheSet) {
    const char* sets[] = {
        "SELECT ID, Nom FROM Grand",                          // the whole table, keys with gaps
        "SELECT ID, Nom FROM Grand WHERE Nom Like 'Nom1*'",   // a condition, keys in their order
        "SELECT ID, Nom FROM Grand ORDER BY Nom DESC",       // a sort without index
    };
    for (const char* sql : sets) {
        SCOPED_TRACE(sql);
        const std::vector<int> ids = expected(QString::fromUtf8(sql));
        const qint64 n = qint64(ids.size());
        ASSERT_GT(n, 500);
        HeldReaders held;
        Recordset rs = db.OpenRecordset(QString::fromUtf8(sql));
        EXPECT_EQ(rs.RecordCount(), n) << "exact at once";
        // The last records, and the first pages read forward, while the reader waits.
        rs.MoveLast();
        EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), ids.back());
        EXPECT_EQ(rs.ReadRows(n - 70, 70).front().at(0).toInt(), ids[size_t(n - 70)]);
        for (qint64 p = 0; p < 400; ++p) ASSERT_EQ(rs.ValueAt(p, 0).toInt(), ids[size_t(p)]) << p;
        EXPECT_EQ(rs.PositionOf(rs.BookmarkAt(300)), 300);
        rs.FindFirst(QStringLiteral("ID = %1").arg(ids[10]));
        EXPECT_EQ(rs.AbsolutePosition(), 10);
        // The middle comes from the reader.
        held.release();
        for (qint64 p = 0; p < n; p += 37) ASSERT_EQ(rs.ValueAt(p, 0).toInt(), ids[size_t(p)]) << p;
        rs.FindLast(QStringLiteral("ID = %1").arg(ids[size_t(n / 2)]));
        EXPECT_EQ(rs.AbsolutePosition(), n / 2);
        EXPECT_EQ(rs.Clone().RecordCount(), n);
    }
}

TEST_F(RecordsetKeys, WritesWaitForTheReaderAndTheSetKeepsTheRecordsItCounted) {
    const std::vector<int> ids = expected(QStringLiteral("SELECT ID, Nom FROM Grand ORDER BY Nom"));
    HeldReaders held;
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Grand ORDER BY Nom"));
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        released = true;
        held.release();
    });
    // The write waits until the reader has every key, then goes through.
    rs.setAbsolutePosition(5);
    rs.Edit();
    rs.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Changé"));
    rs.Update();
    releaser.join();
    EXPECT_TRUE(released) << "the write went through while the reader still held the file";
    EXPECT_EQ(rs.RecordCount(), qint64(ids.size()));
    // Records written by another connection afterwards: the set keeps its keys, a record deleted
    // there reads as deleted at its place, one added there is not in the set.
    Database other = ws().OpenDatabase(file);
    other.Execute(QStringLiteral("DELETE FROM Grand WHERE ID = %1").arg(ids[2000]));
    other.Execute(QStringLiteral("INSERT INTO Grand (ID, Nom) VALUES (99999, 'Nom0')"));
    other.Close();
    EXPECT_TRUE(rs.IsDeletedAt(2000));
    EXPECT_EQ(rs.RecordCount(), qint64(ids.size()));
    EXPECT_EQ(rs.ValueAt(5, 1), QVariant(QStringLiteral("Changé")));
    EXPECT_EQ(rs.ValueAt(2001, 0).toInt(), ids[2001]);
}

TEST_F(RecordsetKeys, ClosingStopsTheReaderAndAReaderThatCannotOpenTheFileLeavesTheKeysToTheSet) {
    {
        HeldReaders held;
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID FROM Grand ORDER BY Nom"));
        Recordset other = db.OpenRecordset(QStringLiteral("SELECT ID FROM Grand WHERE ID > 10"));
        const auto start = std::chrono::steady_clock::now();
        rs.Close();
        db.Close();  // the other set's reader goes with the database
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(errorOf([&] { other.RecordCount(); }), 3420);
    }
    // The file's name gone from its folder while the database is open: a reader cannot open it
    // again, and the set reads its keys itself at the opening.
    db = ws().OpenDatabase(file);
    const std::vector<int> ids = expected(QStringLiteral("SELECT ID FROM Grand"));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".ailleurs")));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ID FROM Grand WHERE ID > 0"));
    EXPECT_TRUE(rs.impl()->keys.complete());
    EXPECT_EQ(rs.RecordCount(), qint64(ids.size()));
    for (qint64 p = 0; p < rs.RecordCount(); p += 101) EXPECT_EQ(rs.ValueAt(p, 0).toInt(), ids[size_t(p)]);
    db.Close();
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".ailleurs"), file));
}

// Sets opened in the background (what the filter bar does at each change): the count read by a
// reader of its own, told once, and the set taken then the set its text gives, rows and keys.
TEST_F(RecordsetKeys, ASetCountedInTheBackgroundIsTheSetItsTextGives) {
    struct Case {
        const char* filter;
        const char* sort;
    };
    const Case cases[] = {
        {"", ""},                         // the whole table, keys with gaps
        {"Nom Like 'Nom1*'", ""},         // a condition: the keys come from the reader
        {"Nom Like 'Nom1*'", "Nom DESC"},  // and a sort
        {"ID < 0", ""},                   // no record
    };
    Recordset base = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Grand"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        base.setFilter(QString::fromUtf8(c.filter));
        base.setSort(QString::fromUtf8(c.sort));
        QString sql = QStringLiteral("SELECT ID, Nom FROM Grand");
        if (*c.filter) sql += QStringLiteral(" WHERE ") + QString::fromUtf8(c.filter);
        if (*c.sort) sql += QStringLiteral(" ORDER BY ") + QString::fromUtf8(c.sort);
        const std::vector<int> ids = expected(sql);
        std::atomic<int> told{0};
        OpeningRecordset opening = base.OpenRecordsetInBackground([&] { ++told; });
        Recordset rs = opening.Take();
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(opening.Ready());
        ASSERT_EQ(rs.RecordCount(), qint64(ids.size()));
        for (qint64 p = 0; p < rs.RecordCount(); p += 37) ASSERT_EQ(rs.ValueAt(p, 0).toInt(), ids[size_t(p)]) << p;
        if (!ids.empty()) {
            rs.MoveLast();
            EXPECT_EQ(rs.Fields()[QStringLiteral("ID")].Value().toInt(), ids.back());
            EXPECT_EQ(rs.PositionOf(QVariant(qint64(ids[ids.size() / 2]))), qint64(ids.size() / 2));
        }
        EXPECT_EQ(rs.Filter(), QString());
        EXPECT_EQ(errorOf([&] { opening.Take(); }), 3420) << "taken once";
    }
}

// A later change of the filter stops the count of the earlier one at once, whether its reader
// waits or counts; the later one is counted, and a stopped one can still be taken (read here).
TEST_F(RecordsetKeys, ALaterOpeningStopsTheCountOfAnEarlierOneAtOnce) {
    Recordset base = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Grand"));
    {
        HeldReaders held;
        base.setFilter(QStringLiteral("Nom Like 'Nom1*'"));
        std::atomic<int> first{0};
        OpeningRecordset waiting = base.OpenRecordsetInBackground([&] { ++first; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(waiting.Ready());
        waiting.Cancel();
        EXPECT_EQ(first, 1) << "told once, the count given up";
        base.setFilter(QStringLiteral("Nom Like 'Nom12*'"));
        OpeningRecordset next = base.OpenRecordsetInBackground({});
        EXPECT_FALSE(next.Ready());
        held.release();
        EXPECT_EQ(next.Take().RecordCount(), qint64(expected(QStringLiteral("SELECT ID FROM Grand WHERE Nom Like 'Nom12*'")).size()));
        EXPECT_EQ(waiting.Take().RecordCount(), qint64(expected(QStringLiteral("SELECT ID FROM Grand WHERE Nom Like 'Nom1*'")).size()));
    }
    // A count that would run for minutes (every triple of records), stopped as it runs.
    base.setFilter(QStringLiteral("ID IN (SELECT a.ID FROM Grand AS a, Grand AS b, Grand AS c WHERE a.ID + b.ID + c.ID < 0)"));
    OpeningRecordset slow = base.OpenRecordsetInBackground({});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(slow.Ready());
    const auto start = std::chrono::steady_clock::now();
    slow = OpeningRecordset();  // dropped: the count stops
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}
