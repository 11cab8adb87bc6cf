#include "ZoneGuard.h"
#include "engine/Dao.h"
#include "engine/Storage.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <functional>

using namespace engine;

TEST(Storage, DatesRoundTripAndOrder) {
    const QDateTime a = storage::wallClock(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime b = storage::wallClock(QDate(2000, 1, 1), QTime(13, 45, 10));
    const QDateTime c = storage::wallClock(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_DOUBLE_EQ(storage::dateToDays(a), 36526.0);
    EXPECT_EQ(storage::daysToDate(storage::dateToDays(b)), b);
    EXPECT_EQ(storage::daysToDate(storage::dateToDays(c)), c);
    EXPECT_LT(storage::dateToDays(a), storage::dateToDays(b));
    EXPECT_EQ(storage::parseLiteralDate("01/02/2000"), storage::wallClock(QDate(2000, 1, 2), QTime(0, 0)));
    EXPECT_EQ(storage::parseUserDate("01/02/2000 10:30"), storage::wallClock(QDate(2000, 2, 1), QTime(10, 30)));
    EXPECT_FALSE(storage::parseUserDate("31/02/2000").isValid());
    EXPECT_EQ(storage::dateText(b), "01/01/2000 13:45:10");
}

TEST(Storage, DatesAreWallClockTimesWhateverTheZone) {
    // 31/03/2024 02:30 does not exist in Paris, whose clocks go from 02:00 to 03:00 that night; a
    // stored date has no zone and reads as it was written.
    const enginetest::ZoneGuard paris("Europe/Paris");
    const double days = storage::dateToDays(storage::wallClock(QDate(2024, 3, 31), QTime(2, 30)));
    const QDateTime read = storage::daysToDate(days);
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.date(), QDate(2024, 3, 31));
    EXPECT_EQ(read.time(), QTime(2, 30));
    EXPECT_EQ(storage::dateText(read), "31/03/2024 02:30:00");
    EXPECT_DOUBLE_EQ(storage::dateToDays(storage::parseUserDate("31/03/2024 02:30")), days);
    EXPECT_DOUBLE_EQ(storage::dateToDays(storage::parseLiteralDate("03/31/2024 02:30")), days);
    EXPECT_DOUBLE_EQ(storage::toStorage(QString("31/03/2024 02:30"), dbDate).toDouble(), days);
    EXPECT_EQ(storage::fromStorage(days, dbDate).toDateTime().time(), QTime(2, 30));
}

// A column read straight from a statement gives what fromStorage gives for the same stored value,
// for every field type and whatever class SQLite kept the value in.
TEST(Storage, ColumnsReadAsFromStorage) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT NULL, 0, -1, 1, 255, 70000, -2147483649, 123456789, -50000, 1234567890123456, "
                                 "9007199254740991, -9007199254740991, 9007199254740993, 9223372036854775807, "
                                 "36526.5, -1.25, 0.0, 1e300, 'texte', '12,5', '36526', '', x'00ff41', "
                                 // Texts of every UTF-8 length, a byte order mark, and bytes that
                                 // are not UTF-8 (cut, overlong, a surrogate, past U+10FFFF).
                                 "'éàü ça Ω 😀 ' || printf('%.100c', 'x'), CAST(x'efbbbf41' AS TEXT), CAST(x'61c3' AS TEXT), "
                                 "CAST(x'c0af41' AS TEXT), CAST(x'eda080' AS TEXT), CAST(x'f4908080' AS TEXT), CAST(x'efbfbe' AS TEXT), "
                                 "CAST(x'41f09f98' AS TEXT)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    for (int type = 1; type <= 23; ++type) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            QVariant stored;
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: stored = QVariant(qint64(sqlite3_column_int64(s, c))); break;
                case SQLITE_FLOAT: stored = QVariant(sqlite3_column_double(s, c)); break;
                case SQLITE_TEXT: stored = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)))); break;
                case SQLITE_BLOB:
                    stored = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
                    break;
                default: break;
            }
            const QVariant expected = storage::fromStorage(stored, type);
            const QVariant read = storage::fromColumn(s, c, type);
            EXPECT_EQ(read.typeId(), expected.typeId()) << "type " << type << ", column " << c;
            EXPECT_EQ(read, expected) << "type " << type << ", column " << c;

            // Assigned over a value already there: a text whose memory is its own (and is used
            // again), a text shared with a copy held elsewhere (which must not change), a text
            // far larger than the new one, a number, Null.
            const QVariant shared(QStringLiteral("partagé"));
            const std::function<QVariant()> befores[] = {
                [] {
                    QVariant v(QStringLiteral("abc"));
                    static_cast<QString*>(v.data())->reserve(512);
                    return v;
                },
                [&] { return shared; },
                [] { return QVariant(QString(5000, QLatin1Char('z'))); },
                [] { return QVariant(42); },
                [] { return QVariant(); },
            };
            for (const auto& before : befores) {
                QVariant target = before();
                const char* over = target.typeName();
                storage::assignColumn(target, s, c, type);
                EXPECT_EQ(target.typeId(), expected.typeId()) << "type " << type << ", column " << c << ", over " << over;
                EXPECT_EQ(target, expected) << "type " << type << ", column " << c << ", over " << over;
            }
            EXPECT_EQ(shared.toString(), QStringLiteral("partagé"));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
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
