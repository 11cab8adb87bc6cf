#include "platform/GridError.h"
#include "platform/XArray.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using orv::XArray;

namespace {

// Fills rows 1..3, columns 0..2 with r * 10 + c.
XArray filled() {
    XArray a;
    a.ReDim(1, 3, 0, 2);
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c <= 2; ++c) a.Set(r, c, r * 10 + c);
    return a;
}

}  // namespace

TEST(XArray, NewAndClearedArraysHaveNoRows) {
    XArray a;
    EXPECT_EQ(a.UpperBound(1), 0);
    EXPECT_EQ(a.Count(1), 0);
    a = filled();
    a.Clear();
    EXPECT_EQ(a.UpperBound(1), 0);
    EXPECT_EQ(a.UpperBound(2), 0);
    EXPECT_EQ(a.Count(2), 0);
    EXPECT_THROW(a.Get(1, 0), orv::GridError);
}

TEST(XArray, ReDimKeepsCellsInsideTheNewBounds) {
    struct Case {
        const char* what;
        int r0, r1, c0, c1;
        int upperRow, upperCol;
        std::vector<std::tuple<int, int, QVariant>> cells;  // (row, col, expected value)
    };
    const std::vector<Case> cases = {
        {"same bounds", 1, 3, 0, 2, 3, 2, {{1, 0, 10}, {3, 2, 32}}},
        {"fewer rows cut the last ones", 1, 2, 0, 2, 2, 2, {{2, 2, 22}}},
        {"more rows are empty", 1, 5, 0, 2, 5, 2, {{3, 1, 31}, {4, 0, QVariant()}, {5, 2, QVariant()}}},
        {"more columns are empty", 1, 3, 0, 4, 3, 4, {{2, 1, 21}, {2, 4, QVariant()}}},
        {"fewer columns", 1, 3, 0, 0, 3, 0, {{3, 0, 30}}},
        {"rows 1 to 0: no rows", 1, 0, 0, 2, 0, 2, {}},
        {"shifted lower bounds keep the common cells", 2, 4, 1, 3, 4, 3, {{2, 1, 21}, {3, 2, 32}, {4, 3, QVariant()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XArray a = filled();
        a.ReDim(c.r0, c.r1, c.c0, c.c1);
        EXPECT_EQ(a.LowerBound(1), c.r0);
        EXPECT_EQ(a.UpperBound(1), c.upperRow);
        EXPECT_EQ(a.LowerBound(2), c.c0);
        EXPECT_EQ(a.UpperBound(2), c.upperCol);
        EXPECT_EQ(a.Count(1), c.r1 - c.r0 + 1);
        for (const auto& [row, col, value] : c.cells) EXPECT_EQ(a.Get(row, col), value) << row << "," << col;
    }
}

TEST(XArray, OutOfBoundsAndBadReDimRaiseError9) {
    XArray a = filled();
    for (auto [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {1, -1}, {1, 3}}) {
        try {
            a.Get(r, c);
            ADD_FAILURE() << "no error for " << r << "," << c;
        } catch (const orv::GridError& e) {
            EXPECT_EQ(e.number(), 9);
        }
        EXPECT_THROW(a.Set(r, c, 1), orv::GridError);
    }
    EXPECT_THROW(a.ReDim(1, -1, 0, 2), orv::GridError);  // below "no rows"
    EXPECT_THROW(a.UpperBound(3), orv::GridError);
    EXPECT_EQ(a.Get(2, 1), 21);  // a refused ReDim changes nothing
}
