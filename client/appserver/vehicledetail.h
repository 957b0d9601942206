#pragma once

#include "carinfo.h"
#include "consumerinfo.h"
#include "registries.h"

#include <QObject>
#include <QStringList>

#include <variant>
#include <vector>

// How a row of the detail panel is edited.
enum class DetailEditor { Line, MultiLine, List, Check };

// Where a row's text comes from and goes back to, with its conversion.
namespace DetailBinding {
// Text as it stands.
struct CarText { QString TCarInfo::*field; };
// The vehicle number: an integer, nothing else.
struct CarNumber { int TCarInfo::*field; };
// An integer; empty text gives 0.
struct CarInteger { int TCarInfo::*field; };
// A date shown as "yyyy-MM-dd"; empty text gives no date.
struct CarDate { QDateTime TCarInfo::*field; };
// The position of the text in the row's choices, as decimal text; empty when not among them.
struct CarListIndex { QString TCarInfo::*field; };
// A check: 1 checked, 0 not.
struct CarFlag { int TCarInfo::*field; };
struct CustomerText { QString TConsumerInfo::*field; };
// An integer; empty text gives -1.
struct CustomerGroupNumber { int TConsumerInfo::*field; };
// 0, 1, 2 by name; any other name gives -1.
struct CustomerUserType { int TConsumerInfo::*field; };
} // namespace DetailBinding

using DetailField = std::variant<DetailBinding::CarText, DetailBinding::CarNumber, DetailBinding::CarInteger,
                                 DetailBinding::CarDate, DetailBinding::CarListIndex, DetailBinding::CarFlag,
                                 DetailBinding::CustomerText, DetailBinding::CustomerGroupNumber,
                                 DetailBinding::CustomerUserType>;

// One editor row of the detail panel.
struct DetailLine {
    QString category;
    QString caption;
    DetailField field;
    DetailEditor editor = DetailEditor::Line;
    bool readOnly = false;
    QStringList choices;

    bool isCustomerRow() const;
};

// The second entry of the communication-link choices.
inline constexpr QStringView SmsServiceNumber = u"10657500";
// The text of a checked and an unchecked check row.
inline constexpr QStringView FlagChecked = u"1";
inline constexpr QStringView FlagUnchecked = u"0";

// The vehicle detail panel apart from its widgets: one text per row of the table, filled from a
// registry vehicle and its customer, and read back into the editing buffers or into the registry.
class VehicleDetail final : public QObject {
    Q_OBJECT

public:
    explicit VehicleDetail(CustomerRegistry& customers, QObject* parent = nullptr);

    // The rows in panel order; rows of one category follow each other.
    static const std::vector<DetailLine>& Rows();
    // The row of a caption in a category (captions repeat across categories), -1 when none.
    static qsizetype RowOf(QStringView category, QStringView caption);
    static const QStringList& CommunicationLinks();
    static QString UserTypeName(int userType);

    qsizetype rowCount() const { return qsizetype(m_texts.size()); }
    const QString& text(qsizetype row) const { return m_texts[size_t(row)]; }
    void setText(qsizetype row, const QString& text);
    // The trimmed text of the "车辆编号：" row.
    QString vehicleNumber() const;
    void clearVehicleNumber();

    void ShowVehicleDetail(const TCarInfo& vehicle);
    // Every row into the editing buffers; false, leaving them as they were, when a row's text
    // does not convert.
    bool CollectVehicleDetail();
    // Every row into the vehicle, and the customer rows into the customer of the "客户编号："
    // row when there is one; false, changing nothing, when a row's text does not convert. The
    // vehicle keeps its number and terminal number, under which the registries index it.
    bool ApplyVehicleDetail(TCarInfo& vehicle);

    // The editing buffers, filled by CollectVehicleDetail.
    const TCarInfo& editedCar() const { return m_editedCar; }
    const TConsumerInfo& editedCustomer() const { return m_editedCustomer; }

signals:
    void textChanged(qsizetype row);
    // Every row may have changed.
    void shown();

private:
    bool collectInto(TCarInfo& car, TConsumerInfo& customer) const;

    CustomerRegistry& m_customers;
    std::vector<QString> m_texts;
    TCarInfo m_editedCar;
    TConsumerInfo m_editedCustomer;
};
