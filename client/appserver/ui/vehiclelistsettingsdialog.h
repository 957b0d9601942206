/*
 * Declares the vehicle-list settings dialog, which keeps a reference to the live SysConfig and the
 * path it is written to, plus pointers to the widgets its tabs create.
 */
#pragma once

#include "vehiclelistsettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
struct SysConfig;

// "车辆列表设置": the reminder days with their switches and the vehicle columns to show.
class VehicleListSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    VehicleListSettingsDialog(SysConfig& config, QString configPath, QWidget* parent = nullptr);

    VehicleListForm form() const;
    // "确  定".
    void confirm();

private:
    QWidget* reminderTab();
    QWidget* columnTab();
    void showForm(const VehicleListForm& form);

    // This is held by reference, so the config must outlive the dialog, and confirm writes into
    // it.
    SysConfig& m_config;
    QString m_configPath;
    QLineEdit* m_inspectionDays;
    QLineEdit* m_serviceDays;
    QLineEdit* m_contractDays;
    QCheckBox* m_inspectionOn;
    QCheckBox* m_serviceOn;
    QCheckBox* m_contractOn;
    QCheckBox* m_mileageOn;
    QListWidget* m_columns;
};
