#pragma once

#include <QtGlobal>

#include <initializer_list>

// The vocabulary of the link, shared by the client and the GPS server: every message kind by
// name with its main and sub type, and the fields of each payload by name, in wire order.

struct LinkKind {
    int mainType = 0;
    int subType = 0;

    friend constexpr bool operator==(LinkKind, LinkKind) = default;
};

// A kind whose payload holds the fields of the enum Field, in its order; Field::Count ends it.
template <typename Field>
struct LinkMessage : LinkKind {
    // The same kind under another sub type, for kinds whose sub type carries a value.
    constexpr LinkMessage withSubType(int value) const { return {{mainType, value}}; }
};

// A payload taken as one text, not split into fields.
enum class WholePayload { Text, Count };

// Main or sub types as the dispatch matches them; negative and large types are only in all().
class LinkTypeSet {
public:
    constexpr LinkTypeSet() = default;
    constexpr LinkTypeSet(std::initializer_list<int> types)
    {
        for (const int type : types) {
            m_bits[type / 64] |= quint64(1) << (type % 64);
        }
    }

    static constexpr LinkTypeSet all()
    {
        LinkTypeSet every;
        every.m_all = true;
        return every;
    }

    constexpr bool contains(int type) const
    {
        return m_all || (type >= 0 && type < 128 && ((m_bits[type / 64] >> (type % 64)) & 1) != 0);
    }

private:
    quint64 m_bits[2] = {};
    bool m_all = false;
};

namespace LinkMain {
inline constexpr int Session = 0;
inline constexpr int Command = 2;
inline constexpr int Business = 5;
inline constexpr int Image = 6;
inline constexpr int Alarm = 7;
inline constexpr int CallCentre = 8;
inline constexpr int DataReload = 10;
inline constexpr int ImageNew = 60;
inline constexpr int CallCentreAlternate = 88;
inline constexpr LinkTypeSet CallCentreTypes{CallCentre, CallCentreAlternate};
// Lines the client takes in without an event.
inline constexpr LinkTypeSet Silent{3, 4};
} // namespace LinkMain

// Layouts of what the server sends.

enum class LogResultField { Purview, Total, ResultStr, Purview2, Count };

// One integer and 35 texts; the decoder needs all 36 fields.
enum class UnitInfoField { Value, FirstText, LastText = 35, Count };

enum class HeartbeatReplyField { LogStr, Count };

// The first field is the other client's id, "address:port".
enum class OtherClientField { ClientId, Second, Third, Fourth, Count };

enum class SendResultField { Target, SendResp, LogStr, Count };

enum class PositionField {
    Target,
    Valid,
    Latitude,
    Longitude,
    Speed,
    Direction,
    DetailText,
    GpsDate,
    GpsTime,
    StatusText,
    Count
};

enum class OperationField { Target, OperateType, OperateContent, OperateScribe, Count };

enum class OtherOperationField { FromClientId, TargetId, MsgType, MsgStr, MsgDescribe, Count };

enum class ImageField { Target, MointerID, ImageID, ImageLen, ImageSeq, ImageData, ImgStatu, Count };

enum class ImageNewField { Target, ImageData, Count };

// The alarm report carries longitude before latitude, the reverse of the position report.
// Reserved is not read; AlarmKey is sent only when the alarm is to be acknowledged.
enum class AlarmField {
    Target,
    Valid,
    Longitude,
    Latitude,
    Speed,
    Direction,
    AlarmDate,
    AlarmTime,
    Reserved,
    AlarmName,
    AlarmDescription,
    AlarmKey,
    Count
};

// Layouts of what the client sends: SendData writes P1, a comma and P2, so P2 may span several
// fields.

// The last field is the host name followed by the client version in brackets.
enum class LogonField { LogName, LogPwd, HostAndVersion, Count };

enum class HeartbeatField { UserType, Reserved, Count };

// The command code is followed by its parameters.
enum class TerminalCommandField { Target, Code, FirstParameter, Count };

// Taking over is "1,0", masking "2,<hours>,<alarm name>", completing "1,0".
enum class AlarmHandlingField { Target, Action, Hours, AlarmName, Count };

// The message is all of P2, commas and blanks included.
enum class OwnerMessageField { Target, Message, Count };

// "0" ends the privacy state; anything else is a number of hours.
enum class PrivacyField { Target, Hours, Count };

enum class SmsField { Target, Phone, Base64Body, SmsCentre, Count };

enum class AlarmAcknowledgeField { Target, AlarmKey, Count };

// The statement or note text travels Base64-encoded inside the payload's Base64.
enum class StatementOrNoteField { Reserved, Base64Text, Count };

enum class DataReloadField { Reserved, Reserved2, Count };

namespace LinkKinds {

// From the server.
inline constexpr LinkMessage<LogResultField> LogOnAccepted{{LinkMain::Session, 1}};
inline constexpr LinkMessage<UnitInfoField> UnitInformation{{LinkMain::Session, 2}};
inline constexpr LinkMessage<LogResultField> LogOnRefused{{LinkMain::Session, 3}};
inline constexpr LinkMessage<HeartbeatReplyField> HeartbeatReply{{LinkMain::Session, 5}};
inline constexpr LinkMessage<OtherClientField> OtherClientInfo{{LinkMain::Session, 6}};
inline constexpr LinkMessage<WholePayload> OtherClientGone{{LinkMain::Session, 7}};
// Received under any sub type.
inline constexpr LinkMessage<SendResultField> CommandResult{{LinkMain::Command, 1}};
inline constexpr LinkMessage<PositionField> PositionReport{{LinkMain::Business, 0}};
// A terminal's answer to a command.
inline constexpr LinkMessage<OperationField> ControlReply{{LinkMain::Business, 2}};
inline constexpr LinkMessage<OperationField> OperationNote{{LinkMain::Business, 3}};
inline constexpr LinkMessage<OperationField> AlarmHandlingRelay{{LinkMain::Business, 7}};
inline constexpr LinkMessage<OtherOperationField> OtherOperation{{LinkMain::Business, 9}};
inline constexpr LinkMessage<OperationField> OwnerMessageRelay{{LinkMain::Business, 10}};
// Received under any sub type.
inline constexpr LinkMessage<ImageField> ImageInfo{{LinkMain::Image, 0}};
// The sub type is the alarm class.
inline constexpr LinkMessage<AlarmField> AlarmReport{{LinkMain::Alarm, 0}};
inline constexpr int HandledElsewhereAlarmClass = 10;
// Received under any sub type, which is passed on.
inline constexpr LinkMessage<WholePayload> CallCentreResult{{LinkMain::CallCentre, 0}};
inline constexpr LinkMessage<ImageNewField> ImageInfoNew{{LinkMain::ImageNew, 0}};

// Business messages raised as operations: with OperateScribe as sent, or Base64-encoded.
inline constexpr LinkTypeSet OperationSubTypes{1, 2, 3, 7, 10};
inline constexpr LinkTypeSet Base64ScribeOperationSubTypes{11, 13, 15, 18, 19, 20, 21};

// From the client.
inline constexpr LinkMessage<LogonField> Logon{{LinkMain::Session, 0}};
inline constexpr LinkMessage<HeartbeatField> Heartbeat{{LinkMain::Session, 5}};
inline constexpr LinkMessage<TerminalCommandField> TerminalCommand{{LinkMain::Command, 1}};
inline constexpr LinkMessage<AlarmHandlingField> AlarmHandling{{LinkMain::Alarm, 1}};
inline constexpr LinkMessage<AlarmHandlingField> AlarmCompletion{{LinkMain::Alarm, 2}};
inline constexpr LinkMessage<OwnerMessageField> OwnerMessage{{LinkMain::Alarm, 9}};
inline constexpr LinkMessage<PrivacyField> Privacy{{LinkMain::Alarm, 10}};
inline constexpr LinkMessage<SmsField> Sms{{LinkMain::Alarm, 11}};
inline constexpr LinkMessage<AlarmAcknowledgeField> AlarmAcknowledge{{LinkMain::Alarm, 99}};
inline constexpr LinkMessage<StatementOrNoteField> StatementOrNote{{LinkMain::Alarm, 101}};
inline constexpr LinkMessage<DataReloadField> DataReload{{LinkMain::DataReload, 100}};

static_assert(OperationSubTypes.contains(ControlReply.subType) && OperationSubTypes.contains(OperationNote.subType)
              && OperationSubTypes.contains(AlarmHandlingRelay.subType) && OperationSubTypes.contains(OwnerMessageRelay.subType));

} // namespace LinkKinds

// Values of SendResultField::SendResp: the results of a terminal command as the server names
// them, and the one the client raises for a heartbeat reply.
namespace SendResp {
inline constexpr int Forwarded = 0;
inline constexpr int NotInterpreted = 1;
inline constexpr int Offline = 2;
inline constexpr int NotValid = 3;
inline constexpr int Sent = 6;
// LogStr says why.
inline constexpr int SendFailed = 7;
inline constexpr int PrivacyCancelled = 11;
inline constexpr int PrivacyEntered = 12;
inline constexpr int SmsAccepted = 13;
inline constexpr int HeartbeatReply = 999;
} // namespace SendResp
