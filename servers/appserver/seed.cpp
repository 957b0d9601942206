/*
 * Fills a database that has no users with a demo fleet inside one transaction: customers,
 * vehicles, each terminal model's command catalogue, system and version rows, stored track, then
 * users with per-model command rights. Values come from the record index and from a random
 * generator with a fixed seed, so the vehicle dates and mileages repeat for the same options and
 * now; user passwords are random unless one is given. SeedFleet checks the counts, refuses a
 * database that already has users and rolls everything back on any exception.
 */
#include "seed.h"

#include "datetimetext.h"
#include "passwords.h"
#include "programversion.h"
#include "seedcommands.h"
#include "seedtrack.h"
#include "storage.h"

#include <QRandomGenerator>

#include <sodium.h>

#include <stdexcept>

namespace {

// Customer ids run upward from here; this first one is the head office, and vehicles go to the
// customers after it.
constexpr int FirstCustomer = 27;

// every is used only when codes is empty.
struct TerminalModel {
    int code;
    QString name;
    // Keeps every n-th command of the catalogue (1: all), or only the codes listed.
    int every;
    QList<int> codes = {};
};

// Vehicles take their model by id through pick, so the three models repeat in turn.
const QList<TerminalModel> Models = {
    {1, QStringLiteral("GT-100"), 1},
    {2, QStringLiteral("GT-200"), 2},
    // What the GPS server can say to a JT/T 808 terminal.
    {3, QStringLiteral("JT808-V2"), 1, {0, 1, 2, 6, 8, 15, 32, 33, 45, 46, 800}},
};

// With no codes, keeps catalogue positions 0, every, 2×every and so on, e.g. every 2 keeps the
// first, third and fifth commands; with codes, keeps the commands whose code is listed, in
// catalogue order. seedUsers builds rights strings position by position over this same list, so
// both must see the same order.
QList<SeedCommand> commandsOf(const TerminalModel& model)
{
    QList<SeedCommand> kept;
    int index = 0;
    for (const SeedCommand& command : SeedCommands()) {
        if (model.codes.isEmpty() ? index++ % model.every == 0 : model.codes.contains(command.code)) {
            kept.append(command);
        }
    }
    return kept;
}

// Wraps the index into the list, e.g. index 7 on five items gives item 2; the index must not be
// negative and the list must not be empty.
template <typename T>
const T& pick(const QList<T>& list, int index)
{
    return list[index % list.size()];
}

struct VehicleKind {
    QString type;
    QList<QString> brands;
};

const QList<VehicleKind> Kinds = {
    {u"小型轿车"_qs, {u"大众"_qs, u"丰田"_qs, u"本田"_qs, u"比亚迪"_qs, u"吉利"_qs}},
    {u"中型货车"_qs, {u"东风"_qs, u"解放"_qs, u"福田"_qs, u"江淮"_qs, u"庆铃"_qs}},
    {u"大型客车"_qs, {u"宇通"_qs, u"金龙"_qs, u"中通"_qs, u"海格"_qs}},
    {u"出租车"_qs, {u"大众"_qs, u"丰田"_qs, u"比亚迪"_qs, u"现代"_qs}},
    {u"危险品运输车"_qs, {u"东风"_qs, u"解放"_qs, u"重汽"_qs, u"陕汽"_qs, u"欧曼"_qs}},
};

// A resident identity card number of someone born in one of the districts, told apart by n.
QString identityNumber(const QString& district, int n)
{
    // The birth date is n×2777 mod 13000 days after 1960-01-01 (n = 3 gives 8331 days), and the
    // serial n×37 mod 999 + 1 runs 001 to 999; with a six-digit district and the eight-digit
    // dashless date, the check character is computed over 17 digits.
    const QDate birth = QDate(1960, 1, 1).addDays(n * 2777 % 13000);
    const QString digits =
        district + DateTimeText::formatDate(birth).remove(u'-') + QStringLiteral("%1").arg(n * 37 % 999 + 1, 3, 10, QLatin1Char('0'));
    return digits + IdentityCheckCharacter(digits);
}

QString date(const QDateTime& moment)
{
    return DateTimeText::formatDate(moment.date());
}

// Twelve characters, each drawn uniformly from the alphabet with libsodium's randombytes_uniform.
QString randomPassword()
{
    static const QByteArray alphabet = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 12; ++i) {
        password += QChar::fromLatin1(alphabet[qsizetype(randombytes_uniform(quint32(alphabet.size())))]);
    }
    return password;
}

class FleetSeeder {
public:
    FleetSeeder(Storage& storage, const SeedOptions& options, const QDateTime& now)
        : m_storage(storage)
        , m_options(options)
        , m_now(now)
        , m_random(20261212)
    {
    }

    QList<SeededUser> run()
    {
        seedCustomers();
        seedVehicles();
        seedCommandCatalogue();
        seedSystemRows();
        SeedTrack(m_storage, m_options.vehicles, m_options.trackDays, m_now);
        return seedUsers();
    }

private:
    // With five customers, vehicle 1 goes to 28, vehicle 4 to 31 and vehicle 5 back to 28; with
    // one customer there is no other, so all go to the head office.
    int customerOf(int vehicle) const
    {
        // The first customer is the head office: it holds no vehicles of its own.
        if (m_options.customers == 1) {
            return FirstCustomer;
        }
        return FirstCustomer + 1 + (vehicle - 1) % (m_options.customers - 1);
    }

    // Inclusive at both ends: bounded's upper limit is exclusive, hence the + 1.
    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); }

    void seedCustomers()
    {
        static const QList<QString> names = {u"陈志强"_qs, u"李晓梅"_qs, u"王建国"_qs, u"张丽华"_qs, u"刘德明"_qs,
                                             u"黄海涛"_qs, u"周杰"_qs,   u"吴小燕"_qs, u"赵国庆"_qs, u"孙文"_qs};
        static const QList<QString> companies = {u"广州顺达物流有限公司"_qs, u"广州白云出租汽车公司"_qs,
                                                 u"番禺危险品运输公司"_qs, u"天河城市配送中心"_qs, u"南沙港集装箱车队"_qs};
        QList<QVariantList> rows;
        for (int i = 0; i < m_options.customers; ++i) {
            const int id = FirstCustomer + i;
            // Group cycles by i % 3 and the last field by i % 4; the id is zero-padded to four
            // digits inside the phone numbers.
            rows.append({QString::number(id), i % 3, i == 0 ? u"总部"_qs : pick(companies, i) + QString::number(id),
                         pick(names, i), QStringLiteral("1380013%1").arg(id, 4, 10, QLatin1Char('0')),
                         QStringLiteral("020-8888%1").arg(id, 4, 10, QLatin1Char('0')), u"无"_qs,
                         QStringLiteral("广州市天河区体育西路%1号 510620").arg(id), QStringLiteral("广州市黄埔区开发大道%1号 510730").arg(id),
                         QStringLiteral("fleet%1@example.com").arg(id), QString::number(10000 + id), QString(),
                         pick(names, i + 3), QStringLiteral("1390013%1").arg(id, 4, 10, QLatin1Char('0')),
                         pick(names, i + 5), QString(), u"GT"_qs, i % 4});
        }
        // Each row's values must follow this column order.
        m_storage.insert(u"Consumer_Info"_qs,
                         {u"Consumer_ID"_qs, u"Consumer_GroupID"_qs, u"Consumer_Compact_No"_qs, u"Consumer_Name"_qs,
                          u"Consumer_Tel_1"_qs, u"Consumer_Tel_2"_qs, u"Consumer_Tel_3"_qs, u"Consumer_Address1"_qs,
                          u"Consumer_Address2"_qs, u"Consumer_Email"_qs, u"Consumer_QQ"_qs, u"Consumer_MSN"_qs,
                          u"Consumer_ExigencyLink1"_qs, u"Consumer_ExigencyTel1"_qs, u"Consumer_ExigencyLink2"_qs,
                          u"Consumer_ExigencyTel2"_qs, u"Consumer_TerminalConfine"_qs, u"Consumer_Type"_qs},
                         rows);
    }

    void seedVehicles()
    {
        static const QList<QString> colours = {u"白色"_qs, u"黑色"_qs, u"蓝色"_qs, u"红色"_qs, u"银色"_qs};
        static const QList<QString> drivers = {u"陈大文"_qs, u"林小明"_qs, u"何志军"_qs, u"郭建华"_qs, u"梁伟"_qs, u"谢婷"_qs};
        static const QList<QString> groups = {u"物流车队"_qs, u"出租车队"_qs, u"无"_qs, u"城配车队"_qs};
        static const QList<QString> districts = {u"天河区"_qs, u"越秀区"_qs, u"海珠区"_qs, u"白云区"_qs, u"番禺区"_qs};
        static const QList<QString> districtCodes = {u"440106"_qs, u"440104"_qs, u"440105"_qs, u"440111"_qs, u"440113"_qs};
        QList<QVariantList> rows;
        // Draws happen in a fixed order per vehicle, and a ternary draws only in the branch it
        // takes, so changing any draw shifts every later vehicle's values.
        for (int id = 1; id <= m_options.vehicles; ++id) {
            const TerminalModel& model = pick(Models, id);
            const VehicleKind& kind = pick(Kinds, id);
            const QDateTime fixed = m_now.addDays(-between(30, 900));
            // Some services end, and some inspections and maintenances fall due, within days.
            const QDateTime serviceEnd = id % 17 == 0 ? m_now.addDays(between(2, 12))
                : id % 29 == 0                          ? m_now.addDays(-between(1, 30))
                                                        : fixed.addDays(between(400, 1500));
            const QString inspection = date(id % 11 == 0 ? m_now.addDays(between(1, 14)) : m_now.addDays(between(30, 300)));
            const QString maintenance = date(id % 13 == 0 ? m_now.addDays(between(1, 14)) : m_now.addDays(between(30, 200)));
            const int mileage = between(1000, 120000);
            // The terminal number 13800000000 + id is stored both as Mobile_ID and as Mobile_Sim.
            const QString terminal = QString::number(13800000000LL + id);
            // The mileage is written twice: rounded down to a multiple of 10000 plus 10000 (34567
            // gives 40000), and as it is or, for every seventh vehicle, 20000 more, which always
            // exceeds the rounded figure.
            rows.append({id, terminal, QString::number(customerOf(id)), QString::number(id % 4),
                         SeededPlate(id),
                         QStringLiteral("%1号车").arg(id), kind.type, pick(colours, id), u"123456"_qs, pick(drivers, id),
                         identityNumber(pick(districtCodes, id + 2), 2 * id + 1), QStringLiteral("E%1").arg(700000 + id),
                         QStringLiteral("LGB%1").arg(10000000 + id), model.code, u"标准安装，带油量传感器"_qs, terminal,
                         identityNumber(pick(districtCodes, id), 2 * id), QStringLiteral("139%1").arg(20000000 + id),
                         QStringLiteral("137%1").arg(30000000 + id), u"无"_qs, DateTimeText::formatDateTime(fixed),
                         DateTimeText::formatDateTime(serviceEnd), u"开门"_qs, u"关门"_qs, u"ACC开"_qs, u"ACC关"_qs,
                         u"重车"_qs, u"空车"_qs, u"正常"_qs, u"报警"_qs, 30, 30, 300, 60.0 + id % 5 * 20, QString(),
                         pick(drivers, id + 1), pick(drivers, id + 2), pick(drivers, id + 3), u"何师傅"_qs,
                         DateTimeText::formatDateTime(fixed), u"天河安装点"_qs, u"王业务"_qs, u"李录入"_qs, u"赵测试"_qs,
                         u"600"_qs, u"年付"_qs, date(fixed), u"天河测试场"_qs, pick(kind.brands, id / int(Kinds.size())), u"无"_qs,
                         date(fixed.addDays(-20)), inspection, maintenance, QString::number(mileage / 10000 * 10000 + 10000),
                         QString::number(id % 7 == 0 ? mileage + 20000 : mileage), pick(groups, id), u"广东省"_qs, u"广州市"_qs,
                         pick(districts, id), model.name, QStringLiteral("广州市%1中山大道%2号").arg(pick(districts, id)).arg(id),
                         id % 9 == 0 ? u"请于本周内保养"_qs : QString(), u"移动"_qs, u"GPS车载终端"_qs, u"GPRS"_qs,
                         u"+8613800200500"_qs, QVariant(), model.name, u"C001"_qs, QString::number(id % 4), u"K31"_qs,
                         QString::number(id % 6), QStringLiteral("G%1").arg(customerOf(id)), QStringLiteral("车队%1").arg(customerOf(id)),
                         QStringLiteral("粤交运管%1").arg(customerOf(id)), u"P4401"_qs, QString::number(id % 4), 0});
        }
        // Column order must match the value order in each row above.
        m_storage.insert(u"Mobile_Info"_qs,
                         {u"ID"_qs, u"Mobile_ID"_qs, u"Mobile_Consumer_ID"_qs, u"Mobile_Child_Id"_qs,
                          u"Mobile_VehicleRegistration"_qs, u"Mobile_VehicleName"_qs, u"Mobile_VehicleType"_qs,
                          u"Mobile_VehicleColor"_qs, u"Mobile_OwnerPWD"_qs, u"Mobile_Driver"_qs, u"Mobile_License"_qs,
                          u"Mobile_VehicleEngine"_qs, u"Mobile_VehicleUnderpan"_qs, u"Mobile_Type"_qs, u"Mobile_Memo"_qs,
                          u"Mobile_Sim"_qs, u"Mobile_IdentityCard"_qs, u"Mobile_Tel1"_qs, u"Mobile_Tel2"_qs,
                          u"Mobile_Tel3"_qs, u"Mobile_FixingTime"_qs, u"Mobile_ServiceTime"_qs, u"Mobile_Sensor_H1_H"_qs,
                          u"Mobile_Sensor_H1_L"_qs, u"Mobile_Sensor_H2_H"_qs, u"Mobile_Sensor_H2_L"_qs,
                          u"Mobile_Sensor_L1_H"_qs, u"Mobile_Sensor_L1_L"_qs, u"Mobile_Sensor_L2_H"_qs,
                          u"Mobile_Sensor_L2_L"_qs, u"Mobile_IntervalTcp"_qs, u"Mobile_IntervalUdp"_qs,
                          u"Mobile_IntervalSms"_qs, u"Mobile_OilBox"_qs, u"AlarmStr"_qs, u"LinkMan1"_qs, u"LinkMan2"_qs,
                          u"LinkMan3"_qs, u"gpsazry"_qs, u"gpsazsj"_qs, u"gpsazdd"_qs, u"ywslr"_qs, u"sjlry"_qs,
                          u"gpscsry"_qs, u"fwfje"_qs, u"sffs"_qs, u"csrq"_qs, u"csdd"_qs, u"clpp"_qs, u"yhxx"_qs,
                          u"gcrq"_qs, u"NJtime"_qs, u"WHtime"_qs, u"BYLC"_qs, u"DQLC"_qs, u"CLZB"_qs, u"Lv1_Name"_qs,
                          u"Lv2_Name"_qs, u"Lv3_Name"_qs, u"Mobile_TypeName"_qs, u"LinkAddress"_qs, u"UserMemo"_qs,
                          u"Mobile_SimType"_qs, u"Mobile_UnitTypeName"_qs, u"NetParameter"_qs, u"SMSCenter1"_qs,
                          u"SMSCenter2"_qs, u"DB44_MDT_Type"_qs, u"DB44_CompanyCode"_qs,
                          u"DB44_VehicleRegistration_Type"_qs, u"DB44_VehicleType"_qs, u"DB44_VehicleUseType"_qs,
                          u"DB44_VehicleGroupCode"_qs, u"DB44_VehicleGroupName"_qs, u"DB44_VehicleGroupCYZGZ"_qs,
                          u"DB44_EnterpriseCode"_qs, u"DB44_VehicleRegistrationColor"_qs, u"Mobile_EditTag"_qs},
                         rows);
    }

    void seedCommandCatalogue()
    {
        QList<QVariantList> rows;
        // One row per kept command of each model, in commandsOf order, which the rights strings in
        // seedUsers follow position by position.
        for (const TerminalModel& model : Models) {
            for (const SeedCommand& command : commandsOf(model)) {
                rows.append({model.code, QString::number(command.code), command.group, command.name});
            }
        }
        m_storage.insert(u"OrderCheck_Info"_qs,
                         {u"OrderCheck_MobileType"_qs, u"OrderCheck_OrderID"_qs, u"OrderCheck_Type"_qs, u"OrderCheck_Str"_qs},
                         rows);
    }

    void seedSystemRows()
    {
        m_storage.insert(u"T_system_config"_qs,
                         {u"sys_type"_qs, u"sys_name"_qs, u"sys_value"_qs, u"proxy_ip"_qs, u"proxy_port"_qs,
                          u"proxy_userid"_qs, u"proxy_userpw"_qs, u"proxy_linkparam"_qs, u"proxy_authtype"_qs},
                         {{u"sys_proxy"_qs, u"ditu"_qs, QString(), u"127.0.0.1"_qs, u"3188"_qs, QString(), QString(),
                           QString(), QString()},
                          {u"sys_proxy"_qs, u"AD"_qs, QString(), u"127.0.0.1"_qs, u"3188"_qs, QString(), QString(),
                           QString(), QString()},
                          {u"dmjg_limite_pw"_qs, u"pw"_qs, u"8888"_qs, QString(), QString(), QString(), QString(),
                           QString(), QString()}});
        // The version rows take their parts from ProgramVersion.
        m_storage.insert(u"T_system_version_control"_qs, {u"Ver1"_qs, u"Ver2"_qs, u"Ver3"_qs}, {{QString::fromLatin1(ProgramVersion::Major), QString::fromLatin1(ProgramVersion::Minor),
                           QString::fromLatin1(ProgramVersion::Patch)}});
    }

    QList<SeededUser> seedUsers()
    {
        const int lastCustomer = FirstCustomer + m_options.customers - 1;
        auto customers = [](int from, int to) {
            QStringList list;
            for (int id = from; id <= to; ++id) {
                list << QString::number(id);
            }
            return list.join(u',');
        };
        QStringList someVehicles;
        // Takes up to the first 20 ids, tripling each unless that passes the vehicle count; with
        // 10 vehicles the list starts 3, 6, 9, and from id 4 on each id is used as it is.
        for (int id = 1; id <= qMin(m_options.vehicles, 20); ++id) {
            someVehicles << QString::number(id * 3 > m_options.vehicles ? id : id * 3);
        }
        struct Plan {
            QString name;
            int type;
            QString rangeType;
            QString range;
            int forbidden;
            // Rights per model: '1' for every command, or every n-th command withheld.
            int withholdEvery;
        };
        // With 20 customers, middle is 37: agent gets 27 to 36 and dispatcher 37 to 46; with one
        // customer, middle is 27 and both get only the head office.
        const int middle = FirstCustomer + m_options.customers / 2;
        // The watcher's range lists vehicle ids and has a different range type; every other plan
        // lists customer ids; retired is the one plan marked forbidden.
        const QList<Plan> plans = {
            {u"admin"_qs, 1, u"0"_qs, customers(FirstCustomer, lastCustomer), 0, 0},
            {u"agent"_qs, 0, u"0"_qs, customers(FirstCustomer, qMax(FirstCustomer, middle - 1)), 0, 0},
            {u"dispatcher"_qs, 2, u"0"_qs, customers(qMin(middle, lastCustomer), lastCustomer), 0, 4},
            {u"watcher"_qs, 2, u"1"_qs, someVehicles.join(u','), 0, 3},
            {u"retired"_qs, 2, u"0"_qs, customers(FirstCustomer, lastCustomer), 1, 0},
        };
        QList<SeededUser> users;
        QList<QVariantList> userRows;
        QList<QVariantList> rightRows;
        for (const Plan& plan : plans) {
            // Without a --password each user gets a random password of its own; only its hash is
            // stored, and the plain text is returned for printing.
            const QString password = m_options.password.isEmpty() ? randomPassword() : m_options.password;
            users.append({plan.name, password, plan.type});
            userRows.append({plan.name, Passwords::hash(password), plan.forbidden, plan.type, plan.rangeType, plan.range});
            for (const TerminalModel& model : Models) {
                QString rights;
                // One character per kept command: withholdEvery 4 puts '0' at positions 3, 7, 11
                // and so on, and 0 grants every command.
                for (qsizetype i = 0; i < commandsOf(model).size(); ++i) {
                    rights += plan.withholdEvery > 0 && i % plan.withholdEvery == plan.withholdEvery - 1 ? u'0' : u'1';
                }
                rightRows.append({plan.name, QString::number(model.code), rights});
            }
        }
        m_storage.insert(u"UserInfo"_qs,
                         {u"User_Name"_qs, u"User_Pwd"_qs, u"IsForbidden"_qs, u"User_Type"_qs, u"User_WatchRangeType"_qs,
                          u"User_RangerList"_qs},
                         userRows);
        m_storage.insert(u"UserPurview"_qs, {u"User_Name"_qs, u"MobileType"_qs, u"Purview"_qs}, rightRows);
        return users;
    }

    Storage& m_storage;
    const SeedOptions& m_options;
    const QDateTime m_now;
    QRandomGenerator m_random;
};

} // namespace

// The letter comes from vehicle / 100000 over ten letters and the rest is vehicle mod 100000 in
// five digits: 42 gives A00042 after the fixed prefix, and 100042 gives B00042.
QString SeededPlate(int vehicle)
{
    static const QString letters = u"ABCDEFGHJK"_qs;
    return QStringLiteral("粤%1%2").arg(letters[(vehicle / 100000) % letters.size()]).arg(vehicle % 100000, 5, 10, QLatin1Char('0'));
}

// digits must hold at least 17 characters; the weighted sum of the first 17 digit values, mod 11,
// picks the character, so a remainder of 2 gives X.
QChar IdentityCheckCharacter(QStringView digits)
{
    static constexpr int Weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        sum += digits[i].digitValue() * Weights[i];
    }
    return QChar(u"10X98765432"[sum % 11]);
}

QList<SeededUser> SeedFleet(Storage& storage, const SeedOptions& options, const QDateTime& now)
{
    // Zero vehicles or track days are allowed, but at least one customer is needed, since vehicles
    // and users refer to customers from FirstCustomer upward.
    if (options.customers < 1 || options.vehicles < 0 || options.trackDays < 0) {
        throw std::runtime_error("seed needs at least one customer and no negative counts");
    }
    storage.createSchema();
    // Any existing user row means the database is not fresh.
    if (!storage.query(QStringLiteral("SELECT User_Name FROM UserInfo"), {}, {{QStringLiteral("User_Name"), ColumnType::Text}})
             .rows.isEmpty()) {
        throw std::runtime_error("the database holds users already; seed a fresh one");
    }
    storage.transaction();
    try {
        QList<SeededUser> users = FleetSeeder(storage, options, now).run();
        storage.commit();
        // Runs only after a successful commit; on any exception, the rollback undoes every table
        // and the exception goes on to the caller.
        storage.analyze();
        return users;
    } catch (...) {
        storage.rollback();
        throw;
    }
}
