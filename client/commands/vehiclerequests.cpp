/*
 * Carries out the requests on the vehicle shown in the detail panel: position, privacy, owner
 * message and SMS. Each first collects the panel into its editing buffer and stops if that fails.
 * It then asks through the prompter where needed and sends over the link to the vehicle's
 * terminal. The owner message is also saved through a statement and applied to the registry. An
 * SMS also writes its handling into the vehicle's alarm row. Hooks left empty are skipped.
 */
#include "vehiclerequests.h"

#include "alarmtablemodel.h"
#include "base64.h"
#include "gbk.h"
#include "gridmodel.h"
#include "linksender.h"
#include "prompter.h"
#include "sysconfig.h"
#include "textutil.h"
#include "vehicledetail.h"
#include "vehicledetailsave.h"
#include "vehicleregistry.h"
#include "vehiclestatements.h"


VehicleRequests::VehicleRequests(VehicleDetail& detail, VehicleRegistry& vehicles, AlarmTableModel& alarms, LinkSender& link,
                                 Prompter& prompter, const SysConfig& config, VehicleRequestHooks hooks)
    : m_detail(detail)
    , m_vehicles(vehicles)
    , m_alarms(alarms)
    , m_link(link)
    , m_prompter(prompter)
    , m_config(config)
    , m_hooks(std::move(hooks))
{
}

bool VehicleRequests::collected()
{
    // CollectShownVehicle reports its own failure through the prompter, so callers just return on
    // false.
    return CollectShownVehicle(m_detail, m_prompter);
}

void VehicleRequests::tell(const QString& text)
{
    m_prompter.messageBox(text, QStringLiteral("提示"), PromptIcon::Information, PromptButtons::Ok);
}

bool VehicleRequests::confirmed(const QString& question, const QString& caption)
{
    // Only an explicit Yes counts; any other answer is a refusal.
    return m_prompter.messageBox(question, caption, PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void VehicleRequests::wzbtClick()
{
    if (!collected()) {
        return;
    }
    const TCarInfo& edited = m_detail.editedCar();
    // The registry's vehicle goes live, so that it is marked as monitored and its row follows it.
    if (TCarInfo* car = m_vehicles.FindCarById(edited.vehicleId); car != nullptr && m_hooks.AddToLiveTable) {
        m_hooks.AddToLiveTable(*car);
    }
    if (m_hooks.SetActiveVehicle) {
        m_hooks.SetActiveVehicle(edited.plate);
    }
    // Sent with "0,0" to the edited vehicle's terminal even when the vehicle is not in the
    // registry or the hooks are empty.
    m_link.SendData(LinkKinds::TerminalCommand, edited.terminalNumber, QStringLiteral("0,0"));
}

void VehicleRequests::ysbtClick()
{
    if (!collected()) {
        return;
    }
    // A cancelled input box reads as "0", the same as typing 0 to end privacy; the typed text is
    // sent as typed, not checked as a number.
    const QString hours = m_prompter
                              .inputBox(QStringLiteral("隐私保持参数"),
                                        QStringLiteral("输入用户要保持隐私状态的最长时间(单位：小时)，如要解除则直接输入0"),
                                        QStringLiteral("0"))
                              .value_or(QStringLiteral("0"));
    // Asked whatever hours were typed, 0 included.
    if (!confirmed(QStringLiteral("车辆是否进入隐私状态？"), QStringLiteral("设置提示"))) {
        return;
    }
    m_link.SendData(LinkKinds::Privacy, m_detail.editedCar().terminalNumber, hours);
}

void VehicleRequests::lybtClick()
{
    // Without the dialog hook the button does nothing.
    if (!collected() || !m_hooks.askOwnerMessage) {
        return;
    }
    const std::optional<QString> typed = m_hooks.askOwnerMessage();
    if (!typed) {
        return;
    }
    const QString message = TrimText(*typed);
    // A message that is empty after trimming needs an extra confirmation, so an empty message asks
    // twice before saving.
    if (message.isEmpty() && !confirmed(QStringLiteral("留言内空为空，是否继续执行修改操作？"), QStringLiteral("提示"))) {
        return;
    }
    if (!confirmed(QStringLiteral("是否保存留言内容？"), QStringLiteral("提示"))) {
        return;
    }
    // Read before the detail panel is rewritten below.
    const QString terminal = m_detail.editedCar().terminalNumber;
    // Written into the panel's owner message row before the save, so the panel shows it even if
    // the save then fails.
    m_detail.setText(VehicleDetail::RowOf(u"车辆信息", u"车主留言："), message);
    const QString number = m_detail.vehicleNumber();
    bool isNumber = false;
    // The panel's vehicle number parsed as an integer: "1024" gives 1024, while "A12" fails and is
    // reported like a failed save.
    const int vehicleId = number.toInt(&isNumber);
    // The statement takes the number as an integer; one that never left is no save.
    if (!isNumber || !VehicleStatements::Send(m_link, VehicleStatements::OwnerMessageUpdate(message, vehicleId))) {
        tell(QStringLiteral("抱歉，数据传输超时，资料修改失败！"));
        return;
    }
    // The registry and the vehicle row are updated only after the statement went out; the terminal
    // receives the message last.
    ApplyShownVehicle(m_detail, m_vehicles, m_prompter, m_hooks.RefreshVehicleRow, vehicleId);
    m_link.SendData(LinkKinds::OwnerMessage, terminal, message);
}

void VehicleRequests::sms_sendbtClick(const SmsRequest& sms)
{
    if (!collected()) {
        return;
    }
    const QString centre = TrimText(sms.centre);
    const QString text = TrimText(sms.text);
    // Checked in order: centre, phone, text. The first empty one is reported and nothing is sent.
    // The phone is checked trimmed but sent as typed.
    if (centre.isEmpty()) {
        tell(QStringLiteral("抱歉，短信中心号码不能为空！"));
        return;
    }
    if (TrimText(sms.phone).isEmpty()) {
        tell(QStringLiteral("抱歉，手机号码不能为空！"));
        return;
    }
    if (text.isEmpty()) {
        tell(QStringLiteral("抱歉，短信内容不能为空！"));
        return;
    }
    const TCarInfo& edited = m_detail.editedCar();
    const QString operation = QStringLiteral("给车主通过中心号[") + centre + QStringLiteral("]发送短信！");
    const QString result = QStringLiteral("内容: [") + text + sms.signature + QStringLiteral("] , 发往") + sms.phone;
    // Text and signature are encoded to GBK, then Base64, whose alphabet has no comma, so the body
    // cannot split the comma-separated payload of phone, body and centre.
    const QString body = QString::fromLatin1(Base64::encode(Gbk::encode(text + sms.signature)));
    m_link.SendData(LinkKinds::Sms, edited.terminalNumber, sms.phone + u',' + body + u',' + centre);
    // A negative row means the vehicle has no alarm row; the SMS still goes out and the note is
    // still sent.
    const int row = m_alarms.rowOfKey(edited.vehicleId);
    if (row >= 0) {
        m_alarms.change(row, [&](AlarmRow& written) {
            written.handling = operation;
            // The result is cut to the grid's maximum cell length for display.
            written.handlingResult = ShownText(result, GridModel::MaxCellLength);
        });
    }
    if (m_hooks.SendOperationNote) {
        m_hooks.SendOperationNote(edited.terminalNumber, operation + result);
    }
    // The confirmation shows only when the alarm information switch is on.
    if (m_config.alarm_information_flag == SwitchOn) {
        tell(QStringLiteral("短信已发送！"));
    }
}
