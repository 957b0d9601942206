#pragma once

#include "messagearchive.h"

#include <QDateTime>
#include <QString>

class AlarmTableModel;
class Clock;
class LinkSender;
class LiveTableModel;
class MessageTableModel;
class Prompter;
class Registries;
struct MonitorFlags;
struct SysConfig;

// The text of a command result code ("转发成功" ...); empty for codes not listed.
QString SendResultText(int code, const QString& logStr);

// Business messages and command results from the GPS server: what lands in the message table,
// in the live and alarm tables' command columns, in message boxes and in the run log; and the
// operation note that tells the other seats what this seat did.
class BusinessMessages {
public:
    BusinessMessages(Registries& registries, LiveTableModel& liveTable, MessageTableModel& messages,
                     AlarmTableModel& alarms, const SysConfig& config, const MonitorFlags& flags, const Clock& clock,
                     LinkSender& link, Prompter& prompter);

    // The signed-in user, named in operation notes.
    QString LoginUser;
    // The alarm log, once there is one.
    MessageArchive* archive = nullptr;

    void MessageListAdd(int vehicleId, int typeCode, const QString& content, const QString& description,
                        const QDateTime& time);
    void ArchiveMessageIfOn(int vehicleId, int typeCode, const QString& content, const QString& description,
                            const QDateTime& time);
    void SendOperationNote(const QString& terminal, const QString& text);

    void OnRecvOperation(const QString& target, int operateType, const QString& operateContent,
                         const QString& operateScribe);
    void OnRecvGpsSendResult(const QString& target, int sendResp, const QString& logStr);

private:
    void operation(const QString& target, int operateType, const QString& operateContent, const QString& operateScribe);
    void alarmHandledElsewhere(int vehicleId, const QString& terminal, const QString& content, const QString& scribe);
    QString timeText() const;

    Registries& m_registries;
    LiveTableModel& m_liveTable;
    MessageTableModel& m_messages;
    AlarmTableModel& m_alarms;
    const SysConfig& m_config;
    const MonitorFlags& m_flags;
    const Clock& m_clock;
    LinkSender& m_link;
    Prompter& m_prompter;
};
