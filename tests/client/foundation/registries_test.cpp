/*
 * Tests Registries and its parts, which own the loaded vehicles and customers and look them up by
 * id, terminal number and plate. Vehicles are kept in load order under their id as text, and a
 * separate terminal index keeps the first vehicle added for each terminal. The keyed terminal
 * lookup ignores case but not blanks, while the scan trims blanks but keeps case. A randomised
 * test checks the scan against a plain ordered loop.
 */
#include "registries.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds an owned vehicle record with only the fields that the lookups read.
std::unique_ptr<TCarInfo> car(int id, const QString& plate, const QString& terminal)
{
    auto info = std::make_unique<TCarInfo>();
    info->vehicleId = id;
    info->plate = plate;
    info->terminalNumber = terminal;
    return info;
}

class RegistriesTest : public testing::Test {
protected:
    TCarInfo* add(int id, const QString& plate, const QString& terminal)
    {
        // AddVehicle takes ownership and returns the stored pointer. The terminal is passed again
        // as the key for the terminal index.
        return registries.AddVehicle(car(id, plate, terminal), terminal);
    }

    Registries registries;
};

TEST_F(RegistriesTest, KeepsLoadOrderAndFindsById)
{
    TCarInfo* first = add(7, u"粤A1"_qs, u"100"_qs);
    TCarInfo* second = add(3, u"粤A2"_qs, u"200"_qs);

    ASSERT_EQ(registries.vehicles.size(), 2);
    EXPECT_EQ(registries.vehicles.at(0), first);
    // Keys are the ids as text, kept in load order rather than sorted.
    EXPECT_EQ(registries.vehicles.keyAt(1), u"3"_qs);
    EXPECT_EQ(registries.FindCarById(3), second);
    EXPECT_EQ(registries.FindCarById(4), nullptr);
}

TEST_F(RegistriesTest, SameTerminalTwiceFirstLoadedWinsInBothLookups)
{
    TCarInfo* first = add(1, u"A"_qs, u"13800000001"_qs);
    TCarInfo* second = add(2, u"B"_qs, u"13800000001"_qs);

    EXPECT_EQ(registries.vehicles.size(), 2);
    // The second vehicle still enters the list, but the terminal index keeps a single entry, the
    // first.
    EXPECT_EQ(registries.terminals.size(), 1);
    EXPECT_EQ(registries.FindCarByTerminal(u"13800000001"_qs), first);
    EXPECT_EQ(registries.FindCarByTerminalScan(u"13800000001"_qs), first);
    EXPECT_NE(first, second);
}

TEST_F(RegistriesTest, ScanTrimsBothSidesButKeyLookupDoesNot)
{
    TCarInfo* padded = add(1, u"A"_qs, u"13800000002  "_qs);

    // A query with leading or trailing blanks or tabs still finds the padded terminal.
    EXPECT_EQ(registries.FindCarByTerminalScan(u"13800000002"_qs), padded);
    EXPECT_EQ(registries.FindCarByTerminalScan(u" 13800000002\t"_qs), padded);
    // The keyed lookup compares the whole stored text, padding included.
    EXPECT_EQ(registries.FindCarByTerminal(u"13800000002"_qs), nullptr);
    EXPECT_EQ(registries.FindCarByTerminal(u"13800000002  "_qs), padded);
}

TEST_F(RegistriesTest, ScanIsCaseSensitiveKeyLookupIsNot)
{
    TCarInfo* lettered = add(1, u"A"_qs, u"ab12"_qs);

    EXPECT_EQ(registries.FindCarByTerminalScan(u"AB12"_qs), nullptr);
    EXPECT_EQ(registries.FindCarByTerminal(u"AB12"_qs), lettered);
}

TEST_F(RegistriesTest, PlateLookupIgnoresCaseButNotBlanks)
{
    add(1, u"粤b12345"_qs, u"1"_qs);
    TCarInfo* second = add(2, u"粤A12345"_qs, u"2"_qs);

    // Case is ignored in both directions: the lower-case query finds the plate stored with upper
    // case, and the upper-case query finds index 0, stored in lower case. A trailing blank finds
    // nothing.
    EXPECT_EQ(registries.FindCarByPlate(u"粤a12345"_qs), second);
    EXPECT_EQ(registries.IndexOfCarByPlate(u"粤B12345"_qs), 0);
    EXPECT_EQ(registries.IndexOfCarByPlate(u"粤B12345 "_qs), -1);
    EXPECT_EQ(registries.FindCarByPlate(u"none"_qs), nullptr);
}

TEST_F(RegistriesTest, ResetEmptiesEverything)
{
    add(1, u"A"_qs, u"1"_qs);
    // A customer and another client record are added too, so the reset can be seen to reach every
    // collection.
    registries.customers.Add(u"31"_qs, std::make_unique<TConsumerInfo>());
    registries.otherClients.append(TGpsClientInfo{});

    registries.ResetRegistries();

    EXPECT_TRUE(registries.vehicles.isEmpty());
    EXPECT_EQ(registries.terminals.size(), 0);
    EXPECT_TRUE(registries.customers.isEmpty());
    EXPECT_TRUE(registries.otherClients.isEmpty());
    EXPECT_EQ(registries.FindCarByTerminalScan(u"1"_qs), nullptr);
    EXPECT_EQ(registries.FindCarById(1), nullptr);
}

TEST(CustomerRegistry, KeysIgnoreCaseAndFirstWins)
{
    CustomerRegistry customers;
    auto first = std::make_unique<TConsumerInfo>();
    first->contactName = u"first"_qs;
    customers.Add(u"ab"_qs, std::move(first));
    customers.Add(u"AB"_qs, std::make_unique<TConsumerInfo>());

    // Both entries are stored, but Find returns the one added first among keys that match without
    // regard to case.
    EXPECT_EQ(customers.size(), 2);
    ASSERT_NE(customers.Find(u"Ab"_qs), nullptr);
    EXPECT_EQ(customers.Find(u"Ab"_qs)->contactName, u"first"_qs);
}

// The indexed scan must answer exactly what the ordered scan over the registry answers.
TEST(VehicleRegistry, IndexedScanAgreesWithOrderedScan)
{
    // A fixed seed makes every run draw the same terminals.
    std::mt19937 random(20261212);
    // Terminals are three characters from a small alphabet with both cases, padded with blanks or
    // tabs. Among 2000 vehicles, duplicates, case pairs and padded twins are therefore common.
    const QStringList pads = {u""_qs, u" "_qs, u"\t"_qs, u"  "_qs};
    const QString letters = u"0123aB"_qs;
    auto terminal = [&] {
        QString text;
        for (int i = 0; i < 3; ++i) {
            text += letters[qsizetype(random() % letters.size())];
        }
        return pads[qsizetype(random() % pads.size())] + text + pads[qsizetype(random() % pads.size())];
    };

    VehicleRegistry registry;
    for (int id = 1; id <= 2000; ++id) {
        registry.Add(QString::number(id), car(id, QString(), terminal()));
    }
    // The reference answer is the first vehicle in load order whose trimmed terminal equals the
    // trimmed query.
    auto orderedScan = [&](const QString& wanted) -> TCarInfo* {
        for (qsizetype i = 0; i < registry.size(); ++i) {
            if (registry.at(i)->terminalNumber.trimmed() == wanted.trimmed()) {
                return registry.at(i);
            }
        }
        return nullptr;
    };
    for (int probe = 0; probe < 500; ++probe) {
        const QString wanted = terminal();
        ASSERT_EQ(registry.FindCarByTerminalScan(wanted), orderedScan(wanted)) << wanted.toStdString();
    }
}

} // namespace
