/*
 * Tests the TDM data module against a seeded application server on a local port. The tests cover
 * sign-in outcomes, loading vehicles and customers for each user's watch scope, the command
 * catalogue, configuration rows and the version check. They also cover password changes,
 * SignInFlow and LoginDialog, and behaviour behind a slow relay and a server that ends idle
 * sessions. TdmTest starts the server once per suite and points config.DBServerPort at it before
 * each test. Pointing that port at a closed one stands for an unreachable server. Wrapping
 * ProviderClient classes count round trips or strip columns so that the same server can play other
 * roles.
 */
#include "datamoduleparts.h"
#include "heldinputwait.h"
#include "inifile.h"
#include "logindialog.h"
#include "passwordchangedialog.h"
#include "passwords.h"
#include "programversion.h"
#include "reminderflags.h"
#include "seededappserver.h"
#include "signinflow.h"
#include "slowrelay.h"
#include "storage.h"
#include "testtcpserver.h"
#include "updaterhandover.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// This build's version parts. Writing them into sysconfig.ini makes the version check find the
// running version listed.
const QString V1 = QString::fromLatin1(ProgramVersion::Major);
const QString V2 = QString::fromLatin1(ProgramVersion::Minor);
const QString V3 = QString::fromLatin1(ProgramVersion::Patch);

// A seeded fleet (6 vehicles of customers 28 and 29, customer 27 without vehicles) and a data
// module pointed at its server.
class TdmTest : public testing::Test, protected DataModuleParts {
protected:
    static void SetUpTestSuite()
    {
        // The callback adds four users beside the server's own seed, one for each watch scope
        // under test. Each of them signs in with "pw".
        fleet = SeededAppServer::start(3, 6, [](const QString& url) {
                    std::unique_ptr<Storage> storage = Storage::open(url);
                    QStringList many;
                    // Listed from 450 down to 1, so the vehicles that exist are met in descending
                    // order and the first one loaded is 6.
                    for (int id = 450; id >= 1; --id) {
                        many << QString::number(id);
                    }
                    // The "bylist" range holds an empty item and a non-number, so the test can
                    // check how the load treats them.
                    for (const auto& [name, type, range] :
                         {std::tuple{u"bylist"_qs, u"1"_qs, u"4,1,,x,2"_qs}, std::tuple{u"bymany"_qs, u"1"_qs, many.join(u',')},
                          std::tuple{u"bytwo"_qs, u"2"_qs, u"2,5"_qs}, std::tuple{u"changer"_qs, u"2"_qs, u"2"_qs}}) {
                        storage->execute(u"INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, "
                                         "User_WatchRangeType, User_RangerList) VALUES (?, ?, 0, 2, ?, ?)"_qs,
                                         {name, Passwords::hash(u"pw"_qs), type, range});
                    }
                }).release();
    }

    static void TearDownTestSuite() { delete fleet; }

    void SetUp() override
    {
        // If the server failed to start, every test stops here instead of talking to nothing.
        ASSERT_NE(fleet, nullptr);
        config.DBServerPort = fleet->port();
        // Makes this fixture's log current before any call writes to it, so that logged() sees
        // only this test's messages.
        log.makeCurrent();
    }

    void load(const QString& user)
    {
        // Signs in, counts the vehicles and loads vehicles and then customers. Every test sets
        // VehicleTotal from GetDataCount before FlushCarInfoList.
        ASSERT_EQ(dm.CheckLogin(user, u"pw"_qs), 1);
        dm.VehicleTotal = dm.GetDataCount();
        dm.FlushCarInfoList();
        dm.FlushConsumerInfoList();
    }

    static SeededAppServer* fleet;
};

SeededAppServer* TdmTest::fleet = nullptr;

// The return values are 1 for signed in and -1 for an unknown name or a wrong password. A disabled
// user gets -2, but only with the right password, since "retired" with a wrong one gets -1. An
// unreachable server gives 0.
TEST_F(TdmTest, CheckLoginTellsEachOutcome)
{
    EXPECT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    EXPECT_EQ(dm.UserType, 1);
    EXPECT_EQ(dm.LoginUser, u"admin"_qs);
    EXPECT_EQ(dm.CheckLogin(u"admin"_qs, u"wrong"_qs), -1);
    EXPECT_EQ(dm.CheckLogin(u"nobody"_qs, u"pw"_qs), -1);
    EXPECT_EQ(dm.CheckLogin(u"retired"_qs, u"wrong"_qs), -1);
    EXPECT_EQ(dm.CheckLogin(u"retired"_qs, u"pw"_qs), -2);
    // closedPort gives a port with no listener, so the connection attempt fails.
    config.DBServerPort = TestTcpServer::closedPort();
    EXPECT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 0);
    EXPECT_FALSE(provider.Connected());
    const QStringList messages = logged();
    // There is one message per failing call, in call order. Index 3 is the disabled user and index
    // 4 is the connection failure, whose detail varies.
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages[0], u"登录数据库:用户名或者密码错误！"_qs);
    EXPECT_EQ(messages[3], u"登录数据库:用户名被禁用！"_qs);
    EXPECT_TRUE(messages[4].startsWith(u"登录数据库:"_qs));
}

TEST_F(TdmTest, CustomerScopeLoadsVehiclesAndCustomersWithTheHeadOffice)
{
    load(u"admin"_qs);
    // The admin's range type "0" loads every vehicle and every customer. That includes customer
    // 27, which has no vehicles and is the head office.
    EXPECT_EQ(dm.RangeType, u"0"_qs);
    EXPECT_EQ(dm.VehicleTotal, 6);
    EXPECT_EQ(registries.vehicles.size(), 6);
    EXPECT_EQ(dm.CustomerIdList, (QStringList{u"27"_qs, u"28"_qs, u"29"_qs}));
    EXPECT_EQ(registries.customers.size(), 3);
    ASSERT_NE(registries.customers.Find(u"27"_qs), nullptr);
    EXPECT_EQ(registries.customers.Find(u"27"_qs)->contractNumber, u"总部"_qs);

    // The terminal lookup and the id lookup must return the same stored object, not copies.
    const TCarInfo* car = registries.FindCarByTerminal(u"13800000001"_qs);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car, registries.FindCarById(1));
    EXPECT_EQ(car->plate, u"粤A00001"_qs);
    // The owner name is filled from the first contact when loaded.
    EXPECT_EQ(car->ownerName, car->contact1);
    EXPECT_EQ(car->phone3, QString());
    EXPECT_EQ(car->terminalModelCode, 2);
    EXPECT_EQ(car->monitoringState, MonitoringState::NotMonitored);
    EXPECT_TRUE(car->installationTime.isValid());
    EXPECT_FALSE(car->contractNumber.isEmpty());
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
}

TEST_F(TdmTest, VehicleScopeCollectsCustomersAndStopsAtAKeyThatIsNoNumber)
{
    load(u"bylist"_qs);
    // The count takes all five list items, the empty one and "x" included, while only two vehicles
    // load.
    EXPECT_EQ(dm.VehicleTotal, 5);
    // 4 and 1 load, the empty item is skipped, "x" stops the load; customers in first-seen order.
    EXPECT_EQ(registries.vehicles.size(), 2);
    EXPECT_EQ(registries.vehicles.keyAt(0), u"4"_qs);
    EXPECT_EQ(dm.CustomerIdList, (QStringList{u"29"_qs, u"28"_qs}));
    EXPECT_EQ(registries.customers.size(), 2);
    // The server refuses the statement built for "x", and that refusal is what ends the load and
    // appears in the log.
    EXPECT_TRUE(logged().contains(u"FlushCarInfoList:statement not allowed"_qs));
}

// Counts the round trips of the real provider it passes everything on to.
class RoundTripCounter final : public ProviderClient {
public:
    explicit RoundTripCounter(ProviderClient& inner)
        : m_inner(inner)
    {
    }

    void ConnectServer(const QString& host, quint16 port) override { m_inner.ConnectServer(host, port); }
    void DisconnectServer() override { m_inner.DisconnectServer(); }
    bool Connected() const override { return m_inner.Connected(); }
    void RenewSessionWith(const QString& provider, const QString& sql) override { m_inner.RenewSessionWith(provider, sql); }
    ProviderRows open(const QString& provider, const QString& sql) override
    {
        // Only open, execute and openBatch count as a round trip. Connecting and session renewal
        // pass through uncounted.
        ++roundTrips;
        return m_inner.open(provider, sql);
    }
    qint64 execute(const QString& provider, const QString& sql) override
    {
        ++roundTrips;
        return m_inner.execute(provider, sql);
    }
    QList<ProviderRows> openBatch(const QString& provider, const QStringList& sqls) override
    {
        ++roundTrips;
        return m_inner.openBatch(provider, sqls);
    }

    int roundTrips = 0;

private:
    ProviderClient& m_inner;
};

TEST_F(TdmTest, VehicleScopeLoadsManyVehiclesToARoundTrip)
{
    RoundTripCounter counter(provider);
    TDM counted(counter, wait, config, registries, clock);
    ASSERT_EQ(counted.CheckLogin(u"bymany"_qs, u"pw"_qs), 1);
    counted.VehicleTotal = counted.GetDataCount();
    // Reset after sign-in and counting, so only the requests of FlushCarInfoList are counted.
    counter.roundTrips = 0;
    counted.FlushCarInfoList();
    // All 450 listed numbers go to the server in three requests rather than one per number.
    EXPECT_EQ(counter.roundTrips, 3) << "450 vehicle numbers in batches of " << ProviderClient::MaxBatch;
    // Only 6 of the listed numbers exist; they load in the order of the list.
    ASSERT_EQ(registries.vehicles.size(), 6);
    EXPECT_EQ(registries.vehicles.keyAt(0), u"6"_qs);
    counter.roundTrips = 0;
    counted.FlushConsumerInfoList();
    // The two customers of the six vehicles, 28 and 29, load in a single request.
    EXPECT_EQ(counter.roundTrips, 1);
    EXPECT_EQ(registries.customers.size(), 2);
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
}

TEST_F(TdmTest, OtherScopeCountsCustomersButLoadsVehicleNumbers)
{
    // Scope "2" with range "2,5" loads those two vehicles but builds no customer list and loads no
    // customers.
    load(u"bytwo"_qs);
    EXPECT_EQ(dm.RangeType, u"2"_qs);
    EXPECT_EQ(registries.vehicles.size(), 2);
    EXPECT_TRUE(dm.CustomerIdList.isEmpty());
    EXPECT_EQ(registries.customers.size(), 0);
}

TEST_F(TdmTest, CommandCatalogueOfTheSignedInUser)
{
    // "dispatcher" comes from the server's own seed, not from the suite's callback.
    ASSERT_EQ(dm.CheckLogin(u"dispatcher"_qs, u"pw"_qs), 1);
    dm.FlushCommandTypeList();
    const CommandCatalogueLists& catalogue = dm.CommandCatalogue;
    // Command codes map to their group, and a code without a group gives an empty value. The
    // rights, codes and names lists are keyed by terminal model, and the seed has three models.
    EXPECT_EQ(catalogue.CommandGroupByCode.value(u"0"_qs), u"1"_qs);
    EXPECT_EQ(catalogue.CommandGroupByCode.value(u"6"_qs), u"3"_qs);
    EXPECT_EQ(catalogue.CommandGroupByCode.value(u"2"_qs), QString());
    EXPECT_EQ(catalogue.RightsByModel.size(), 3);
    EXPECT_TRUE(catalogue.RightsByModel.value(u"1"_qs).startsWith(u"1110"_qs));
    EXPECT_TRUE(catalogue.CodesByModel.value(u"1"_qs).startsWith(u"0,1,2,3,"_qs));
    EXPECT_TRUE(catalogue.NamesByModel.value(u"1"_qs).startsWith(u"点名,GSM定次跟踪,"_qs));
    EXPECT_TRUE(catalogue.CodesByModel.value(u"2"_qs).startsWith(u"0,2,4,"_qs));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(TdmTest, SystemConfigurationRows)
{
    ASSERT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    // Set beforehand so that the assertion below shows the server row overwriting it.
    config.ditu_proxy_ip = u"from file"_qs;
    // The padded name is trimmed before it is matched.
    EXPECT_TRUE(dm.GetProxyParam(u" ditu "_qs));
    EXPECT_EQ(config.ditu_proxy_ip, u"127.0.0.1"_qs);
    EXPECT_EQ(config.ditu_proxy_port, u"3188"_qs);
    EXPECT_TRUE(dm.GetProxyParam(u"neither"_qs));
    QString password;
    EXPECT_TRUE(dm.GetTerminalSetPassword(password));
    EXPECT_EQ(password, u"8888"_qs);

    config.DBServerPort = TestTcpServer::closedPort();
    // With the server unreachable, both reads fail and each one logs its own message, in call
    // order.
    EXPECT_FALSE(dm.GetProxyParam(u"AD"_qs));
    EXPECT_FALSE(dm.GetTerminalSetPassword(password));
    EXPECT_EQ(logged(), (QStringList{u"自动获取网络代理参数出错！"_qs, u"获取终端设置权限参数出错！"_qs}));
}

TEST_F(TdmTest, NewVersionWhenThisOneIsNotListed)
{
    // A fresh empty directory means no sysconfig.ini, so no version is listed and a newer version
    // is reported.
    QTemporaryDir program;
    dm.ConfigPath = program.filePath(u"sysconfig.ini"_qs);
    EXPECT_TRUE(dm.GetNewVersion());
    IniFile file(dm.ConfigPath);
    for (const auto& [key, value] : {std::pair{u"V1"_qs, V1}, std::pair{u"V2"_qs, V2}, std::pair{u"V3"_qs, V3}}) {
        ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, key, value));
    }
    // With this build's three parts listed, no newer version is reported.
    EXPECT_FALSE(dm.GetNewVersion());
    // A V3 that carries quotes and an always-true condition still does not match, so the stored
    // value is compared as literal text.
    ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, u"V3"_qs, V3 + u"' or '1'='1"_qs));
    EXPECT_TRUE(dm.GetNewVersion());
    EXPECT_TRUE(logged().isEmpty());
}

// The real server's rows with some columns taken away, as an older server would answer.
class ColumnDroppingProvider final : public ProviderClient {
public:
    ColumnDroppingProvider(ProviderClient& inner, QStringList dropped)
        : m_inner(inner)
        , m_dropped(std::move(dropped))
    {
    }

    void ConnectServer(const QString& host, quint16 port) override { m_inner.ConnectServer(host, port); }
    void DisconnectServer() override { m_inner.DisconnectServer(); }
    bool Connected() const override { return m_inner.Connected(); }
    qint64 execute(const QString& provider, const QString& sql) override { return m_inner.execute(provider, sql); }
    void RenewSessionWith(const QString& provider, const QString& sql) override { m_inner.RenewSessionWith(provider, sql); }
    ProviderRows open(const QString& provider, const QString& sql) override { return dropped(m_inner.open(provider, sql)); }
    QList<ProviderRows> openBatch(const QString& provider, const QStringList& sqls) override
    {
        QList<ProviderRows> all = m_inner.openBatch(provider, sqls);
        for (ProviderRows& rows : all) {
            rows = dropped(std::move(rows));
        }
        return all;
    }

private:
    // Each named column that is present is removed from the header and from every row at the same
    // index. The index is looked up again per column, so earlier removals cannot shift later ones.
    // Names the rows lack are skipped.
    ProviderRows dropped(ProviderRows rows) const
    {
        for (const QString& column : m_dropped) {
            const qsizetype index = rows.indexOf(column);
            if (index >= 0) {
                rows.columns.removeAt(index);
                for (QVariantList& row : rows.rows) {
                    row.removeAt(index);
                }
            }
        }
        return rows;
    }

    ProviderClient& m_inner;
    QStringList m_dropped;
};

TEST_F(TdmTest, ServerWithoutTheOptionalColumnsLoadsWithDefaults)
{
    // Columns that FlushCarInfoList treats as optional. Without them every vehicle still loads,
    // with default values and no log lines.
    const QStringList optional{u"NJtime"_qs, u"WHtime"_qs, u"BYLC"_qs, u"DQLC"_qs, u"CLZB"_qs, u"Lv1_Name"_qs, u"Lv2_Name"_qs,
                               u"Lv3_Name"_qs, u"Mobile_TypeName"_qs, u"UserMemo"_qs, u"Mobile_SimType"_qs,
                               u"Mobile_UnitTypeName"_qs, u"NetParameter"_qs, u"SMSCenter1"_qs, u"SMSCenter2"_qs,
                               u"DB44_MDT_Type"_qs, u"DB44_CompanyCode"_qs, u"DB44_VehicleRegistration_Type"_qs,
                               u"DB44_VehicleType"_qs, u"DB44_VehicleUseType"_qs, u"DB44_VehicleGroupCode"_qs,
                               u"DB44_VehicleGroupName"_qs, u"DB44_VehicleGroupCYZGZ"_qs, u"DB44_EnterpriseCode"_qs,
                               u"DB44_VehicleRegistrationColor"_qs};
    ColumnDroppingProvider older(provider, optional);
    TDM olderDm(older, wait, config, registries, clock);
    ASSERT_EQ(olderDm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    olderDm.VehicleTotal = olderDm.GetDataCount();
    olderDm.FlushCarInfoList();
    EXPECT_EQ(registries.vehicles.size(), 6);
    const TCarInfo* car = registries.FindCarById(1);
    ASSERT_NE(car, nullptr);
    // A missing column leaves the field as a default-constructed TCarInfo has it.
    EXPECT_EQ(car->groupName, TCarInfo().groupName);
    EXPECT_EQ(car->maintenanceMileage, TCarInfo().maintenanceMileage);
    EXPECT_EQ(car->terminalTypeName, QString());
    EXPECT_EQ(car->plate, u"粤A00001"_qs);
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
}

TEST_F(TdmTest, ServerWithoutLinkAddressStopsAtTheFirstRow)
{
    // The first load fills the shared registry with six vehicles. The zero below therefore shows
    // that FlushCarInfoList empties the registry before it reads any row.
    load(u"admin"_qs);
    ColumnDroppingProvider older(provider, {u"LinkAddress"_qs});
    TDM olderDm(older, wait, config, registries, clock);
    ASSERT_EQ(olderDm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    olderDm.VehicleTotal = olderDm.GetDataCount();
    olderDm.FlushCarInfoList();
    EXPECT_EQ(registries.vehicles.size(), 0);
    // Unlike the optional columns, LinkAddress is required. Its absence ends the load at the first
    // row with one log line.
    EXPECT_EQ(logged(), QStringList{u"FlushCarInfoList:Field 'LinkAddress' not found"_qs});
}

class PasswordChangeTest : public TdmTest {
protected:
    void SetUp() override
    {
        TdmTest::SetUp();
        // Each password test starts signed in as "changer" with "pw". The server is shared by the
        // whole suite, so each test that changes the password sets it back to "pw".
        ASSERT_EQ(dm.CheckLogin(u"changer"_qs, u"pw"_qs), 1);
    }

    // Fills the three boxes and confirms, as a click on the dialog would.
    void confirm(const QString& current, const QString& typed, const QString& confirmation)
    {
        dialog.currentBox()->setText(current);
        dialog.newBox()->setText(typed);
        dialog.confirmationBox()->setText(confirmation);
        dialog.confirm();
    }

    PasswordChangeDialog dialog{dm, prompter};
};

TEST_F(PasswordChangeTest, ChangesAfterTheServerConfirmsTheCurrentPassword)
{
    // The first call has a mismatched confirmation, refused with an error prompt. The second has a
    // wrong current password, answered with an information prompt. In the third, the padded texts
    // match once trimmed, so the change goes through.
    confirm(u"pw"_qs, u"one"_qs, u"two"_qs);
    confirm(u"wrong"_qs, u"next"_qs, u"next"_qs);
    confirm(u" pw "_qs, u"  next  "_qs, u"next"_qs);
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[0].text, u"两次输入的密码有误！"_qs);
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.prompts()[1].text, u"用户名或者密码不正确！ "_qs);
    EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Information);
    EXPECT_EQ(prompter.prompts()[2].text, u"密码修改成功！ "_qs);
    EXPECT_EQ(prompter.prompts()[2].caption, u"提示"_qs);
    // The link's next log-on needs the new password too.
    EXPECT_EQ(dm.LoginPassword, u"next"_qs);
    // After the change, the old password no longer signs in and the new one does.
    EXPECT_EQ(dm.CheckLogin(u"changer"_qs, u"pw"_qs), -1);
    EXPECT_EQ(dm.CheckLogin(u"changer"_qs, u"next"_qs), 1);

    // Restores "pw" for the later tests on the shared server.
    confirm(u"next"_qs, u"pw"_qs, u"pw"_qs);
    EXPECT_EQ(dm.CheckLogin(u"changer"_qs, u"pw"_qs), 1);
}

// The link's log-on line carries the password as one comma field: what it cannot carry is
// refused before the server is asked, and by the server too.
TEST_F(PasswordChangeTest, PasswordsTheLinkCannotCarryAreRefused)
{
    // The cases are a space, a comma, a leading quote and a control character.
    for (const QString& password : {u"two words"_qs, u"a,b"_qs, u"\"quoted"_qs, u"tab\there"_qs}) {
        const qsizetype asked = prompter.prompts().size();
        confirm(u"pw"_qs, password, password);
        ASSERT_EQ(prompter.prompts().size(), asked + 1) << password.toStdString();
        EXPECT_EQ(prompter.prompts().last().text, u"新密码不能含有空格、逗号或控制字符，也不能以引号开头！"_qs);
        // Every refusal leaves the module's stored password as it was.
        EXPECT_EQ(dm.LoginPassword, u"pw"_qs);
    }
    // Calling ModifyPassword directly, past the dialog's check, still fails, and the server keeps
    // "pw".
    EXPECT_EQ(dm.ModifyPassword(u"pw"_qs, u"two words"_qs), TDM::PasswordChange::Failed);
    EXPECT_EQ(dm.CheckLogin(u"changer"_qs, u"pw"_qs), 1);
    // A quote inside is carried as it is.
    confirm(u"pw"_qs, u"it\"s"_qs, u"it\"s"_qs);
    EXPECT_EQ(dm.LoginPassword, u"it\"s"_qs);
    // Restores "pw" for the later tests.
    confirm(u"it\"s"_qs, u"pw"_qs, u"pw"_qs);
    EXPECT_EQ(dm.LoginPassword, u"pw"_qs);
}

TEST_F(PasswordChangeTest, UnreachableServerEndsTheClickSilently)
{
    config.DBServerPort = TestTcpServer::closedPort();
    confirm(u"pw"_qs, u"new"_qs, u"new"_qs);
    // An unreachable server gives no prompt, only one log line, and the stored password stays.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(dm.LoginPassword, u"pw"_qs);
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(u"修改密码:"_qs));
}

class SignInFlowTest : public TdmTest {
protected:
    void SetUp() override
    {
        TdmTest::SetUp();
        // The config goes into a temporary program folder. It lists this build's version, so no
        // update is offered unless a test changes V3.
        dm.ConfigPath = program.filePath(u"sysconfig.ini"_qs);
        setVersion(V3);
    }

    void setVersion(const QString& v3)
    {
        IniFile file(dm.ConfigPath);
        ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, u"V1"_qs, V1));
        ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, u"V2"_qs, V2));
        ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, u"V3"_qs, v3));
    }

    QTemporaryDir program;
    // The launcher always succeeds, but the temporary folder holds no updater, so an accepted
    // update ends in the missing-updater prompt.
    UpdaterHandOver handOver{program.path(), prompter, [](const QString&, const QString&) { return true; }};
    // The flow writes the remembered names to the same file the module reads its version from.
    SignInFlow flow{dm, prompter, handOver, program.filePath(u"sysconfig.ini"_qs)};
};

TEST_F(SignInFlowTest, SignsInWithTrimmedTextsAndRemembersTheNameAsTyped)
{
    // Name and password are both padded. Signing in works on the trimmed texts.
    const SignInFlow::Outcome outcome = flow.SignIn(u" admin "_qs, u" pw "_qs);
    EXPECT_TRUE(outcome.signedIn);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(dm.LoginUser, u"admin"_qs);
    // The shown version joins the three parts with hyphens.
    EXPECT_EQ(flow.versionText, V1 + u'-' + V2 + u'-' + V3);
    EXPECT_EQ(flow.userCaption, u"用户: admin  "_qs);
    EXPECT_EQ(flow.userHint, u"[监控管理员]"_qs);
    EXPECT_EQ(flow.terminalSetPassword, u"8888"_qs);
    QFile written(dm.ConfigPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The name is stored as typed, spaces included, so it is written quoted, with CRLF line ends.
    EXPECT_TRUE(written.readAll().contains("PreUser=\" admin \"\r\n"));
}

TEST_F(SignInFlowTest, RefusalsSayWhyAndWhereToType)
{
    // Each case gives the refusal text and the box that should take the focus. A blank name and a
    // disabled user point to the name box, and a wrong password points to the password box.
    const std::tuple<QString, QString, QString, SignInFlow::Focus> cases[] = {
        {u"  "_qs, u"pw"_qs, u"用户名不能为空，请输入用户名！"_qs, SignInFlow::Focus::UserName},
        {u"admin"_qs, u"wrong"_qs, u"用户名或者密码错误！"_qs, SignInFlow::Focus::Password},
        {u"retired"_qs, u"pw"_qs, u"用户名被禁用！"_qs, SignInFlow::Focus::UserName},
    };
    for (const auto& [user, password, message, focus] : cases) {
        const SignInFlow::Outcome outcome = flow.SignIn(user, password);
        EXPECT_FALSE(outcome.signedIn);
        EXPECT_EQ(outcome.focus, focus) << message.toStdString();
        ASSERT_FALSE(prompter.prompts().isEmpty());
        EXPECT_EQ(prompter.prompts().last().text, message);
        EXPECT_EQ(prompter.prompts().last().caption, u"错误"_qs);
    }
    // No failed attempt writes a remembered name, so the default comes back.
    EXPECT_EQ(IniFile(dm.ConfigPath).readString(u"SYS_LoginInfo"_qs, u"PreUser"_qs, u"none"_qs), u"none"_qs);
}

TEST_F(SignInFlowTest, NewerVersionIsOfferedOnEveryAttempt)
{
    // A V3 that differs from this build's makes an update available.
    setVersion(V3 + u".old"_qs);
    // Declining lets sign-in go on. Accepting stops sign-in and tries the hand-over, which fails
    // for lack of an updater and adds the third prompt.
    prompter.answer(PromptAnswer::No);
    EXPECT_TRUE(flow.SignIn(u"admin"_qs, u"pw"_qs).signedIn);
    prompter.answer(PromptAnswer::Yes);
    const SignInFlow::Outcome accepted = flow.SignIn(u"admin"_qs, u"pw"_qs);
    EXPECT_FALSE(accepted.signedIn);
    EXPECT_FALSE(accepted.handedOver);
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[0].text, u"尊敬的客户: 你好！系统有较新版本,是否进行自动更新升级? "_qs);
    EXPECT_EQ(prompter.prompts()[1].text, prompter.prompts()[0].text);
    EXPECT_EQ(prompter.prompts()[2].text, u"系统更新程序不存在,不能更新,请联系管理员!!!  "_qs);
}

TEST_F(SignInFlowTest, DialogOffersTheRememberedNamesAndSignsInOnItsButton)
{
    // The quoted entry is split as one name with its quotes removed, and the first name is
    // preselected.
    LoginDialog dialog(flow, u"admin,\"o,k\""_qs);
    EXPECT_EQ(dialog.windowTitle(), u"系统登录"_qs);
    ASSERT_EQ(dialog.userBox()->count(), 2);
    EXPECT_EQ(dialog.userBox()->itemText(1), u"o,k"_qs);
    EXPECT_EQ(dialog.userBox()->currentText(), u"admin"_qs);
    EXPECT_EQ(dialog.passwordBox()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.loginButton()->isDefault());

    dialog.passwordBox()->setText(u"wrong"_qs);
    dialog.loginButton()->click();
    // A failed attempt leaves the dialog open, so its result is still Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.prompts().last().text, u"用户名或者密码错误！"_qs);

    dialog.passwordBox()->setText(u"pw"_qs);
    dialog.loginButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.handedOver());
}

// The data module as the program runs it: input held while it waits on a server that answers
// each request only after a while.
class SlowServerTest : public TdmTest {
protected:
    void SetUp() override
    {
        TdmTest::SetUp();
        // Every request of this fixture goes through the relay, which forwards to the suite's
        // server and counts what it sees.
        config.DBServerPort = relay.port();
        slowDm.ConfigPath = program.filePath(u"sysconfig.ini"_qs);
        IniFile file(slowDm.ConfigPath);
        for (const auto& [key, value] : {std::pair{u"V1"_qs, V1}, std::pair{u"V2"_qs, V2}, std::pair{u"V3"_qs, V3}}) {
            ASSERT_TRUE(file.writeString(u"SYS_Version"_qs, key, value));
        }
    }

    SlowRelay relay{fleet->port(), 300};
    // slowDm waits through heldWait, so user input arriving during a request is held rather than
    // acted on.
    HeldInputWait heldWait{wait};
    HttpProviderClient slowProvider{heldWait, 10000};
    TDM slowDm{slowProvider, heldWait, config, registries, clock};
    QTemporaryDir program;
    UpdaterHandOver handOver{program.path(), prompter, [](const QString&, const QString&) { return true; }};
};

TEST_F(SlowServerTest, SecondSignInWhileTheServerAnswersRunsNothing)
{
    SignInFlow flow{slowDm, prompter, handOver, slowDm.ConfigPath};
    LoginDialog dialog(flow, u"admin"_qs);
    dialog.show();
    dialog.passwordBox()->setText(u"pw"_qs);
    int presses = 0;
    QTimer impatient;
    // Every 100 ms during the blocking click, the timer presses Enter in the password box and
    // clicks the button. At least three presses show that input arrived while the first sign-in
    // waited. The relay seeing one login and one version query shows that none of that input
    // started another sign-in.
    QObject::connect(&impatient, &QTimer::timeout, [&] {
        ++presses;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.passwordBox(), &enter);
        const QPointF centre = dialog.loginButton()->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, centre, dialog.loginButton()->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(dialog.loginButton(), &click);
        }
    });
    impatient.start(100);
    dialog.loginButton()->click();
    impatient.stop();

    EXPECT_GE(presses, 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(relay.sentCount("User_Pwd="), 1);
    EXPECT_EQ(relay.sentCount("T_system_version_control"), 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(SlowServerTest, OperationCalledDuringAnotherIsRefusedBeforeTheServer)
{
    ASSERT_EQ(slowDm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    slowDm.VehicleTotal = slowDm.GetDataCount();
    int nested = -1;
    // Fires while FlushCarInfoList waits on the server. The nested call is refused with 0 and a
    // log line, and the relay sees the statement only once, so nothing was sent for it.
    QTimer::singleShot(50, [&] { nested = slowDm.GetDataCount(); });
    slowDm.FlushCarInfoList();

    EXPECT_EQ(nested, 0);
    EXPECT_EQ(registries.vehicles.size(), 6);
    EXPECT_EQ(relay.sentCount("SELECT * FROM UserInfo WHERE User_Name="), 1);
    EXPECT_EQ(logged(), QStringList{u"GetDataCount:正在执行另一项服务器操作，本次操作未执行"_qs});
}

// A server that ends idle sessions after a second.
class ExpiringSessionTest : public TdmTest {
protected:
    static void SetUpTestSuite()
    {
        // The server ends idle sessions after one second, as the class comment says. The other
        // start arguments match the main suite's server.
        expiring = SeededAppServer::start(3, 6, {}, {u"--session-idle"_qs, u"1"_qs}).release();
    }
    static void TearDownTestSuite() { delete expiring; }

    // Replaces TdmTest::SetUp, whose check expects the other suite's server, which this suite does
    // not start.
    void SetUp() override
    {
        ASSERT_NE(expiring, nullptr);
        config.DBServerPort = expiring->port();
        log.makeCurrent();
    }

    // 2.5 seconds, well past the one-second idle limit.
    static void letTheSessionExpire() { std::this_thread::sleep_for(std::chrono::milliseconds(2500)); }

    static SeededAppServer* expiring;
};

SeededAppServer* ExpiringSessionTest::expiring = nullptr;

TEST_F(ExpiringSessionTest, EndedSessionSignsInAgainOnceAndRepeatsTheStatement)
{
    ASSERT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    letTheSessionExpire();
    // After expiry, the count still succeeds without a log line, because the module signs in again
    // once and repeats the statement. The load below shows the same.
    EXPECT_EQ(dm.GetDataCount(), 6);
    letTheSessionExpire();
    dm.VehicleTotal = 6;
    dm.FlushCarInfoList();
    EXPECT_EQ(registries.vehicles.size(), 6);
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();

    // Another seat changes the password, which ends this seat's session; signing in again with
    // the old password cannot help.
    EventLoopWait otherWait;
    HttpProviderClient otherProvider{otherWait, 3000};
    TDM other{otherProvider, otherWait, config, registries, clock};
    ASSERT_EQ(other.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    ASSERT_EQ(other.ModifyPassword(u"pw"_qs, u"changed"_qs), TDM::PasswordChange::Changed);
    // Signing in again with the old password fails now, so the call gives 0 and logs one message
    // instead of retrying further.
    EXPECT_EQ(dm.GetDataCount(), 0);
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(u"GetDataCount:"_qs)) << logged()[0].toStdString();
    EXPECT_EQ(other.GetDataCount(), 6);
}

TEST_F(SignInFlowTest, EnterInAnyBoxSignsInAtTheFirstPress)
{
    // The first pass presses Enter in the name box, the second in the password box.
    for (const bool inNameBox : {true, false}) {
        LoginDialog dialog(flow, u"admin,agent"_qs);
        dialog.show();
        dialog.passwordBox()->setText(u"pw"_qs);
        // Typed, so that the box completes the remembered name.
        QLineEdit* name = dialog.userBox()->lineEdit();
        name->clear();
        dialog.activateWindow();
        name->setFocus();
        QApplication::processEvents();
        for (const QChar letter : u"adm"_qs) {
            // Key_A plus the letter's offset from 'a' gives the key code of a lowercase letter.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (letter.unicode() - u'a'), Qt::NoModifier, letter);
            QApplication::sendEvent(name, &key);
        }
        // Typing "adm" completes to the remembered "admin", so Enter is pressed on a completed
        // name.
        ASSERT_EQ(name->text(), u"admin"_qs);
        QWidget* box = inNameBox ? static_cast<QWidget*>(name) : dialog.passwordBox();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << (inNameBox ? "name box" : "password box");
    }
}

TEST(ReminderFlags, DueAroundTheirEdges)
{
    // A fixed current time keeps the day windows exact.
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0));
    // Gives the text of now shifted by the given number of days, as a date and time.
    auto ahead = [&](double days) { return now.addMSecs(qint64(days * 24 * 3600 * 1000)).toString(u"yyyy-MM-dd HH:mm:ss"_qs); };
    // With a 15-day window, a past date and one 15.9 days ahead are due, and one 16.1 days ahead
    // is not. A date without a time is accepted. Empty or unreadable text is never due.
    EXPECT_EQ(DueFlag(ahead(-1), 15, now), 1);
    EXPECT_EQ(DueFlag(ahead(15.9), 15, now), 1);
    EXPECT_EQ(DueFlag(ahead(16.1), 15, now), 0);
    EXPECT_EQ(DueFlag(u"2026-12-20"_qs, 15, now), 1);
    EXPECT_EQ(DueFlag(QString(), 15, now), 0);
    EXPECT_EQ(DueFlag(u"soon"_qs, 15, now), 0);
    // The flag is 1 only when the second value reaches the first. Two cases give 0 even though the
    // second value is higher: a first value with a fraction and a first value of zero. An empty
    // second value also gives 0.
    EXPECT_EQ(MileageFlag(u"5000"_qs, u"5000"_qs), 1);
    EXPECT_EQ(MileageFlag(u"5000"_qs, u"4999.5"_qs), 0);
    EXPECT_EQ(MileageFlag(u"5000.5"_qs, u"9000"_qs), 0);
    EXPECT_EQ(MileageFlag(u"0"_qs, u"9000"_qs), 0);
    EXPECT_EQ(MileageFlag(u"5000"_qs, QString()), 0);
}

} // namespace
