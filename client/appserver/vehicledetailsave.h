#pragma once

#include <QString>

#include <functional>

class LinkSender;
class Prompter;
class VehicleDetail;
class VehicleRegistry;

// The panel's vehicle into the editing buffers; false, after telling why, when the panel shows no
// vehicle or a row's text does not convert.
bool CollectShownVehicle(VehicleDetail& detail, Prompter& prompter);
// The panel applied to the registry's vehicle of that number and the vehicle list's row
// rewritten, the outcome told; false when the vehicle is gone or a row does not convert.
bool ApplyShownVehicle(VehicleDetail& detail, VehicleRegistry& vehicles, Prompter& prompter,
                       const std::function<void(const QString& vehicleNumber, qsizetype position)>& refreshRow, int vehicleId);

// "保存" of the vehicle detail panel: asks, collects the panel, sends the vehicle update over
// the link and applies the panel to the registry vehicle, telling the user each outcome.
class VehicleDetailSave {
public:
    // Rewrites the vehicle's row in the vehicle list: its number and its registry position.
    using RefreshRow = std::function<void(const QString& vehicleNumber, qsizetype position)>;

    VehicleDetailSave(VehicleDetail& detail, VehicleRegistry& vehicles, Prompter& prompter, LinkSender& link,
                      int userType, RefreshRow refreshRow);

    // Monitoring operators (user type 2) may not save.
    static bool SaveAllowed(int userType) { return userType != 2; }
    bool saveAllowed() const { return SaveAllowed(m_userType); }
    void setUserType(int userType) { m_userType = userType; }

    // Whether the vehicle was saved; does nothing while saving is not allowed.
    bool Save();

private:
    VehicleDetail& m_detail;
    VehicleRegistry& m_vehicles;
    Prompter& m_prompter;
    LinkSender& m_link;
    int m_userType;
    RefreshRow m_refreshRow;
};
