#pragma once

#include <QString>

#include <functional>
#include <optional>

class AlarmTableModel;
class LinkSender;
class Prompter;
class VehicleDetail;
class VehicleRegistry;
struct SysConfig;
struct TCarInfo;

// What the requests ask of the areas around them. A hook left empty is not called.
struct VehicleRequestHooks {
    std::function<void(TCarInfo&)> AddToLiveTable;
    std::function<void(const QString& plate)> SetActiveVehicle;
    std::function<void(const QString& terminal, const QString& text)> SendOperationNote;
    // The owner message dialog: its text when saved, nothing otherwise.
    std::function<std::optional<QString>()> askOwnerMessage;
    // Rewrites the vehicle's row in the vehicle list: its number and its registry position.
    std::function<void(const QString& vehicleNumber, qsizetype position)> RefreshVehicleRow;
};

// An SMS as the panel holds it.
struct SmsRequest {
    QString centre;
    QString phone;
    QString text;
    QString signature;
};

// The four requests for the vehicle of the detail panel: its position, privacy, the owner's
// message and an SMS through the GPS server. Each first checks that the panel holds a whole
// vehicle.
class VehicleRequests {
public:
    static inline const QString DefaultSignature = QStringLiteral(" [TavrikoGPS]");

    VehicleRequests(VehicleDetail& detail, VehicleRegistry& vehicles, AlarmTableModel& alarms, LinkSender& link,
                    Prompter& prompter, const SysConfig& config, VehicleRequestHooks hooks);

    // "位置": into the live table, the active vehicle on the map, and a roll call.
    void wzbtClick();
    // "隐私": keeps the vehicle private for the hours typed; 0 ends it.
    void ysbtClick();
    // "留言": the owner's message saved, applied and announced.
    void lybtClick();
    // "发送".
    void sms_sendbtClick(const SmsRequest& sms);

private:
    // The detail panel's vehicle collected into the editing buffer; false with its message.
    bool collected();
    void tell(const QString& text);
    bool confirmed(const QString& question, const QString& caption);

    VehicleDetail& m_detail;
    VehicleRegistry& m_vehicles;
    AlarmTableModel& m_alarms;
    LinkSender& m_link;
    Prompter& m_prompter;
    const SysConfig& m_config;
    VehicleRequestHooks m_hooks;
};
