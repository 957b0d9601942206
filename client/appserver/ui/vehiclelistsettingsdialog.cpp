/*
 * Shows the vehicle-list settings on two tabs: reminder day counts with on/off switches, and a
 * checkable list of the vehicle columns. The constructor builds both tabs, then loads the current
 * values from the SysConfig into the widgets through VehicleListSettings::FromConfig and showForm.
 * form() reads the widgets back into a VehicleListForm. The OK button's confirm passes that form
 * to VehicleListSettings::Apply, together with the config and its path, before accepting the
 * dialog. Cancel only rejects and leaves the config untouched.
 */
#include "vehiclelistsettingsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// All the switches share one caption, so their object names are the only thing that tells them
// apart.
QCheckBox* switchBox(const QString& name)
{
    auto* box = new QCheckBox(QStringLiteral("开启"));
    box->setObjectName(name);
    return box;
}

// The field takes free text and nothing here limits it to digits, so the day counts travel through
// the form as strings.
QLineEdit* daysEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

} // namespace

VehicleListSettingsDialog::VehicleListSettingsDialog(SysConfig& config, QString configPath, QWidget* parent)
    : QDialog(parent)
    , m_config(config)
    , m_configPath(std::move(configPath))
{
    setWindowTitle(QStringLiteral("车辆列表设置"));
    setObjectName(QStringLiteral("frmCarListSet"));
    auto* tabs = new QTabWidget;
    // The tabs are built before showForm is called, because building them creates the widgets that
    // showForm writes into.
    tabs->addTab(reminderTab(), QStringLiteral("到期提醒设置"));
    tabs->addTab(columnTab(), QStringLiteral("车辆信息设置"));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确  定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取  消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK goes to confirm rather than straight to accept, so the settings are applied before the
    // dialog closes. The reject-role button closes the dialog through the box's rejected signal.
    connect(ok, &QPushButton::clicked, this, &VehicleListSettingsDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    showForm(VehicleListSettings::FromConfig(m_config));
}

QWidget* VehicleListSettingsDialog::reminderTab()
{
    m_inspectionDays = daysEdit(QStringLiteral("NJ_days"));
    m_serviceDays = daysEdit(QStringLiteral("WH_days"));
    m_contractDays = daysEdit(QStringLiteral("FWDQ_days"));
    m_inspectionOn = switchBox(QStringLiteral("NJ_days_flag"));
    m_serviceOn = switchBox(QStringLiteral("WH_days_flag"));
    m_contractOn = switchBox(QStringLiteral("FWDQ_days_flag"));
    m_mileageOn = switchBox(QStringLiteral("BYLC_flag"));

    auto* group = new QGroupBox(QStringLiteral("到期提醒"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("年检提醒天数：")), 0, 0);
    grid->addWidget(m_inspectionDays, 0, 1);
    grid->addWidget(m_inspectionOn, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("维护提醒天数：")), 1, 0);
    grid->addWidget(m_serviceDays, 1, 1);
    grid->addWidget(m_serviceOn, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("服务到期提醒天数：")), 2, 0);
    grid->addWidget(m_contractDays, 2, 1);
    grid->addWidget(m_contractOn, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("维护里程到期提醒：")), 3, 0);
    // The mileage reminder has no day count, so column 1 of this grid row stays empty.
    grid->addWidget(m_mileageOn, 3, 2);
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(group);
    layout->addStretch();
    return tab;
}

QWidget* VehicleListSettingsDialog::columnTab()
{
    m_columns = new QListWidget;
    m_columns->setObjectName(QStringLiteral("ShowCarInfoType"));
    // There is one item per field index from 0 to FieldCount - 1, in index order. showForm and
    // form() rely on item(index) matching bit index of form.columns.
    for (int index = 0; index < FieldCount; ++index) {
        auto* item = new QListWidgetItem(FieldCaption(index), m_columns);
        // Without ItemIsSelectable the items can be checked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    auto* group = new QGroupBox(QStringLiteral("车辆信息"));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_columns);
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(group);
    return tab;
}

void VehicleListSettingsDialog::showForm(const VehicleListForm& form)
{
    for (int index = 0; index < FieldCount; ++index) {
        // Bit n of the form's columns decides item n. For example, a set bit 3 checks the fourth
        // item.
        m_columns->item(index)->setCheckState(form.columns.test(size_t(index)) ? Qt::Checked : Qt::Unchecked);
    }
    m_inspectionDays->setText(form.inspectionDays);
    m_serviceDays->setText(form.serviceDays);
    m_contractDays->setText(form.contractDays);
    m_inspectionOn->setChecked(form.inspectionOn);
    m_serviceOn->setChecked(form.serviceOn);
    m_contractOn->setChecked(form.contractOn);
    m_mileageOn->setChecked(form.mileageOn);
}

VehicleListForm VehicleListSettingsDialog::form() const
{
    VehicleListForm form;
    for (int index = 0; index < FieldCount; ++index) {
        // This is the reverse of showForm: a checked item n sets bit n, and an unchecked item
        // clears it.
        form.columns.set(size_t(index), m_columns->item(index)->checkState() == Qt::Checked);
    }
    form.inspectionDays = m_inspectionDays->text();
    form.serviceDays = m_serviceDays->text();
    form.contractDays = m_contractDays->text();
    form.inspectionOn = m_inspectionOn->isChecked();
    form.serviceOn = m_serviceOn->isChecked();
    form.contractOn = m_contractOn->isChecked();
    form.mileageOn = m_mileageOn->isChecked();
    return form;
}

void VehicleListSettingsDialog::confirm()
{
    // The settings are applied before accept, so the config already holds the new values when the
    // dialog reports Accepted.
    VehicleListSettings::Apply(form(), m_config, m_configPath);
    accept();
}
