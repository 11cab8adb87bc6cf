#include "engine/Dao.h"
#include "engine/Storage.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Storage, DatesRoundTripAndOrder) {
    const QDateTime a(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime b(QDate(2000, 1, 1), QTime(13, 45, 10));
    const QDateTime c(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_DOUBLE_EQ(storage::dateToDays(a), 36526.0);
    EXPECT_EQ(storage::daysToDate(storage::dateToDays(b)), b);
    EXPECT_EQ(storage::daysToDate(storage::dateToDays(c)), c);
    EXPECT_LT(storage::dateToDays(a), storage::dateToDays(b));
    EXPECT_EQ(storage::parseLiteralDate("01/02/2000"), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
    EXPECT_EQ(storage::parseUserDate("01/02/2000 10:30"), QDateTime(QDate(2000, 2, 1), QTime(10, 30)));
    EXPECT_FALSE(storage::parseUserDate("31/02/2000").isValid());
    EXPECT_EQ(storage::dateText(b), "01/01/2000 13:45:10");
}

TEST(Storage, ConversionsAndRefusals) {
    EXPECT_EQ(storage::toStorage(true, dbBoolean).toLongLong(), -1);
    EXPECT_EQ(storage::toStorage(QString("12,5"), dbInteger).toLongLong(), 12);  // half to even
    EXPECT_EQ(storage::toStorage(13.5, dbInteger).toLongLong(), 14);
    EXPECT_EQ(storage::toStorage(QString("0.1"), dbCurrency).toLongLong(), 1000);
    EXPECT_EQ(storage::toStorage(QString("-12.34565"), dbCurrency).toLongLong(), -123456);
    EXPECT_EQ(storage::currencyText(-123456), "-12.3456");
    EXPECT_TRUE(storage::toStorage(QVariant(), dbLong).isNull());
    struct Bad { QVariant v; int type; int number; };
    const Bad bad[] = {{QString("abc"), dbLong, 3464}, {70000, dbInteger, 3349}, {256, dbByte, 3349},
                       {QString("pas une date"), dbDate, 3464}, {-1, dbByte, 3349}};
    for (const auto& b : bad) {
        try {
            storage::toStorage(b.v, b.type);
            ADD_FAILURE() << b.v.toString().toStdString();
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), b.number) << b.v.toString().toStdString();
        }
    }
}
