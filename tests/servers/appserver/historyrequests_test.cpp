/*
 * Wires a seeded SQLite storage, a SessionStore and a StatementCatalogue that shares a
 * UserConcurrency with a bound of 2. The test enters that counter itself for "admin" to fill that
 * user's slots. A history page then gets 429 only while both of admin's slots are held. Another
 * user is unaffected, and each page that ran has given its slot back.
 */
#include "clock.h"
#include "seed.h"
#include "sessionstore.h"
#include "statementcatalogue.h"
#include "userconcurrency.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each user's history pages running at once are bounded; the test holds a user's slots as that
// user's other requests would.
class HistoryRequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Fails the test before use if the temporary folder could not be made.
        ASSERT_TRUE(directory.isValid());
        storage = Storage::open(u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs));
        storage->createSchema();
        SeedOptions options;
        options.customers = 2;
        options.vehicles = 4;
        options.trackDays = 1;
        options.password = u"pw"_qs;
        SeedFleet(*storage, options, clock.now());
        sessions = std::make_unique<SessionStore>(*storage, clock);
        // The catalogue gets a pointer to the same counter the test enters directly.
        catalogue = std::make_unique<StatementCatalogue>(*storage, *sessions, &historyRequests);
    }

    // Opens a session for the user and looks it up. A null result fails the ASSERT in the test.
    std::shared_ptr<const ClientSession> session(const QString& user) { return sessions->find(sessions->open(user)); }

    // The status the page is answered with.
    int page(const ClientSession& session)
    {
        // One history page of up to 100 rows for vehicle 2 over a wide time window.
        const QString sql = u"SELECT * FROM GpsTrack WHERE MobileID=2 AND (GpsTime,GpsId)>('2000-01-01 00:00:00',0) AND "
                            u"GpsTime<='2099-01-01 00:00:00' ORDER BY GpsTime,GpsId LIMIT 100"_qs;
        // A refusal comes as a StatementError carrying its HTTP status. Success is reported as
        // 200.
        try {
            catalogue->run(u"DSP_History", StatementMode::Open, sql, &session);
            return 200;
        } catch (const StatementError& refused) {
            return refused.status();
        }
    }

    SystemClock clock;
    QTemporaryDir directory;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<SessionStore> sessions;
    // Declared before catalogue, so it is built before the catalogue and destroyed after it.
    UserConcurrency historyRequests{2};
    std::unique_ptr<StatementCatalogue> catalogue;
};

TEST_F(HistoryRequestsTest, AUserAtTheBoundIsRefusedOthersAreNot)
{
    const std::shared_ptr<const ClientSession> admin = session(u"admin"_qs);
    const std::shared_ptr<const ClientSession> watcher = session(u"watcher"_qs);
    ASSERT_TRUE(admin && watcher);
    EXPECT_EQ(page(*admin), 200);

    ASSERT_TRUE(historyRequests.tryEnter(u"admin"_qs));
    // With one slot held the page still fits in the second slot.
    EXPECT_EQ(page(*admin), 200);
    ASSERT_TRUE(historyRequests.tryEnter(u"admin"_qs));
    // Both slots are held, so admin is refused while watcher, counted apart, is not.
    EXPECT_EQ(page(*admin), 429);
    EXPECT_EQ(page(*watcher), 200);
    historyRequests.leave(u"admin"_qs);
    EXPECT_EQ(page(*admin), 200);

    historyRequests.leave(u"admin"_qs);

    // Every page answered gave its slot back.
    EXPECT_TRUE(historyRequests.tryEnter(u"admin"_qs));
    EXPECT_TRUE(historyRequests.tryEnter(u"admin"_qs));
    EXPECT_FALSE(historyRequests.tryEnter(u"admin"_qs));
}

} // namespace
