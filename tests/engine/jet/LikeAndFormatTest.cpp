// The Like matcher and Format on their own: the cases that are awkward to reach through rows.

#include "engine/Dao.h"
#include "engine/EngineError.h"
#include "engine/jet/Functions.h"
#include "engine/jet/Like.h"

#include <gtest/gtest.h>

#include <QDateTime>

TEST(JetLike, Patterns) {
    const struct {
        const char* pattern;
        const char* value;
        bool match;
    } cases[] = {
        {"a*b*c", "axxbyyc", true},     {"a*b*c", "axxbyy", false},   {"*a", "banana", true},
        {"*ab", "aab", true},           {"a?c", "abc", true},         {"a?c", "ac", false},
        {"[*]*", "*x", true},           {"[*]*", "x*", false},        {"[?]", "?", true},
        {"[#]", "#", true},             {"#", "x", false},            {"##", "42", true},
        {"[!a-c]x", "dx", true},        {"[!a-c]x", "bx", false},     {"[a-cx-z]", "Y", true},
        {"[]a", "a", true},             {"[!]", "q", true},           {"%_", "%_", true},
        {"%", "abc", false},            {"ÉLÈVE", "élève", true},     {"eleve", "élève", false},
        {"?l?ve", "élève", true},       {"*", "", true},              {"", "", true},
        {"", "a", false},               {"Nom12*", "NOM123", true},   {"Nom12*", "Nom1", false},
        {"Nom12*", "Nom12", true},      {"*[é]*", "café!", true},     {"z*", "zébu", true},
    };
    for (const auto& c : cases) {
        const jet::LikePattern p(std::string_view(c.pattern));
        EXPECT_EQ(p.matches(c.value), c.match) << c.pattern << " / " << c.value;
    }
    for (const char* bad : {"[a", "ab[", "[c-a]"}) {
        try {
            jet::LikePattern p{std::string_view(bad)};
            ADD_FAILURE() << bad;
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.number(), 93) << bad;
        }
    }
}

TEST(JetFormat, DatesNumbersAndTextForms) {
    const QDateTime dt(QDate(2008, 3, 2), QTime(14, 5, 9));
    const QChar nbsp(0x00A0);
    const struct {
        QVariant value;
        const char* pattern;
        QString expected;
    } cases[] = {
        {dt, "dd/mm/yyyy hh:nn:ss", "02/03/2008 14:05:09"},
        {dt, "d/m/yy", "2/3/08"},
        {dt, "yyyy-mm-dd", "2008-03-02"},
        {dt, "mmmm yyyy", "mars 2008"},
        {dt, "dddd", "dimanche"},
        {dt, "hh:mm", "14:05"},
        {dt, "Short Date", "02/03/2008"},
        {dt, "Long Time", "14:05:09"},
        {1234567.891, "#,##0.00", "1" + QString(nbsp) + "234" + QString(nbsp) + "567,89"},
        {0.5, "0.00", "0,50"},
        {0.5, "#.##", ",5"},
        {-3.14159, "0.0", "-3,1"},
        {2.5, "0", "3"},
        {42, "00000", "00042"},
        {0.125, "0%", "13%"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zéro\"", "zéro"},
        {1, "Yes/No", "Oui"},
        {0, "True/False", "Faux"},
        {1234.5, "Standard", "1" + QString(nbsp) + "234,50"},
        {QString("Dupont"), ">", "DUPONT"},
        {QString("12,5"), "0.00", "12,50"},
    };
    for (const auto& c : cases) EXPECT_EQ(jet::formatValue(c.value, QString::fromUtf8(c.pattern)), c.expected) << c.pattern;

    EXPECT_EQ(jet::textForm(qint64(-1), engine::dbBoolean), "Vrai");
    EXPECT_EQ(jet::textForm(qint64(1234500), engine::dbCurrency), "123.45");
    EXPECT_EQ(jet::textForm(qint64(-10000), engine::dbCurrency), "-1");
    EXPECT_EQ(jet::textForm(36526.5, engine::dbDate), "01/01/2000 12:00:00");
    EXPECT_EQ(jet::textForm(0.1 + 0.2, engine::dbDouble), "0.3");
    EXPECT_EQ(jet::textForm(2.0, engine::dbDouble), "2");
}
