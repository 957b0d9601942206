/*
 * Edits the network part of SysConfig through a tabbed form. The constructor builds four tabs, and
 * each builder creates and stores the controls it lays out. The current configuration is then
 * loaded through NetworkSettings::FromConfig and showForm. form() reads the controls back into a
 * NetworkSettingsForm. confirm sends that form to NetworkSettings::Check, calls Apply only when no
 * failure text comes back, and accepts only if Apply succeeds. Each line edit carries a hint in a
 * dynamic property, which the event filter shows in the status bar while that edit has focus.
 */
#include "networksettingsdialog.h"

#include "prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// This is the dynamic property that holds a line edit's status-bar hint. lineEdit sets it and
// eventFilter reads it.
const char* const HintProperty = "fieldHint";
}

NetworkSettingsDialog::NetworkSettingsDialog(SysConfig& config, QString configPath, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_config(config)
    , m_configPath(std::move(configPath))
    , m_prompter(prompter)
    , m_status(new QStatusBar)
{
    setWindowTitle(QStringLiteral("网络设置"));
    setObjectName(QStringLiteral("frmNetSet"));
    auto* tabs = new QTabWidget;
    // Every tab in sight: the dialog grows to the tab bar instead of scrolling it.
    tabs->setUsesScrollButtons(false);
    // The tab builders assign the member control pointers. They must therefore run before
    // showForm, form() or confirm touch those controls.
    tabs->addTab(serverTab(), QStringLiteral("网络参数设置"));
    // Both proxy tabs share one builder. The name prefix keeps their object names apart, so "ditu"
    // gives names such as "ditu_proxy_ip".
    tabs->addTab(proxyTab(m_mapProxy, QStringLiteral("ditu"), QStringLiteral("地图服务器地址："), QStringLiteral("地图服务器端口：")),
                 QStringLiteral("地图显示代理设置"));
    tabs->addTab(proxyTab(m_addressProxy, QStringLiteral("AD"), QStringLiteral("地址服务器地址："), QStringLiteral("地址服务器端口：")),
                 QStringLiteral("地址解析代理设置"));
    tabs->addTab(otherTab(), QStringLiteral("其他设置"));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确  定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退  出"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // Acceptance is the checks' decision, not the button's.
    connect(ok, &QPushButton::clicked, this, &NetworkSettingsDialog::confirm);
    // Rejecting closes the dialog with no checks, and nothing is written.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // No size grip is shown, because the dialog has a fixed size.
    m_status->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    layout->addWidget(m_status);
    // The controls start from the configuration as it is now, not from defaults.
    showForm(NetworkSettings::FromConfig(m_config));
    setFixedSize(sizeHint());
}

// Each line edit gets its object name, its hint and this dialog as event filter. The check boxes
// and combo boxes are not built here, so focusing them shows no hint.
QLineEdit* NetworkSettingsDialog::lineEdit(const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setProperty(HintProperty, hint);
    edit->installEventFilter(this);
    return edit;
}

QWidget* NetworkSettingsDialog::serverTab()
{
    m_dataAddress = lineEdit(QStringLiteral("DBServerIP"), QStringLiteral("数据服务器的IP地址"));
    m_dataPort = lineEdit(QStringLiteral("DBServerPort"), QStringLiteral("数据服务器的端口号"));
    m_gpsAddress = lineEdit(QStringLiteral("GPSServerIP"), QStringLiteral("GPS服务器的IP地址"));
    m_gpsPort = lineEdit(QStringLiteral("GPSServerPort"), QStringLiteral("GPS服务器的端口号"));
    m_updateAddress = lineEdit(QStringLiteral("UpdateIP"), QStringLiteral("更新服务器的IP地址"));
    m_updatePort = lineEdit(QStringLiteral("UpdatePort"), QStringLiteral("更新服务器的端口号"));
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(QStringLiteral("数据服务器地址："), m_dataAddress);
    form->addRow(QStringLiteral("数据服务器端口："), m_dataPort);
    form->addRow(QStringLiteral("GPS服务器地址："), m_gpsAddress);
    form->addRow(QStringLiteral("GPS服务器端口："), m_gpsPort);
    form->addRow(QStringLiteral("更新服务器地址："), m_updateAddress);
    form->addRow(QStringLiteral("更新服务器端口："), m_updatePort);
    return tab;
}

// Fills the caller's ProxyControls with new widgets and returns a tab that lays them out. Each
// object name is the name, then "_proxy_", then a fixed suffix.
QWidget* NetworkSettingsDialog::proxyTab(ProxyControls& proxy, const QString& name, const QString& addressCaption,
                                         const QString& portCaption)
{
    const QString prefix = name + QStringLiteral("_proxy_");
    proxy.enabled = new QCheckBox;
    proxy.enabled->setObjectName(prefix + QStringLiteral("switch"));
    proxy.automaticParameters = new QCheckBox(QStringLiteral("自动获取参数"));
    proxy.automaticParameters->setObjectName(prefix + QStringLiteral("autogetparam"));
    proxy.address = lineEdit(prefix + QStringLiteral("ip"), QStringLiteral("代理服务器的IP地址"));
    proxy.port = lineEdit(prefix + QStringLiteral("port"), QStringLiteral("代理服务器的端口号"));
    proxy.userId = lineEdit(prefix + QStringLiteral("userid"), QStringLiteral("代理服务器的用户名"));
    proxy.password = lineEdit(prefix + QStringLiteral("userpw"), QStringLiteral("代理服务器的密码"));
    proxy.password->setEchoMode(QLineEdit::Password);
    proxy.linkParameter = lineEdit(prefix + QStringLiteral("linkparam"), QStringLiteral("代理服务器的连接参数"));
    proxy.basicAuthentication = new QCheckBox(QStringLiteral("基本认证方式"));
    proxy.basicAuthentication->setObjectName(prefix + QStringLiteral("authtype"));
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(QStringLiteral("是否启用："), proxy.enabled);
    // Check boxes that carry their own caption span the whole form row.
    form->addRow(proxy.automaticParameters);
    form->addRow(addressCaption, proxy.address);
    form->addRow(portCaption, proxy.port);
    form->addRow(QStringLiteral("用户名："), proxy.userId);
    form->addRow(QStringLiteral("密码："), proxy.password);
    form->addRow(QStringLiteral("连接参数："), proxy.linkParameter);
    form->addRow(proxy.basicAuthentication);
    return tab;
}

QWidget* NetworkSettingsDialog::otherTab()
{
    m_compatibilityMode = new QComboBox;
    m_compatibilityMode->setObjectName(QStringLiteral("System_Mode"));
    // The item index is the stored value: showForm and form() map compatibilityMode to the item
    // order. Reordering or inserting items therefore changes what a saved number means.
    m_compatibilityMode->addItems({QStringLiteral("新版模式"), QStringLiteral("兼容旧版模式")});
    m_addressMode = new QComboBox;
    m_addressMode->setObjectName(QStringLiteral("addresstype"));
    m_addressMode->addItems({QStringLiteral("新版模式"), QStringLiteral("旧版模式")});
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(QStringLiteral("兼容模式："), m_compatibilityMode);
    form->addRow(QStringLiteral("地址解析模式："), m_addressMode);
    return tab;
}

// Copies every field of the form into its control, and the two proxy tabs go through showProxy.
void NetworkSettingsDialog::showForm(const NetworkSettingsForm& form)
{
    m_dataAddress->setText(form.dataServerAddress);
    m_dataPort->setText(form.dataServerPort);
    m_gpsAddress->setText(form.gpsServerAddress);
    m_gpsPort->setText(form.gpsServerPort);
    m_updateAddress->setText(form.updateServerAddress);
    m_updatePort->setText(form.updateServerPort);
    showProxy(form.mapProxy, m_mapProxy);
    showProxy(form.addressProxy, m_addressProxy);
    m_compatibilityMode->setCurrentIndex(form.compatibilityMode);
    m_addressMode->setCurrentIndex(form.addressMode);
}

void NetworkSettingsDialog::showProxy(const ProxyForm& form, const ProxyControls& proxy)
{
    proxy.enabled->setChecked(form.enabled);
    proxy.automaticParameters->setChecked(form.automaticParameters);
    proxy.address->setText(form.address);
    proxy.port->setText(form.port);
    proxy.userId->setText(form.userId);
    proxy.password->setText(form.password);
    proxy.linkParameter->setText(form.linkParameter);
    proxy.basicAuthentication->setChecked(form.basicAuthentication);
}

// The values are passed by position, so their order has to follow ProxyForm's declaration.
ProxyForm NetworkSettingsDialog::proxyForm(const ProxyControls& proxy)
{
    return {proxy.enabled->isChecked(),     proxy.automaticParameters->isChecked(), proxy.address->text(),
            proxy.port->text(),             proxy.userId->text(),                   proxy.password->text(),
            proxy.linkParameter->text(),    proxy.basicAuthentication->isChecked()};
}

// Reads the controls exactly as typed, with no checks, and port fields stay as text.
NetworkSettingsForm NetworkSettingsDialog::form() const
{
    NetworkSettingsForm form;
    form.dataServerAddress = m_dataAddress->text();
    form.dataServerPort = m_dataPort->text();
    form.gpsServerAddress = m_gpsAddress->text();
    form.gpsServerPort = m_gpsPort->text();
    form.updateServerAddress = m_updateAddress->text();
    form.updateServerPort = m_updatePort->text();
    form.mapProxy = proxyForm(m_mapProxy);
    form.addressProxy = proxyForm(m_addressProxy);
    form.compatibilityMode = m_compatibilityMode->currentIndex();
    form.addressMode = m_addressMode->currentIndex();
    return form;
}

void NetworkSettingsDialog::confirm()
{
    const NetworkSettingsForm typed = form();
    // A failure shows its message and returns, so the dialog stays open with the typed values and
    // nothing is written.
    if (const std::optional<QString> failure = NetworkSettings::Check(typed)) {
        m_prompter.error(*failure);
        return;
    }
    // Apply receives the configuration and its file path. When Apply returns false, the dialog
    // stays open, and no message is shown from here.
    if (NetworkSettings::Apply(typed, m_config, m_configPath)) {
        accept();
    }
}

// Only line edits built by lineEdit are filtered. Focus-in shows the edit's hint and focus-out
// clears it, so a hint never stays after focus leaves. The event is always passed on, so the edits
// still take focus normally.
bool NetworkSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        m_status->showMessage(watched->property(HintProperty).toString());
    } else if (event->type() == QEvent::FocusOut) {
        m_status->clearMessage();
    }
    return QDialog::eventFilter(watched, event);
}
