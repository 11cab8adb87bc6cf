// The one cache of rows between the file and the readers of a record set: what it reads going
// forward, backward and by jumps, how much it keeps, rows gone, a failed reading, and the pages
// dropped after a write.
#include "QueryFixture.h"
#include "engine/RowCache.h"

#include <set>
#include <stdexcept>

using engine::detail::RowCache;
using namespace enginetest;

namespace {

// A set of rows computed from their position: (position, position × 10). Rows in `gone` have
// left their table; `pageAtATime` makes the reader read one page per call (keys that do not
// follow one another); `failAt` makes the reading of that row throw.
class Rows : public RowCache::Reader {
public:
    explicit Rows(qint64 size) : size(size) {}
    qint64 span(qint64 first, qint64 count) override {
        spans.emplace_back(first, count);
        return pageAtATime ? std::min<qint64>(count, RowCache::kPageSize) : count;
    }
    void fill(qint64 first, qint64 count, const RowCache::Block& block) override {
        fills.emplace_back(first, count);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 p = first + i;
            if (p == failAt) throw std::runtime_error("lecture impossible");
            if (gone.count(p)) continue;
            QVariant* v = block.values(i);
            v[0] = QVariant(p);
            v[1] = QVariant(p * 10);
            block.found(i);
        }
    }
    qint64 size;
    bool pageAtATime = false;
    qint64 failAt = -1;
    std::set<qint64> gone;
    std::vector<std::pair<qint64, qint64>> spans, fills;
};

// The rows read by each reading, in order.
std::vector<qint64> counts(const Rows& r) {
    std::vector<qint64> out;
    for (const auto& f : r.fills) out.push_back(f.second);
    return out;
}

void expectRow(RowCache& cache, const Rows& rows, qint64 p) {
    const QVariant* v = cache.row(p, rows.size);
    ASSERT_NE(v, nullptr) << p;
    EXPECT_EQ(v[0].toLongLong(), p);
    EXPECT_EQ(v[1].toLongLong(), p * 10);
}

}  // namespace

TEST(RowCache, ForwardAndBackwardReadingsGrowJumpsReadOnePage) {
    Rows rows(5000);
    RowCache cache(rows, 2);
    // Forward: 1, 2, 4, 8, then 16 pages at a time; never more pages kept than the cache holds.
    for (qint64 p = 0; p < rows.size; ++p) {
        expectRow(cache, rows, p);
        ASSERT_LE(cache.pages(), RowCache::kCachedPages);
    }
    const std::vector<qint64> forward = counts(rows);
    ASSERT_GE(forward.size(), 6u);
    EXPECT_EQ(std::vector<qint64>(forward.begin(), forward.begin() + 6), (std::vector<qint64>{64, 128, 256, 512, 1024, 1024}));
    EXPECT_EQ(cache.rowsRead(), rows.size) << "each row read once";

    // Backward from a jump to the end: the last page alone, then growing blocks before it, each
    // ending where the one read before began.
    Rows back(5000);
    RowCache fromEnd(back, 2);
    for (qint64 p = back.size - 1; p >= 0; --p) expectRow(fromEnd, back, p);
    const std::vector<qint64> backward = counts(back);
    ASSERT_GE(backward.size(), 5u);
    EXPECT_EQ(std::vector<qint64>(backward.begin(), backward.begin() + 5), (std::vector<qint64>{8, 128, 256, 512, 1024}))
        << "5000 rows: the last page holds 8";
    for (size_t i = 1; i < back.fills.size(); ++i) EXPECT_EQ(back.fills[i].first + back.fills[i].second, back.fills[i - 1].first);
    EXPECT_EQ(fromEnd.rowsRead(), back.size);

    // Jumps read the one page they need; a page held is not read again.
    Rows jumps(5000);
    RowCache jumping(jumps, 2);
    for (qint64 p : {2500, 4000, 3200, 2510, 4010, 3263}) expectRow(jumping, jumps, p);
    EXPECT_EQ(jumps.fills, (std::vector<std::pair<qint64, qint64>>{{2496, 64}, {3968, 64}, {3200, 64}}));
}

TEST(RowCache, RowsGoneAReaderThatReadsAPageAtATimeAndFailures) {
    Rows rows(300);
    rows.gone = {5, 64, 299};
    rows.pageAtATime = true;
    RowCache cache(rows, 2);
    for (qint64 p = 0; p < rows.size; ++p) {
        if (rows.gone.count(p)) {
            EXPECT_EQ(cache.row(p, rows.size), nullptr) << p;
        } else {
            expectRow(cache, rows, p);
        }
    }
    // Asked for more, the reader read a page each time.
    for (const auto& f : rows.fills) EXPECT_LE(f.second, RowCache::kPageSize);
    EXPECT_EQ(rows.fills.size(), 5u);

    // A reading that fails keeps nothing of its block and says so; the next one reads again.
    Rows failing(200);
    failing.failAt = 70;
    RowCache other(failing, 2);
    EXPECT_THROW(other.row(70, failing.size), std::runtime_error);
    EXPECT_EQ(other.pages(), 0);
    failing.failAt = -1;
    expectRow(other, failing, 70);
    expectRow(other, failing, 127);
    EXPECT_EQ(other.pages(), 1);
}

TEST(RowCache, ClearDropsThePagesAndTheNextReadingReadsAgain) {
    Rows rows(1000);
    RowCache cache(rows, 2);
    expectRow(cache, rows, 10);
    expectRow(cache, rows, 600);
    EXPECT_EQ(cache.pages(), 2);
    cache.clear();
    EXPECT_EQ(cache.pages(), 0);
    rows.fills.clear();
    rows.gone = {10};
    EXPECT_EQ(cache.row(10, rows.size), nullptr) << "read again: the row has gone meanwhile";
    EXPECT_EQ(rows.fills.size(), 1u);
}

// The same cache under a record set: a write through the connection drops the pages of every
// set of that connection; a write by another connection shows once the set looks (Resync, or a
// reading of rows that does so).
using RowCacheOfASet = QueryFixture;

TEST_F(RowCacheOfASet, AWriteDropsThePagesRead) {
    Recordset reader = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY ID"));
    Recordset writer = db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Clients ORDER BY ID"));
    EXPECT_EQ(reader.ValueAt(1, 1), QVariant(QStringLiteral("dupont")));
    writer.setAbsolutePosition(1);
    writer.Edit();
    writer.Fields()[QStringLiteral("Nom")].setValue(QStringLiteral("Réécrit"));
    writer.Update();
    EXPECT_EQ(reader.ValueAt(1, 1), QVariant(QStringLiteral("Réécrit")));

    Database other = ws().OpenDatabase(file);
    other.Execute(QStringLiteral("UPDATE Clients SET Nom = 'Ailleurs' WHERE ID = 2"));
    other.Execute(QStringLiteral("DELETE FROM Clients WHERE ID = 3"));
    other.Close();
    EXPECT_EQ(reader.ValueAt(1, 1), QVariant(QStringLiteral("Réécrit"))) << "read from the pages held";
    reader.Resync();
    EXPECT_EQ(reader.ValueAt(1, 1), QVariant(QStringLiteral("Ailleurs")));
    EXPECT_FALSE(reader.ValueAt(2, 0).isValid()) << "deleted elsewhere: an empty row at its place";
    EXPECT_TRUE(reader.IsDeletedAt(2));
    EXPECT_EQ(reader.RecordCount(), 8);
}
