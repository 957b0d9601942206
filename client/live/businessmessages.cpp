/*
 * Turns the GPS server's operation messages and command results into table cells, message rows,
 * archive entries, notice boxes and log lines. Vehicles are looked up in the registries by
 * terminal or by id, and messages for unknown vehicles are dropped. Both entry points do nothing
 * while MonitorFlags reports a list refresh. Both catch and log exceptions, so a malformed message
 * stops only itself. Results that touch an alarm row also send an operation note over the link for
 * the other seats.
 */
#include "businessmessages.h"

#include "base64.h"
#include "carinfo.h"
#include "clock.h"
#include "datetimetext.h"
#include "gbk.h"
#include "linksender.h"
#include "livetablemodel.h"
#include "alarmtablemodel.h"
#include "messagetablemodel.h"
#include "monitorflags.h"
#include "prompter.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"

#include <QHash>

#include <exception>
#include <stdexcept>

namespace {

struct SendResult {
    QStringView text;
    // Shown in a box when set; "=" shows the text itself.
    QStringView box;
};

// Maps command result codes to texts. Code 7 is absent because SendResultText builds it from the
// log text. Any unlisted code yields an empty text and no box through value()'s default.
const QHash<int, SendResult>& sendResults()
{
    static const QHash<int, SendResult> results = {
        {0, {u"转发成功", {}}},
        {1, {u"指令解释失败", {}}},
        {2, {u"终端不在线", {}}},
        {3, {u"终端不合法", {}}},
        {4, {u"已转发到GSM服务器", {}}},
        {5, {u"GSM服务器没有连接", {}}},
        {6, {u"发送成功", {}}},
        {8, {u"服务器网络故障", {}}},
        {9, {u"指令通道未连接", {}}},
        {10, {u"终端处于隐私保护状态", u"终端已被设置成隐私状态，禁止任何查车行为，除非产生报警！"}},
        {11, {u"取消隐私保护状态", u"服务器已确认用户端取消了车辆的隐私功能！"}},
        {12, {u"进入隐私保护状态", u"服务器已确认用户端设置了车辆的隐私功能"}},
        {13, {u"服务器已收到用户的短信发送请求", u"="}},
        {14, {u"短信服务器不可用", u"="}},
        {15, {u"服务器已收到用户的电话拔打请求，拔号中", u"="}},
        {16, {u"CTI电话服务不可用", u"CTI电话服务不可用，拔打电话失败"}},
        {100, {u"未知错误", {}}},
        {101, {u"已订阅", {}}},
    };
    return results;
}

constexpr int SendFailed = 7;

// Operation 11 carries its scribe as Base64 of GBK bytes; bad Base64 throws, and OnRecvOperation
// catches and logs it.
QString decodedScribe(const QString& scribe)
{
    QByteArray bytes;
    if (!Base64::decode(scribe.toLatin1(), bytes)) {
        throw std::runtime_error("OperateScribe is not Base64");
    }
    return Gbk::decode(bytes);
}

// Texts from a peer are kept no longer than a cell shows them: a peer may send megabytes.
QString cellText(const QString& text)
{
    return ShownText(text, GridModel::MaxCellLength);
}

} // namespace

QString SendResultText(int code, const QString& logStr)
{
    // Example: code 7 with log text x gives 发送失败:x; with a blank log text it gives only 发送失败. The
    // log text is appended untrimmed.
    if (code == SendFailed) {
        return TrimText(logStr).isEmpty() ? QStringLiteral("发送失败") : QStringLiteral("发送失败:") + logStr;
    }
    return sendResults().value(code).text.toString();
}

BusinessMessages::BusinessMessages(Registries& registries, LiveTableModel& liveTable, MessageTableModel& messages,
                                   AlarmTableModel& alarms, const SysConfig& config, const MonitorFlags& flags,
                                   const Clock& clock, LinkSender& link, Prompter& prompter)
    : m_registries(registries)
    , m_liveTable(liveTable)
    , m_messages(messages)
    , m_alarms(alarms)
    , m_config(config)
    , m_flags(flags)
    , m_clock(clock)
    , m_link(link)
    , m_prompter(prompter)
{
}

QString BusinessMessages::timeText() const
{
    return DateTimeText::formatTime(m_clock.now().time());
}

void BusinessMessages::MessageListAdd(int vehicleId, int typeCode, const QString& content, const QString& description,
                                      const QDateTime& time)
{
    try {
        const TCarInfo* car = m_registries.FindCarById(vehicleId);
        if (car == nullptr) {
            return;
        }
        // The test is strictly greater, so with a limit of 500 the table grows to 501 rows. The
        // next message then clears it and numbering starts again at serial 1.
        if (m_messages.rowCount() > m_config.numberOf(&SysConfig::message_linelimite_t)) {
            m_messages.clear();
        }
        m_messages.append({m_messages.rowCount() + 1, time, vehicleId, TrimText(car->plate).toUpper(),
                           TrimText(car->vehicleName).toUpper(), typeCode, cellText(description), cellText(content)});
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("MsgAdd:") + QString::fromLocal8Bit(error.what()));
    }
}

void BusinessMessages::ArchiveMessageIfOn(int vehicleId, int typeCode, const QString& content,
                                          const QString& description, const QDateTime& time)
{
    try {
        // Nothing is archived for an unknown vehicle, while the alarm log is switched off, or
        // before an archive has been set.
        if (m_registries.FindCarById(vehicleId) == nullptr || m_config.alarm_logflag != SwitchOn || archive == nullptr) {
            return;
        }
        if (!archive->ArchiveMessage(vehicleId, typeCode, content, description, time)) {
            WriteLog(QStringLiteral("报警日志存档出错！说明：[alarmlog_action_save]！ "));
        }
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("alarm_MsgAdd:") + QString::fromLocal8Bit(error.what()));
    }
}

void BusinessMessages::SendOperationNote(const QString& terminal, const QString& text)
{
    // The parenthesised field is always empty here; the note is GBK-encoded, then Base64, and sent
    // with target "0".
    const QString note = QStringLiteral("%1,操作员：%2(%3),%4").arg(terminal, LoginUser, QString(), text);
    m_link.SendData(LinkKinds::StatementOrNote, QStringLiteral("0"), QString::fromLatin1(Base64::encode(Gbk::encode(note))));
}

void BusinessMessages::OnRecvOperation(const QString& target, int operateType, const QString& operateContent,
                                       const QString& operateScribe)
{
    // While lists are being refreshed, operations are dropped rather than kept for later.
    if (m_flags.ListRefreshing) {
        return;
    }
    try {
        operation(target, operateType, operateContent, operateScribe);
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("业务数据:") + QString::fromLocal8Bit(error.what()));
    }
}

void BusinessMessages::operation(const QString& target, int operateType, const QString& operateContent,
                                 const QString& operateScribe)
{
    // Type 101 reports a saved count carried in the scribe and needs no vehicle.
    if (operateType == 101) {
        WriteLog(QStringLiteral("------有") + operateScribe + QStringLiteral("条数据保存成功！！------"));
        return;
    }
    TCarInfo* car = m_registries.FindCarByTerminalScan(target);
    if (car == nullptr) {
        return;
    }
    const QDateTime now = m_clock.now();
    switch (operateType) {
    case 2:
    case 11: {
        // Types 2 and 11 only update a vehicle already in the live table. Its command state
        // becomes scribe:content[time], the offline mark is cleared and the serial is reset to
        // row+1.
        const int row = m_liveTable.FindRowByKey(QString::number(car->vehicleId));
        if (row >= 0) {
            const QString scribe = operateType == 11 ? decodedScribe(operateScribe) : operateScribe;
            const QString state = cellText(scribe + u':' + operateContent + u'[' + timeText() + u']');
            m_liveTable.change(row, [row, &state](LiveRow& written) {
                written.serial = row + 1;
                written.commandState = state;
                written.terminalOffline = false;
            });
        }
        return;
    }
    case 3:
        MessageListAdd(car->vehicleId, 3, operateContent, operateScribe, now);
        ArchiveMessageIfOn(car->vehicleId, 3, operateContent, operateScribe, now);
        return;
    case 7:
        alarmHandledElsewhere(car->vehicleId, car->terminalNumber, operateContent, operateScribe);
        return;
    case 8:
        // Only content "1" replaces the owner message, which is then listed and archived as type 0
        // with the new text as content.
        if (operateContent == u"1") {
            try {
                const QString description = QStringLiteral("用户留言被更改");
                car->ownerMessage = operateScribe;
                MessageListAdd(car->vehicleId, 0, operateScribe, description, now);
                ArchiveMessageIfOn(car->vehicleId, 0, operateScribe, description, now);
            } catch (const std::exception& error) {
                WriteLog(QStringLiteral("用户留言:") + QString::fromLocal8Bit(error.what()));
            }
        }
        return;
    default:
        return;
    }
}

void BusinessMessages::alarmHandledElsewhere(int vehicleId, const QString& terminal, const QString& content,
                                             const QString& scribe)
{
    // Content "1" means another seat has handled the alarm; any other content is treated as
    // handling still in progress.
    const bool handled = content == u"1";
    const QDateTime now = m_clock.now();
    // Archived even when the vehicle has no alarm row; when the alarm is not handled, the trimmed
    // content goes into the description.
    if (m_config.alarm_logflag == SwitchOn) {
        ArchiveMessageIfOn(vehicleId, 0, scribe,
                           handled ? QStringLiteral("报警已被处理") : QStringLiteral("接收待定信息0:") + TrimText(content), now);
    }
    const int row = m_alarms.rowOfKey(vehicleId);
    if (row < 0) {
        return;
    }
    // A handled alarm leaves the alarm table. Otherwise the scribe becomes the row's handling text
    // and is announced to the other seats.
    if (handled) {
        m_alarms.remove(row);
        MessageListAdd(vehicleId, 0, scribe, QStringLiteral("报警已被处理"), now);
        return;
    }
    m_alarms.change(row, [row, handling = cellText(scribe)](AlarmRow& written) {
        written.serial = row + 1;
        written.handling = handling;
    });
    SendOperationNote(terminal, scribe);
}

void BusinessMessages::OnRecvGpsSendResult(const QString& target, int sendResp, const QString& logStr)
{
    if (m_flags.ListRefreshing) {
        return;
    }
    // Heartbeat replies only confirm the link and go to the log.
    if (sendResp == SendResp::HeartbeatReply) {
        WriteLog(QStringLiteral("与服务端连接检测成功!"));
        return;
    }
    const QString text = SendResultText(sendResp, logStr);
    const QStringView box = sendResults().value(sendResp).box;
    // Shown without waiting: a box left open on an unattended seat must not stop monitoring.
    if (!box.isEmpty()) {
        // "=" shows the result text itself, anything else shows the box text; the code is passed
        // as text in the first argument.
        m_prompter.notice(QString::number(sendResp), box == u"=" ? text : box.toString(), QStringLiteral("注意"),
                          PromptIcon::Information);
    }
    const QString status = cellText(TrimText(text) + QStringLiteral(":[") + timeText() + u']');
    // The notice has already been shown even when the target matches no vehicle.
    const TCarInfo* car = m_registries.FindCarByTerminalScan(target);
    if (car == nullptr) {
        return;
    }
    if (const int row = m_liveTable.FindRowByKey(QString::number(car->vehicleId)); row >= 0) {
        // The offline mark is set for an Offline result and cleared for any other result.
        m_liveTable.change(row, [&status, offline = sendResp == SendResp::Offline](LiveRow& written) {
            written.commandState = status;
            written.terminalOffline = offline;
        });
    }
    // A vehicle with an alarm row also gets the status there, and the other seats get a note with
    // the trimmed result text.
    if (const int row = m_alarms.rowOfKey(car->vehicleId); row >= 0) {
        m_alarms.change(row, [&status](AlarmRow& written) { written.handling = status; });
        SendOperationNote(car->terminalNumber, TrimText(text));
    }
}
