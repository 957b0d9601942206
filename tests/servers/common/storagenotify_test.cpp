/*
 * Tests change notification through Storage's notify and listen against a live PostgreSQL
 * database, and checks that SQLite refuses to listen. Listener and sender are separate Storage
 * connections. PumpUntil runs the event loop until its condition holds or its time runs out, and
 * listener callbacks fire only while that loop runs.
 */
#include "pumpuntil.h"
#include "storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StorageNotifyTest : public testing::Test {
protected:
    void SetUp() override
    {
        url = qEnvironmentVariable("ORVA_TEST_POSTGRES_URL");
        if (url.isEmpty()) {
            // Skipping is allowed only when the run does not set ORVA_TEST_REQUIRE_POSTGRES to 1.
            if (qEnvironmentVariableIntValue("ORVA_TEST_REQUIRE_POSTGRES") == 1) {
                FAIL() << "ORVA_TEST_POSTGRES_URL is not set but this run requires PostgreSQL";
            }
            GTEST_SKIP() << "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
        }
    }

    QString url;
};

TEST_F(StorageNotifyTest, ListenerHearsCommittedNotificationsOfItsChannelOnly)
{
    const std::unique_ptr<Storage> listener = Storage::open(url);
    const std::unique_ptr<Storage> sender = Storage::open(url);
    QStringList heard;
    listener->listen(u"orva_test_a"_qs, [&](const QString& payload) { heard.append(payload); });

    sender->transaction();
    sender->notify(u"orva_test_a"_qs, u"in a transaction"_qs);
    sender->notify(u"orva_test_b"_qs, u"another channel"_qs);
    // A notification sent inside an open transaction must not arrive during 300 ms of pumping
    // before the commit.
    EXPECT_FALSE(PumpUntil([&] { return !heard.isEmpty(); }, 300)) << "heard before the commit";
    sender->commit();
    sender->transaction();
    // A notification in a rolled-back transaction must never arrive, while one sent outside any
    // transaction must.
    sender->notify(u"orva_test_a"_qs, u"rolled back"_qs);
    sender->rollback();
    sender->notify(u"orva_test_a"_qs, u"alone 位置"_qs);

    ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 2; }));
    // Extra pumping after the two expected payloads gives any stray notification time to arrive,
    // so the exact comparison also catches the other channel and the rolled-back payload.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(heard, (QStringList{u"in a transaction"_qs, u"alone 位置"_qs}));
}

TEST(StorageNotify, SQLiteCannotListen)
{
    QTemporaryDir directory;
    const std::unique_ptr<Storage> storage = Storage::open(u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs));
    EXPECT_THROW(storage->listen(u"orva_test"_qs, [](const QString&) {}), StorageError);
}

} // namespace
