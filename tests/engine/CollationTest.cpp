#include "engine/Collation.h"

#include <gtest/gtest.h>

TEST(Collation, GeneralSortOrder) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"Dupont", "DUPONT", 0}, {"e", "é", -1}, {"é", "f", -1}, {"é", "E", 1}, {"Élise", "elise", 1},
        {"Elise", "Émile", -1}, {"abc", "abcd", -1}, {"", "a", -1}, {"zèbre", "ZEBRE", 1}, {"çà", "CA", 1},
        {"Ça", "cb", -1}, {"strasse", "strast", -1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const auto ua = a.toUtf8(), ub = b.toUtf8();
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(engine::compareGeneral(a, b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(engine::compareGeneralUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())), c.sign)
            << c.a << " / " << c.b;
        EXPECT_EQ(sign(engine::compareGeneral(b, a)), -c.sign) << c.b << " / " << c.a;
    }
}
