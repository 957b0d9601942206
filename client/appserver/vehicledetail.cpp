/*
 * Defines the fixed table of detail rows and converts between that table and a vehicle with its
 * customer. Each DetailLine pairs a category and a caption with a DetailField variant, which holds
 * a member pointer into TCarInfo or TConsumerInfo. shownText formats a field into row text, and
 * collected parses the text back; both dispatch on the variant with std::visit. VehicleDetail
 * keeps one text per row in m_texts, indexed like Rows(). ShowVehicleDetail fills the texts,
 * setText edits one, and CollectVehicleDetail or ApplyVehicleDetail parse them all through
 * collectInto. Nothing is committed unless every row converts.
 */
#include "vehicledetail.h"

#include "datetimetext.h"
#include "db44lists.h"
#include "textutil.h"

namespace {

using namespace DetailBinding;

// This lets a set of lambdas act as one visitor, with one lambda for each alternative of
// DetailField.
template <typename... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

// The category is left empty here and filled in later by the in lambda of buildRows.
DetailLine row(const char16_t* caption, DetailField field, DetailEditor editor, bool readOnly, QStringList choices = {})
{
    return {QString(), QString::fromUtf16(caption), field, editor, readOnly, std::move(choices)};
}

DetailLine text(const char16_t* caption, QString TCarInfo::*field)
{
    return row(caption, CarText{field}, DetailEditor::Line, false);
}

DetailLine fixed(const char16_t* caption, QString TCarInfo::*field)
{
    return row(caption, CarText{field}, DetailEditor::Line, true);
}

DetailLine memo(const char16_t* caption, QString TCarInfo::*field)
{
    return row(caption, CarText{field}, DetailEditor::MultiLine, false);
}

// Date, interval and flag rows are all built read-only, like the rows made by fixed and customer.
DetailLine date(const char16_t* caption, QDateTime TCarInfo::*field)
{
    return row(caption, CarDate{field}, DetailEditor::Line, true);
}

DetailLine interval(const char16_t* caption, int TCarInfo::*field)
{
    return row(caption, CarInteger{field}, DetailEditor::Line, true);
}

DetailLine flag(const char16_t* caption, int TCarInfo::*field)
{
    return row(caption, CarFlag{field}, DetailEditor::Check, true);
}

DetailLine textList(const char16_t* caption, QString TCarInfo::*field, const QStringList& choices)
{
    return row(caption, CarText{field}, DetailEditor::List, false, choices);
}

// Unlike textList, which stores the chosen text itself, indexList stores the position of the
// choice as decimal text.
DetailLine indexList(const char16_t* caption, QString TCarInfo::*field, const QStringList& choices)
{
    return row(caption, CarListIndex{field}, DetailEditor::List, false, choices);
}

DetailLine customer(const char16_t* caption, DetailField field)
{
    return row(caption, field, DetailEditor::Line, true);
}

std::vector<DetailLine> buildRows()
{
    std::vector<DetailLine> rows;
    // Each line is copied out of the const initializer list, stamped with its category and
    // appended. The order of Rows() is therefore the order of this code, and each category's rows
    // stay together.
    const auto in = [&rows](const char16_t* category, std::initializer_list<DetailLine> list) {
        for (DetailLine line : list) {
            line.category = QString::fromUtf16(category);
            rows.push_back(std::move(line));
        }
    };
    in(u"车辆信息",
       {
           row(u"车辆编号：", CarNumber{&TCarInfo::vehicleId}, DetailEditor::Line, true),
           fixed(u"车辆牌照：", &TCarInfo::plate),
           text(u"车辆名称：", &TCarInfo::vehicleName),
           text(u"车辆类型：", &TCarInfo::vehicleType),
           text(u"车辆品牌：", &TCarInfo::vehicleBrand),
           text(u"车辆颜色：", &TCarInfo::vehicleColour),
           text(u"车主姓名：", &TCarInfo::contact1),
           text(u"车主电话：", &TCarInfo::phone1),
           text(u"联系人[2]：", &TCarInfo::contact2),
           text(u"联系电话[2]：", &TCarInfo::phone2),
           text(u"联系人[3]：", &TCarInfo::contact3),
           text(u"联系人电话[3]：", &TCarInfo::phone3),
           text(u"查车密码：", &TCarInfo::queryPassword),
           text(u"安装产品类型：", &TCarInfo::unitTypeName),
           text(u"服务费金额：", &TCarInfo::serviceFee),
           text(u"收费方式：", &TCarInfo::paymentMethod),
           text(u"优惠信息：", &TCarInfo::discountInformation),
           date(u"到期时间：", &TCarInfo::serviceEnd),
           memo(u"车主留言：", &TCarInfo::ownerMessage),
       });
    in(u"驾驶人员信息",
       {
           text(u"驾驶人：", &TCarInfo::driver),
           text(u"驾驶证号：", &TCarInfo::drivingLicenceNumber),
           text(u"身份证号：", &TCarInfo::identityCardNumber),
           text(u"车主地址：", &TCarInfo::contactAddress),
           text(u"自定义分组：", &TCarInfo::customGroupId),
           text(u"发动机号：", &TCarInfo::engineNumber),
           text(u"底盘号：", &TCarInfo::chassisNumber),
           text(u"购车日期：", &TCarInfo::purchaseDate),
       });
    in(u"车辆安装信息",
       {
           fixed(u"SIM卡号：", &TCarInfo::simNumber),
           text(u"SIM卡类型：", &TCarInfo::simType),
           fixed(u"GPS设备类型：", &TCarInfo::terminalTypeName),
           fixed(u"终端ID号：", &TCarInfo::terminalNumber),
           textList(u"通讯链路：", &TCarInfo::communicationLink, VehicleDetail::CommunicationLinks()),
           text(u"短信中心号[1]：", &TCarInfo::smsCentre1),
           text(u"短信中心号[2]：", &TCarInfo::smsCentre2),
           text(u"GPS安装人员：", &TCarInfo::installer),
           date(u"GPS安装时间：", &TCarInfo::installationTime),
           text(u"GPS安装地点：", &TCarInfo::installationPlace),
           text(u"业务受理人：", &TCarInfo::businessClerk),
           text(u"数据录入人：", &TCarInfo::dataEntryClerk),
           text(u"GPS测试人员：", &TCarInfo::tester),
           text(u"测试日期：", &TCarInfo::testDate),
           text(u"测试地点：", &TCarInfo::testPlace),
           memo(u"安装及配件备注：", &TCarInfo::installationNote),
       });
    in(u"交通局通信信息",
       {
           text(u"企业监控平台代码：", &TCarInfo::enterprisePlatformCode),
           text(u"MDT规格型号：", &TCarInfo::terminalModel),
           text(u"厂商代码：", &TCarInfo::manufacturerCode),
           text(u"车辆单位组织机构代码：", &TCarInfo::companyCode),
           text(u"车辆单位名称：", &TCarInfo::companyName),
           text(u"车辆从业资格证号码：", &TCarInfo::qualificationCertificate),
           textList(u"车辆类型：", &TCarInfo::standardVehicleType, Db44::VehicleTypes()),
           indexList(u"车辆用途：", &TCarInfo::standardVehicleUse, Db44::VehicleUses()),
           indexList(u"车牌颜色：", &TCarInfo::plateColour, Db44::PlateColours()),
           textList(u"号牌种类：", &TCarInfo::plateType, Db44::PlateTypes()),
       });
    in(u"终端设置信息",
       {
           text(u"高电平1为高：", &TCarInfo::inputH1High),
           text(u"高电平1为低：", &TCarInfo::inputH1Low),
           text(u"高电平2为高：", &TCarInfo::inputH2High),
           text(u"高电平2为低：", &TCarInfo::inputH2Low),
           text(u"低电平1为高：", &TCarInfo::inputL1High),
           text(u"低电平1为低：", &TCarInfo::inputL1Low),
           text(u"低电平2为高：", &TCarInfo::inputL2High),
           text(u"低电平2为低：", &TCarInfo::inputL2Low),
           interval(u"TCP回传间隔：", &TCarInfo::reportIntervalTcp),
           interval(u"UDP回传间隔：", &TCarInfo::reportIntervalUdp),
           interval(u"SMS回传间隔：", &TCarInfo::reportIntervalSms),
       });
    // Customer rows are read-only and are filled from the registry customer rather than from the
    // vehicle.
    in(u"车组信息",
       {
           customer(u"联系人姓名：", CustomerText{&TConsumerInfo::contactName}),
           customer(u"联系电话号码[1]：", CustomerText{&TConsumerInfo::contactPhone1}),
           customer(u"联系电话号码[2]：", CustomerText{&TConsumerInfo::contactPhone2}),
           customer(u"联系电话号码[3]：", CustomerText{&TConsumerInfo::contactPhone3}),
           customer(u"邮寄地址邮编：", CustomerText{&TConsumerInfo::mailingAddress}),
           customer(u"单位全称：", CustomerText{&TConsumerInfo::companyFullName}),
           customer(u"单位地址邮编：", CustomerText{&TConsumerInfo::companyAddress}),
           customer(u"E-mail：", CustomerText{&TConsumerInfo::email}),
           customer(u"QQ：", CustomerText{&TConsumerInfo::qq}),
           customer(u"MSN：", CustomerText{&TConsumerInfo::msn}),
           customer(u"紧急联系人[1]：", CustomerText{&TConsumerInfo::emergencyContact1}),
           customer(u"紧急联系电话[1]：", CustomerText{&TConsumerInfo::emergencyPhone1}),
           customer(u"紧急联系人[2]：", CustomerText{&TConsumerInfo::emergencyContact2}),
           customer(u"紧急联系电话[2]：", CustomerText{&TConsumerInfo::emergencyPhone2}),
           customer(u"客户编号：", CustomerText{&TConsumerInfo::customerNumber}),
           customer(u"集团号：", CustomerGroupNumber{&TConsumerInfo::groupNumber}),
           customer(u"合同编号：", CustomerText{&TConsumerInfo::contractNumber}),
           customer(u"终端类型：", CustomerText{&TConsumerInfo::terminalType}),
           customer(u"用户类型：", CustomerUserType{&TConsumerInfo::userType}),
       });
    in(u"服务时间信息",
       {
           fixed(u"服务开始时间：", &TCarInfo::serviceStartText),
           fixed(u"服务到期时间：", &TCarInfo::serviceEndText),
           // Shown only: the vehicle update does not carry them, so an edit would seem saved and vanish.
           fixed(u"年检时间：", &TCarInfo::inspectionTimeText),
           fixed(u"维护时间：", &TCarInfo::maintenanceTimeText),
           fixed(u"维护里程：", &TCarInfo::maintenanceMileage),
           fixed(u"当前里程：", &TCarInfo::currentMileage),
           flag(u"服务到期标识：", &TCarInfo::serviceExpiryFlag),
           flag(u"年检到期标识：", &TCarInfo::inspectionDueFlag),
           flag(u"维护到期标识：", &TCarInfo::maintenanceDueFlag),
           flag(u"维护里程标识：", &TCarInfo::maintenanceMileageFlag),
       });
    return rows;
}

// The positions 0, 1 and 2 here are the stored user-type values. UserTypeName and the collected
// function both look names up in this list.
const QStringList UserTypeNames = {u"代理商用户"_qs, u"单位用户"_qs, u"私家车用户"_qs};

QString shownText(const DetailLine& row, const TCarInfo& car, const TConsumerInfo& customer)
{
    return std::visit(
        Overloaded{
            [&](CarText binding) { return car.*binding.field; },
            [&](CarNumber binding) { return QString::number(car.*binding.field); },
            [&](CarInteger binding) { return QString::number(car.*binding.field); },
            [&](CarDate binding) {
                const QDateTime& value = car.*binding.field;
                return value.isValid() ? DateTimeText::formatDate(value.date()) : QString();
            },
            [&](CarListIndex binding) {
                // The stored text is trimmed and read as a position in the choices. For example,
                // "1" with two choices shows the second choice, while "7" or "x" shows an empty
                // text.
                const std::optional<int> index = ParseInteger(TrimText(car.*binding.field));
                return index && *index >= 0 && *index < row.choices.size() ? row.choices[*index] : QString();
            },
            [&](CarFlag binding) { return (car.*binding.field == 1 ? FlagChecked : FlagUnchecked).toString(); },
            [&](CustomerText binding) { return customer.*binding.field; },
            [&](CustomerGroupNumber binding) { return QString::number(customer.*binding.field); },
            [&](CustomerUserType binding) { return VehicleDetail::UserTypeName(customer.*binding.field); },
        },
        row.field);
}

// The row's text into its field; false when it does not convert.
bool collected(const DetailLine& row, const QString& text, TCarInfo& car, TConsumerInfo& customer)
{
    // Each branch writes into car or customer through the member pointer. A branch may write a
    // fallback value even when it returns false.
    return std::visit(
        Overloaded{
            [&](CarText binding) {
                car.*binding.field = text;
                return true;
            },
            [&](CarNumber binding) {
                const std::optional<int> number = ParseInteger(text);
                // Text that is not a number still writes 0 before returning false. The callers
                // parse into copies, so that write never reaches stored data.
                car.*binding.field = number.value_or(0);
                return number.has_value();
            },
            [&](CarInteger binding) {
                // Empty text gives 0 and succeeds. Text such as "abc" writes 0 and fails.
                const std::optional<int> number = text.isEmpty() ? 0 : ParseInteger(text);
                car.*binding.field = number.value_or(0);
                return number.has_value();
            },
            [&](CarDate binding) {
                // The date text is joined with midnight. Text that does not parse gives an invalid
                // QDateTime and false, while empty text gives no date and true.
                const QDateTime value = text.isEmpty() ? QDateTime() : DateTimeText::combine(text, u"00:00:00");
                car.*binding.field = value;
                return text.isEmpty() || value.isValid();
            },
            [&](CarListIndex binding) {
                // Text that is not among the choices stores an empty text and still returns true.
                const qsizetype index = text.isEmpty() ? -1 : row.choices.indexOf(text);
                car.*binding.field = index < 0 ? QString() : QString::number(index);
                return true;
            },
            [&](CarFlag binding) {
                // Only text exactly equal to FlagChecked sets 1.
                car.*binding.field = text == FlagChecked ? 1 : 0;
                return true;
            },
            [&](CustomerText binding) {
                customer.*binding.field = text;
                return true;
            },
            [&](CustomerGroupNumber binding) {
                // Empty text gives -1 and succeeds. Other text that is not a number writes -1 and
                // fails.
                const std::optional<int> number = text.isEmpty() ? -1 : ParseInteger(text);
                customer.*binding.field = number.value_or(-1);
                return number.has_value();
            },
            [&](CustomerUserType binding) {
                // A name not in UserTypeNames gives -1 from indexOf. This branch never fails.
                customer.*binding.field = int(UserTypeNames.indexOf(text));
                return true;
            },
        },
        row.field);
}

} // namespace

bool DetailLine::isCustomerRow() const
{
    // Customer rows are the ones bound to TConsumerInfo. ShowVehicleDetail and the model of the
    // panel rely on this split.
    return std::holds_alternative<CustomerText>(field) || std::holds_alternative<CustomerGroupNumber>(field)
        || std::holds_alternative<CustomerUserType>(field);
}

// m_texts is sized to Rows() up front, so every row index of the table is valid from construction.
VehicleDetail::VehicleDetail(CustomerRegistry& customers, QObject* parent)
    : QObject(parent)
    , m_customers(customers)
    , m_texts(Rows().size())
{
}

const std::vector<DetailLine>& VehicleDetail::Rows()
{
    // The table is built once, on the first call, and shared by every instance.
    static const std::vector<DetailLine> rows = buildRows();
    return rows;
}

// This is a linear search, and both keys must match because captions repeat across categories.
// "车辆类型：" is one such caption.
qsizetype VehicleDetail::RowOf(QStringView category, QStringView caption)
{
    const std::vector<DetailLine>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].category == category && rows[i].caption == caption) {
            return qsizetype(i);
        }
    }
    return -1;
}

const QStringList& VehicleDetail::CommunicationLinks()
{
    static const QStringList links = {u"GPRS"_qs, SmsServiceNumber.toString()};
    return links;
}

QString VehicleDetail::UserTypeName(int userType)
{
    // For example, 1 gives the second name, while -1 or 3 gives the fallback name.
    return userType >= 0 && userType < UserTypeNames.size() ? UserTypeNames[userType] : u"普通用户"_qs;
}

void VehicleDetail::setText(qsizetype row, const QString& text)
{
    m_texts[size_t(row)] = text;
    // Listeners are told which single row changed; shown covers a change to all rows.
    emit textChanged(row);
}

QString VehicleDetail::vehicleNumber() const
{
    return TrimText(text(RowOf(u"车辆信息", u"车辆编号：")));
}

void VehicleDetail::clearVehicleNumber()
{
    setText(RowOf(u"车辆信息", u"车辆编号："), QString());
}

void VehicleDetail::ShowVehicleDetail(const TCarInfo& vehicle)
{
    // Find may return null, and then every customer row shows an empty text.
    const TConsumerInfo* customer = m_customers.Find(vehicle.customerId);
    const std::vector<DetailLine>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isCustomerRow()) {
            // Vehicle rows get a blank customer and customer rows a blank vehicle, because each
            // binding reads only one of the two.
            m_texts[i] = shownText(rows[i], vehicle, TConsumerInfo());
        } else {
            m_texts[i] = customer == nullptr ? QString() : shownText(rows[i], TCarInfo(), *customer);
        }
    }
    // One signal follows the bulk fill, rather than one textChanged per row.
    emit shown();
}

bool VehicleDetail::collectInto(TCarInfo& car, TConsumerInfo& customer) const
{
    const std::vector<DetailLine>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Collection stops at the first row that fails. Rows before it have already written into
        // car and customer, which is why both callers pass copies.
        if (!collected(rows[i], TrimText(m_texts[i]), car, customer)) {
            return false;
        }
    }
    // These owner fields have no rows of their own, so they mirror the first contact, the first
    // phone and the contact address.
    car.ownerName = car.contact1;
    car.ownerPhone = car.phone1;
    car.ownerAddress = car.contactAddress;
    return true;
}

bool VehicleDetail::CollectVehicleDetail()
{
    TCarInfo car;
    TConsumerInfo customer;
    if (!collectInto(car, customer)) {
        return false;
    }
    // The buffers are replaced only after every row has converted.
    m_editedCar = std::move(car);
    m_editedCustomer = std::move(customer);
    return true;
}

bool VehicleDetail::ApplyVehicleDetail(TCarInfo& vehicle)
{
    // The customer is looked up by the trimmed text of the customer-number row. When there is
    // none, the customer rows are collected into a blank copy and discarded.
    TConsumerInfo* owner = m_customers.Find(TrimText(text(RowOf(u"车组信息", u"客户编号："))));
    // Starting from a copy of the vehicle keeps the values of members that no row binds. The rows
    // then overwrite only the members they are bound to.
    TCarInfo car = vehicle;
    TConsumerInfo customer = owner == nullptr ? TConsumerInfo() : *owner;
    if (!collectInto(car, customer)) {
        return false;
    }
    // The number row is parsed from editable text and the terminal row is plain text, so both are
    // restored from the original vehicle before it is replaced.
    car.vehicleId = vehicle.vehicleId;
    car.terminalNumber = vehicle.terminalNumber;
    vehicle = std::move(car);
    if (owner != nullptr) {
        *owner = std::move(customer);
    }
    return true;
}
