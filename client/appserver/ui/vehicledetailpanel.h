#pragma once

#include "vehicledetail.h"
#include "vehicledetailsave.h"

#include <QWidget>

class LinkSender;
class Prompter;
class QPushButton;
class QTreeView;
class Registries;
class VehicleDetailModel;

// The tab "车辆信息": one vehicle and its customer in a property grid, with "保存".
class VehicleDetailPanel final : public QWidget {
    Q_OBJECT

public:
    VehicleDetailPanel(Registries& registries, Prompter& prompter, LinkSender& link, int userType,
                       VehicleDetailSave::RefreshRow refreshRow, QWidget* parent = nullptr);

    VehicleDetail& detail() { return m_detail; }
    void ShowVehicleDetail(const TCarInfo& vehicle) { m_detail.ShowVehicleDetail(vehicle); }
    // The signed-in user's type, which decides whether "保存" is enabled.
    void setUserType(int userType);

    QTreeView* view() const { return m_view; }
    QPushButton* saveButton() const { return m_save; }

private:
    VehicleDetail m_detail;
    VehicleDetailSave m_saver;
    VehicleDetailModel* m_model;
    QTreeView* m_view;
    QPushButton* m_save;
};
