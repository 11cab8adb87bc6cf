#include "session/clsMRU.h"

#include "session/SessionFixture.h"

#include <gtest/gtest.h>

using sessiontest::ClearStoredMru;
using sessiontest::StoredMru;
using sessiontest::StoreMru;

namespace {

orv::clsMRU Mru() {
    orv::clsMRU m;
    m.MRUAppName = orv::kAppName;
    return m;
}

struct AjoutCase {
    const char* name;
    QStringList before;
    QString element;
    bool changed;
    QStringList after;
};

}  // namespace

TEST(clsMRU, AjoutMRU) {
    const std::vector<AjoutCase> cases = {
        {"empty element", {"/a.mdb"}, "", false, {"/a.mdb"}},
        {"first into an empty list", {}, "/a.mdb", true, {"/a.mdb"}},
        {"already first", {"/a.mdb", "/b.mdb"}, "/a.mdb", false, {"/a.mdb", "/b.mdb"}},
        {"third of five moves to the head",
         {"/1.mdb", "/2.mdb", "/3.mdb", "/4.mdb", "/5.mdb"},
         "/3.mdb",
         true,
         {"/3.mdb", "/1.mdb", "/2.mdb", "/4.mdb", "/5.mdb"}},
        {"last moves to the head", {"/1.mdb", "/2.mdb", "/3.mdb"}, "/3.mdb", true, {"/3.mdb", "/1.mdb", "/2.mdb"}},
        {"new entry grows the list", {"/1.mdb", "/2.mdb"}, "/n.mdb", true, {"/n.mdb", "/1.mdb", "/2.mdb"}},
        {"case makes another entry", {"/a.mdb"}, "/A.mdb", true, {"/A.mdb", "/a.mdb"}},
        // Only the last of two duplicates is removed, looking from the end.
        {"duplicate removed once, from the end", {"/1.mdb", "/x.mdb", "/2.mdb", "/x.mdb"}, "/x.mdb", true,
         {"/x.mdb", "/1.mdb", "/x.mdb", "/2.mdb"}},
    };
    for (const auto& c : cases) {
        auto m = Mru();
        m.colMRU = c.before;
        EXPECT_EQ(m.AjoutMRU(c.element), c.changed) << c.name;
        EXPECT_EQ(m.colMRU, c.after) << c.name;
    }
}

TEST(clsMRU, DefaultsAndSection) {
    orv::clsMRU m;
    EXPECT_EQ(m.MRUMax, 9);
    EXPECT_TRUE(m.colMRU.isEmpty());
    EXPECT_TRUE(m.MRUNom.isEmpty());
    EXPECT_FALSE(m.MRUAppName.isEmpty());  // the executable's name

    // The section is "MRU" followed by MRUNom.
    ClearStoredMru();
    auto n = Mru();
    n.MRUNom = QStringLiteral("Test");
    n.colMRU = QStringList{"/a.mdb"};
    EXPECT_EQ(n.EcrireMRU(), 1);
    EXPECT_EQ(orv::GetSetting(orv::kAppName, "MRUTest", "01"), "/a.mdb");
    EXPECT_EQ(StoredMru()[0], "");
    orv::DeleteSetting(orv::kAppName, "MRUTest", "01");
}

struct StoreCase {
    const char* name;
    QStringList stored;        // keys 01.. as stored before ("" = missing)
    QStringList added;         // AjoutMRU calls during the run, in order
    int read;                  // LireMRU's count
    QStringList listAfter;     // colMRU at the end of the run
    int written;               // EcrireMRU's count
    QStringList storedAfter;   // keys 01..09 afterwards
    QStringList readNextStart; // the list read at the next start
};

TEST(clsMRU, StoredListAcrossRuns) {
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QStringLiteral("/base%1.mdb").arg(i);
    QStringList tenNewestFirst = ten;
    std::reverse(tenNewestFirst.begin(), tenNewestFirst.end());
    const QStringList nine = tenNewestFirst.mid(0, 9);

    auto pad = [](QStringList l) {
        while (l.size() < 9) l << QString();
        return l;
    };
    const std::vector<StoreCase> cases = {
        {"empty store writes nothing", {}, {}, 0, {}, 0, pad({}), {}},
        {"one base chosen", {}, {"/a.mdb"}, 0, {"/a.mdb"}, 1, pad({"/a.mdb"}), {"/a.mdb"}},
        {"ten bases in one run: eleven in memory, nine stored",
         {"/old.mdb"}, ten, 1, QStringList(tenNewestFirst) << "/old.mdb", 9, nine, nine},
        // A gap is read as fewer entries; writing removes the keys above, so no entry comes back twice.
        {"gap in the store", {"/1.mdb", "/2.mdb", "", "/4.mdb"}, {}, 3, {"/1.mdb", "/2.mdb", "/4.mdb"}, 3,
         pad({"/1.mdb", "/2.mdb", "/4.mdb"}), {"/1.mdb", "/2.mdb", "/4.mdb"}},
        {"chosen again after a gap", {"/1.mdb", "", "/3.mdb"}, {"/3.mdb"}, 2, {"/3.mdb", "/1.mdb"}, 2,
         pad({"/3.mdb", "/1.mdb"}), {"/3.mdb", "/1.mdb"}},
    };
    for (const auto& c : cases) {
        ClearStoredMru();
        StoreMru(c.stored);
        auto m = Mru();
        EXPECT_EQ(m.LireMRU(), c.read) << c.name;
        for (const auto& a : c.added) m.AjoutMRU(a);
        EXPECT_EQ(m.colMRU, c.listAfter) << c.name;
        EXPECT_EQ(m.EcrireMRU(), c.written) << c.name;
        EXPECT_EQ(StoredMru(), c.storedAfter) << c.name;
        auto next = Mru();
        next.LireMRU();
        EXPECT_EQ(next.colMRU, c.readNextStart) << c.name;
    }
    ClearStoredMru();
}
