#include "tdm.h"

#include "clock.h"
#include "commatext.h"
#include "registries.h"
#include "reminderflags.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"
#include "vehiclerow.h"

#include <QCoreApplication>

namespace {

const QString Logon = QStringLiteral("DSP_logon");
const QString CarInfo = QStringLiteral("DSP_carinfo");
const QString ConsumerInfo = QStringLiteral("DSP_ConsumerInfo");

// The head-office customer: listed among the customers, its vehicles never queried.
const QString HeadOffice = QStringLiteral("27");

void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace

class TDM::Operation {
public:
    explicit Operation(TDM& dm)
        : m_provider(dm.m_provider)
    {
        m_provider.DisconnectServer();
        m_provider.ConnectServer(dm.m_config.DBServerIP, quint16(dm.m_config.DBServerPort));
    }
    ~Operation() { m_provider.DisconnectServer(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    ProviderClient& m_provider;
};

TDM::TDM(ProviderClient& provider, SysConfig& config, Registries& registries, const Clock& clock)
    : m_provider(provider)
    , m_config(config)
    , m_registries(registries)
    , m_clock(clock)
{
}

QString TDM::Quoted(const QString& value)
{
    return u'\'' + QString(value).replace(u'\'', u"''"_qs) + u'\'';
}

int TDM::CheckLogin(const QString& user, const QString& password)
{
    LoginUser = user;
    LoginPassword = password;
    try {
        Operation operation(*this);
        const ProviderRows rows = m_provider.open(
            Logon, QStringLiteral("select * from UserInfo where User_Name=%1 and User_Pwd=%2").arg(Quoted(user), Quoted(password)));
        if (rows.rows.isEmpty()) {
            WriteLog(QStringLiteral("登录数据库:用户名或者密码错误！"));
            return -1;
        }
        if (rows.value(0, u"IsForbidden").toLongLong() != 0) {
            WriteLog(QStringLiteral("登录数据库:用户名被禁用！"));
            return -2;
        }
        UserType = int(rows.value(0, u"User_Type").toLongLong());
        return 1;
    } catch (const ProviderError& error) {
        WriteLog(QStringLiteral("登录数据库:") + error.message());
        return 0;
    }
}

int TDM::GetDataCount()
{
    int total = 0;
    try {
        Operation operation(*this);
        const ProviderRows user = m_provider.open(Logon, QStringLiteral("SELECT * FROM UserInfo WHERE User_Name=%1").arg(Quoted(LoginUser)));
        if (user.rows.isEmpty()) {
            return 0;
        }
        RangeType = user.value(0, u"User_WatchRangeType").toString();
        RangeList = SplitCommaText(user.value(0, u"User_RangerList").toString());
        if (RangeType == u"1") {
            return int(RangeList.size());
        }
        for (const QString& customer : std::as_const(RangeList)) {
            letEventsRun();
            const ProviderRows count = m_provider.open(
                Logon, QStringLiteral("SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID=") + Quoted(customer));
            const QString text = TrimText(count.value(0, u"CarInfoCount").toString());
            if (!text.isEmpty()) {
                total += ParseIntegerOr(text, 0);
            }
        }
        return total;
    } catch (const ProviderError& error) {
        WriteLog(QStringLiteral("GetDataCount:") + error.message());
        return total;
    }
}

void TDM::FlushCarInfoList()
{
    m_registries.terminals.Clear();
    m_registries.vehicles.Clear();
    CustomerIdList.clear();
    if (onProgress) {
        onProgress(0);
    }
    int loaded = 0;
    const QDateTime now = m_clock.now();
    try {
        Operation operation(*this);
        for (const QString& item : std::as_const(RangeList)) {
            if (item.isEmpty()) {
                continue;
            }
            ProviderRows rows;
            if (RangeType == u"0") {
                CustomerIdList.append(item);
                if (item == HeadOffice) {
                    continue;
                }
                rows = m_provider.open(CarInfo, QStringLiteral("SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID=%1 order by "
                                                               "Mobile_VehicleName,Mobile_VehicleRegistration")
                                                    .arg(Quoted(item)));
            } else {
                // The key goes in as it is: only a number is sent, anything else fails here as the
                // server would refuse it.
                if (!ParseInteger(item)) {
                    throw ProviderError(QStringLiteral("statement not allowed"));
                }
                rows = m_provider.open(CarInfo, QStringLiteral("SELECT * FROM Mobile_Info WHERE ID=") + item);
            }
            for (qsizetype row = 0; row < rows.rows.size(); ++row) {
                ++loaded;
                letEventsRun();
                if (onProgress) {
                    onProgress(VehicleTotal > 0 ? qMin(100, int(qint64(loaded) * 100 / VehicleTotal)) : 0);
                }
                std::unique_ptr<TCarInfo> car = VehicleFromRow(rows, row);
                const QString terminalKey = car->terminalNumber;
                if (RangeType == u"1" && !CustomerIdList.contains(car->customerId)) {
                    CustomerIdList.append(car->customerId);
                }
                car->serviceExpiryFlag = DueFlag(car->serviceEndText, m_config.FWDQ_days, now);
                car->inspectionDueFlag = DueFlag(car->inspectionTimeText, m_config.NJ_days, now);
                car->maintenanceDueFlag = DueFlag(car->maintenanceTimeText, m_config.WH_days, now);
                car->maintenanceMileageFlag = MileageFlag(car->maintenanceMileage, car->currentMileage);
                m_registries.AddVehicle(std::move(car), terminalKey);
            }
        }
    } catch (const ProviderError& error) {
        WriteLog(QStringLiteral("FlushCarInfoList:") + error.message());
    }
}

void TDM::FlushConsumerInfoList()
{
    m_registries.customers.Clear();
    try {
        Operation operation(*this);
        for (const QString& customer : std::as_const(CustomerIdList)) {
            if (TrimText(customer).isEmpty()) {
                continue;
            }
            letEventsRun();
            if (!ParseInteger(TrimText(customer))) {
                throw ProviderError(QStringLiteral("statement not allowed"));
            }
            const ProviderRows rows =
                m_provider.open(ConsumerInfo, QStringLiteral("SELECT * FROM Consumer_Info WHERE Consumer_ID=") + TrimText(customer));
            if (!rows.rows.isEmpty()) {
                std::unique_ptr<TConsumerInfo> record = CustomerFromRow(rows, 0);
                const QString key = TrimText(record->customerNumber);
                m_registries.customers.Add(key, std::move(record));
            }
        }
    } catch (const ProviderError& error) {
        WriteLog(QStringLiteral("FlushConsumerInfoList:") + error.message());
    }
}
