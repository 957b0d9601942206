/*
 * Runs the same storage round-trip tests once on SQLite and once on PostgreSQL, chosen by the test
 * parameter. SetUp opens an SQLite file in a temporary directory, or a scratch PostgreSQL database
 * when one is configured, and creates the schema before each test. The tests insert rows through
 * insert() and read them back through query(). query() takes a column type for each selected
 * column and returns typed values.
 */
#include "scratchdatabase.h"
#include "storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The same rows stored through either database come back as they went in.
class StorageTest : public testing::TestWithParam<Storage::Dialect> {
protected:
    void SetUp() override
    {
        // The SQLite file lives in a QTemporaryDir member, so it is removed when the fixture is
        // destroyed.
        if (GetParam() == Storage::Dialect::SQLite) {
            storage = Storage::open(u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs));
        } else {
            postgres = ScratchDatabase::create();
            if (!postgres) {
                // With no database configured the PostgreSQL cases are skipped, unless the run
                // demands PostgreSQL, in which case they fail.
                if (ScratchDatabase::requiredByThisRun()) {
                    FAIL() << "ORVA_TEST_POSTGRES_URL is not set but this run requires PostgreSQL";
                }
                GTEST_SKIP() << "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
            }
            storage = Storage::open(postgres->url());
        }
        storage->createSchema();
    }

    QList<QVariantList> operations()
    {
        // Ordering by LogId returns rows in insertion order, so they can be compared with the
        // input by index.
        return storage->query(u"SELECT MobileID, Target, OperateContent, OperateScribe FROM OperationLog ORDER BY LogId"_qs, {},
                              {{u"MobileID"_qs, ColumnType::Integer},
                               {u"Target"_qs, ColumnType::Text},
                               {u"OperateContent"_qs, ColumnType::Text},
                               {u"OperateScribe"_qs, ColumnType::Text}})
            .rows;
    }

    QTemporaryDir directory;
    std::unique_ptr<ScratchDatabase> postgres;
    std::unique_ptr<Storage> storage;
};

TEST_P(StorageTest, InsertedTextsComeBackUnchanged)
{
    const QStringList columns = {u"MobileID"_qs, u"Target"_qs, u"OperateContent"_qs, u"OperateScribe"_qs};
    // The texts mix tabs, line breaks, backslash sequences, quotes, non-ASCII characters, a null
    // cell, an empty string and the literal word NULL. Each cell must keep both its null-ness and
    // its text.
    const QList<QVariantList> rows = {
        {qint64(1), u"tab\there"_qs, u"line\nbreak\r\nand return"_qs, u"back\\slash \\N \\t"_qs},
        {qint64(2), u"车辆 \"引号\" '单引号'"_qs, u"{逗号,括号}"_qs, QVariant()},
        {qint64(3), QString(), u""_qs, u"NULL"_qs},
    };
    storage->insert(u"OperationLog"_qs, columns, rows);
    const QList<QVariantList> stored = operations();
    ASSERT_EQ(stored.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype column = 0; column < columns.size(); ++column) {
            EXPECT_EQ(stored[i][column].isNull(), rows[i][column].isNull()) << "row " << i << " column " << column;
            EXPECT_EQ(stored[i][column].toString(), rows[i][column].toString()) << "row " << i << " column " << column;
        }
    }
}

TEST_P(StorageTest, NumbersAndTimesComeBackExactly)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so any trip through
    // floating point would change it. 1e300 and -0.0000001 test the ends of the real range.
    storage->insert(u"GpsTrack"_qs, {u"MobileID"_qs, u"GpsTime"_qs, u"Longitude"_qs, u"Mileages"_qs},
                    {{qint64(9007199254740993), u"2026-12-13 23:59:59"_qs, 113.123456789012, 0.1},
                     {qint64(-1), u"2026-01-01 00:00:00"_qs, -0.0000001, 1e300}});
    // Descending time order puts the first inserted row first, matching the expectations below.
    const ResultSet stored = storage->query(u"SELECT MobileID, GpsTime, Longitude, Mileages FROM GpsTrack ORDER BY GpsTime DESC"_qs, {},
                                            {{u"MobileID"_qs, ColumnType::Integer},
                                             {u"GpsTime"_qs, ColumnType::DateTime},
                                             {u"Longitude"_qs, ColumnType::Real},
                                             {u"Mileages"_qs, ColumnType::Real}});
    ASSERT_EQ(stored.rows.size(), 2);
    EXPECT_EQ(stored.rows[0], (QVariantList{qint64(9007199254740993), u"2026-12-13 23:59:59"_qs, 113.123456789012, 0.1}));
    EXPECT_EQ(stored.rows[1], (QVariantList{qint64(-1), u"2026-01-01 00:00:00"_qs, -0.0000001, 1e300}));
}

TEST_P(StorageTest, RefusedRowsLeaveNothingAndTheConnectionUsable)
{
    const QStringList columns = {u"MobileID"_qs, u"GpsTime"_qs};
    // Both rows share MobileID 1, and the test expects that to be refused with a StorageError.
    // Because the insert runs inside inTransaction, neither row may stay behind.
    EXPECT_THROW(storage->inTransaction([&] {
        storage->insert(u"LastGpsLog"_qs, columns, {{qint64(1), u"2026-12-13 08:00:00"_qs}, {qint64(1), u"2026-12-13 08:00:01"_qs}});
    }),
                 StorageError);

    // A plain insert after the failure proves the connection still works. The query must then see
    // only MobileID 2.
    storage->insert(u"LastGpsLog"_qs, columns, {{qint64(2), u"2026-12-13 08:00:02"_qs}});
    const ResultSet stored = storage->query(u"SELECT MobileID FROM LastGpsLog"_qs, {}, {{u"MobileID"_qs, ColumnType::Integer}});
    EXPECT_EQ(stored.rows, (QList<QVariantList>{{qint64(2)}}));
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, testing::Values(Storage::Dialect::SQLite, Storage::Dialect::PostgreSQL),
                         [](const testing::TestParamInfo<Storage::Dialect>& dialect) {
                             return dialect.param == Storage::Dialect::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
