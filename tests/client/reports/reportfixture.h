#pragma once

#include "datamoduleparts.h"
#include "seededappserver.h"
#include "statisticsreport.h"
#include "storage.h"

#include <gtest/gtest.h>

// A seeded fleet whose last positions are only these, 1 to 3 December 2026:
// - vehicle 1: the 1st at 18:00 (mileage 1234.565), the 3rd at 20:00 and, later that day, its
//   current position at 21:00 (1310);
// - vehicle 2: 30 November (outside), the 2nd (500) and the 3rd (560.5);
// - vehicle 3: nothing; vehicle 4, not listed, the 1st.
// The data module is signed in as admin.
class ReportFixture : public testing::Test, protected DataModuleParts {
protected:
    static void SetUpTestSuite()
    {
        fleet = SeededAppServer::start(3, 6, [](const QString& url) {
                    std::unique_ptr<Storage> storage = Storage::open(url);
                    storage->execute(u"DELETE FROM EveryDayLastGpsLog"_qs, {});
                    storage->execute(u"DELETE FROM LastGpsLog"_qs, {});
                    const QStringList columns = {u"MobileID"_qs, u"GpsTime"_qs, u"Recvtime"_qs, u"Mileages"_qs};
                    const auto fix = [](int vehicle, const QString& received, double mileage) {
                        const QString gps = received.left(17) + u"00"_qs;
                        return QVariantList{vehicle, gps, received, mileage};
                    };
                    QList<QVariantList> daily = {fix(1, u"2026-12-01 18:00:05"_qs, 1234.565), fix(1, u"2026-12-03 20:00:05"_qs, 1300),
                                                 fix(2, u"2026-11-30 09:00:05"_qs, 450), fix(2, u"2026-12-02 09:00:05"_qs, 500),
                                                 fix(2, u"2026-12-03 09:00:05"_qs, 560.5), fix(4, u"2026-12-01 08:00:05"_qs, 10)};
                    for (QVariantList& row : daily) {
                        row.insert(1, row[2].toString().left(10));
                    }
                    storage->insert(u"EveryDayLastGpsLog"_qs, QStringList{u"MobileID"_qs, u"LogDay"_qs} + columns.mid(1), daily);
                    storage->insert(u"LastGpsLog"_qs, columns, {fix(1, u"2026-12-03 21:00:05"_qs, 1310)});
                }).release();
    }

    static void TearDownTestSuite() { delete fleet; }

    void SetUp() override
    {
        ASSERT_NE(fleet, nullptr);
        config.DBServerPort = fleet->port();
        log.makeCurrent();
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15, 42)));
        ASSERT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    }

    // Vehicles 1 to 3, the first plate in lower case as a grid may hold it.
    static QList<Tcar_dianming_list> threeVehicles()
    {
        return {{u"1"_qs, u"粤A00001"_qs}, {u"2"_qs, u"粤A00002"_qs}, {u"3"_qs, u"粤A00003"_qs}};
    }

    ReportServices services() { return {dm, wait, prompter, clock}; }

    static inline SeededAppServer* fleet = nullptr;
};
