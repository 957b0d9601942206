/*
 * Declares the network settings dialog. It keeps references to the configuration and the prompter,
 * a copy of the configuration path, and raw pointers to every control. The tab builders set those
 * pointers during construction. The controls end up as children of the dialog, so the pointers are
 * valid as long as the dialog is.
 */
#pragma once

#include "networksettings.h"

#include <QDialog>

class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStatusBar;
struct SysConfig;

// "网络设置": the servers, the two proxies and the compatibility modes. The rules live in
// NetworkSettings; the dialog shows the form and tells the first failed check.
class NetworkSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // config and prompter are held by reference and must outlive the dialog. configPath is taken
    // by value and moved in.
    NetworkSettingsDialog(SysConfig& config, QString configPath, Prompter& prompter, QWidget* parent = nullptr);

    NetworkSettingsForm form() const;
    // "确  定".
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds the controls of one proxy tab. The dialog keeps one set for the map proxy and one for
    // the address proxy.
    struct ProxyControls {
        QCheckBox* enabled;
        QCheckBox* automaticParameters;
        QLineEdit* address;
        QLineEdit* port;
        QLineEdit* userId;
        QLineEdit* password;
        QLineEdit* linkParameter;
        QCheckBox* basicAuthentication;
    };

    QWidget* serverTab();
    QWidget* proxyTab(ProxyControls& proxy, const QString& name, const QString& addressCaption,
                      const QString& portCaption);
    QWidget* otherTab();
    QLineEdit* lineEdit(const QString& name, const QString& hint);
    void showForm(const NetworkSettingsForm& form);
    // These are static because they touch only the controls and form passed to them.
    static void showProxy(const ProxyForm& form, const ProxyControls& proxy);
    static ProxyForm proxyForm(const ProxyControls& proxy);

    SysConfig& m_config;
    QString m_configPath;
    Prompter& m_prompter;
    QLineEdit* m_dataAddress;
    QLineEdit* m_dataPort;
    QLineEdit* m_gpsAddress;
    QLineEdit* m_gpsPort;
    QLineEdit* m_updateAddress;
    QLineEdit* m_updatePort;
    // The braces start every pointer as null until proxyTab fills it.
    ProxyControls m_mapProxy{};
    ProxyControls m_addressProxy{};
    QComboBox* m_compatibilityMode;
    QComboBox* m_addressMode;
    QStatusBar* m_status;
};
