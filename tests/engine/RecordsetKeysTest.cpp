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
