/*
 * Turns chunks of the received stream into events: ProcessReceived hands each chunk to the
 * framing, which calls DispatchLine for every complete line and otherData for stray or overflowing
 * bytes. DispatchLine opens the envelope, picks a decoder by main and sub type from a fixed route
 * table, and that decoder reads the comma fields by name and raises its event. A chunk that
 * arrives while another is still being processed is queued and framed after it, in order. A line
 * whose fields fail to read goes to OnRecvOtherData whole, with its markers put back.
 */
#include "linkdecoder.h"

#include "commafields.h"
#include "gbk.h"
#include "linkencoder.h"
#include "linkfields.h"
#include "linksender.h"
#include "runlog.h"

#include <QScopeGuard>

#include <cmath>

namespace {

QString text(QByteArrayView bytes)
{
    return Gbk::decode(bytes);
}

// Fewer fields than this and unit information is ignored; more but not all of them is an error.
constexpr qsizetype UnitInfoFieldsToRaise = 9;

// An operation of any other field count is raised in this form, its payload as OperateScribe.
constexpr int ErrorOperateType = 9;

} // namespace

// The framing callbacks are bound once here and capture this, so the decoder must stay where it
// was built.
LinkDecoder::LinkDecoder()
{
    m_framing.onLine = [this](QByteArrayView body) { DispatchLine(body); };
    m_framing.onStray = [this](QByteArrayView data) { otherData(data); };
    m_framing.onOverflow = [this](QByteArrayView data) {
        // The dropped bytes still reach OnRecvOtherData before the size is logged.
        otherData(data);
        WriteLog(QStringLiteral("接收数据：%1字节没有行结束符，已丢弃").arg(data.size()));
    };
}

void LinkDecoder::ProcessReceived(QByteArrayView chunk)
{
    // A handler that lets events run may bring the next chunk in before this one is done:
    // it waits its turn so that lines keep their order and the buffer its shape.
    if (m_processing) {
        // The chunk is copied, since the view points into the caller's buffer, which need not live
        // until this chunk's turn comes.
        m_deferred.append(chunk.toByteArray());
        return;
    }
    m_processing = true;
    // The guard clears the flag even when a handler throws, so one failure does not leave every
    // later chunk deferred.
    const auto done = qScopeGuard([this] { m_processing = false; });
    frame(chunk);
    // Chunks deferred by handlers during this loop are appended to the list and taken here too,
    // oldest first.
    while (!m_deferred.isEmpty()) {
        frame(m_deferred.takeFirst());
    }
}

void LinkDecoder::frame(QByteArrayView chunk)
{
    // With ReadByLine off, each chunk goes out whole as other data and skips the framing; when no
    // OnRecvOtherData is assigned, the chunk is framed anyway.
    if (!ReadByLine && events.OnRecvOtherData) {
        events.OnRecvOtherData(text(chunk));
        return;
    }
    m_framing.append(chunk);
}

void LinkDecoder::otherData(QByteArrayView data) const
{
    // Empty data raises nothing.
    if (events.OnRecvOtherData && !data.isEmpty()) {
        events.OnRecvOtherData(text(data));
    }
}

void LinkDecoder::reportLine(QByteArrayView body) const
{
    if (events.OnRecvOtherData) {
        // The framed body comes without its markers; they are put back so that the text reads as
        // received, e.g. body ",1,2,xyz," is reported as "##,1,2,xyz,\r\n".
        events.OnRecvOtherData(text(LinkStartMarker.toByteArray().append(body).append(LinkEndMarker)));
    }
}

LinkDecoder::Decode LinkDecoder::decoderOf(LinkKind kind)
{
    using namespace LinkKinds;
    struct Route {
        LinkTypeSet mainTypes;
        LinkTypeSet subTypes;
        Decode decode;
    };
    constexpr LinkTypeSet all = LinkTypeSet::all();
    // Tried in order, the most frequent first; a line that matches none is reported whole.
    static constexpr Route Routes[] = {
        {{PositionReport.mainType}, {PositionReport.subType}, &LinkDecoder::positionReport},
        {{LinkMain::Business}, OperationSubTypes, &LinkDecoder::operation},
        {{LinkMain::Business}, Base64ScribeOperationSubTypes, &LinkDecoder::operationWithBase64Scribe},
        {{OtherOperation.mainType}, {OtherOperation.subType}, &LinkDecoder::otherOperation},
        {{LinkMain::Business}, all, nullptr},
        {{AlarmReport.mainType}, all, &LinkDecoder::alarmReport},
        {{CommandResult.mainType}, all, &LinkDecoder::commandResult},
        {{LinkMain::Session}, {LogOnAccepted.subType, LogOnRefused.subType}, &LinkDecoder::logResult},
        {{LinkMain::Session}, {UnitInformation.subType}, &LinkDecoder::unitInformation},
        {{LinkMain::Session}, {HeartbeatReply.subType}, &LinkDecoder::heartbeatReply},
        {{LinkMain::Session}, {OtherClientInfo.subType}, &LinkDecoder::otherClientInfo},
        {{LinkMain::Session}, {OtherClientGone.subType}, &LinkDecoder::otherClientGone},
        {{LinkMain::Session}, all, &LinkDecoder::unknownSession},
        {LinkMain::Silent, all, nullptr},
        {{ImageInfo.mainType}, all, &LinkDecoder::imageInfo},
        {LinkMain::CallCentreTypes, all, &LinkDecoder::callCentreResult},
        {{ImageInfoNew.mainType}, all, &LinkDecoder::imageInfoNew},
    };
    // The first match wins, so the Business row with a null decoder takes only business sub types
    // that the three rows above it do not claim, and the Session catch-all must stay after the
    // specific session rows.
    for (const Route& route : Routes) {
        if (route.mainTypes.contains(kind.mainType) && route.subTypes.contains(kind.subType)) {
            return route.decode;
        }
    }
    // A kind outside every row reports its line whole.
    return &LinkDecoder::unknownKind;
}

void LinkDecoder::DispatchLine(QByteArrayView body)
{
    const LinkEnvelope envelope(body);
    // A payload that is not Base64 drops the line without any event.
    if (!envelope.isValid()) {
        return;
    }
    if (DebugEcho && events.OnRecvOtherData) {
        events.OnRecvOtherData(QStringLiteral("调试数据：") + text(envelope.payload()));
    }
    const Decode decode = decoderOf(envelope.kind());
    // Null marks kinds that are read but raise nothing, such as Silent lines and unclaimed
    // Business sub types.
    if (decode == nullptr) {
        return;
    }
    // The payload is split once; Received keeps a reference to it, so a line is only valid during
    // its decoder's call.
    const CommaFields payload(envelope.payload());
    const Received line{envelope.kind().subType, body, envelope.payload(), payload};
    // Non-session decoders run without a catch, so their exceptions reach the framing, whose
    // guards keep the unread rest of the data.
    if (envelope.kind().mainType != LinkMain::Session) {
        (this->*decode)(line);
        return;
    }
    // Any failure of a session line, the handler's included, reports the line instead.
    try {
        (this->*decode)(line);
    } catch (...) {
        reportLine(body);
    }
}

void LinkDecoder::logResult(const Received& line)
{
    using enum LogResultField;
    if (events.OnRecvLogResult) {
        const LinkFields<LogResultField> fields(line.payload);
        // Numbers that are missing or not integers read as -1; the first argument is true only for
        // the LogOnAccepted sub type.
        events.OnRecvLogResult(line.subType == LinkKinds::LogOnAccepted.subType, fields.integer(Purview, -1),
                               fields.integer(Total, -1), fields.text(ResultStr), fields.integer(Purview2, -1));
    }
}

void LinkDecoder::unitInformation(const Received& line)
{
    const LinkFields<UnitInfoField> fields(line.payload);
    // Below UnitInfoFieldsToRaise fields the line is ignored silently; from there up to one short
    // of Count, or with a Value that is not an integer, it is reported.
    if (fields.size() < UnitInfoFieldsToRaise) {
        return;
    }
    const std::optional<int> value = fields.integer(UnitInfoField::Value);
    if (fields.size() < fields.Count || !value) {
        reportLine(line.body);
        return;
    }
    TMobleUnitInfo info;
    info.value = *value;
    // Texts from FirstText through LastText are stored from index 0 of texts.
    for (int field = int(UnitInfoField::FirstText); field <= int(UnitInfoField::LastText); ++field) {
        info.texts[size_t(field - int(UnitInfoField::FirstText))] = fields.text(UnitInfoField(field));
    }
    if (events.OnRecvMobleInfo) {
        events.OnRecvMobleInfo(std::move(info));
    }
}

// Raised as the command result of target "0"; read as a command result, "0,999," and the
// payload would give the payload's first field as LogStr, which is what is read here.
void LinkDecoder::heartbeatReply(const Received& line)
{
    if (events.OnRecvGpsSendResult) {
        const LinkFields<HeartbeatReplyField> fields(line.payload);
        events.OnRecvGpsSendResult(QStringLiteral("0"), SendResp::HeartbeatReply, fields.text(HeartbeatReplyField::LogStr));
    }
}

void LinkDecoder::otherClientInfo(const Received& line)
{
    const LinkFields<OtherClientField> fields(line.payload);
    // A short payload or an unassigned event raises nothing.
    if (fields.size() < fields.Count || !events.OnRecvOtherClientInfo) {
        return;
    }
    TGpsClientInfo info;
    for (int field = 0; field < fields.Count; ++field) {
        info.fields[size_t(field)] = fields.text(OtherClientField(field));
    }
    // Reports about this connection's own address are not raised.
    if (info.clientId() != LocalAddress) {
        events.OnRecvOtherClientInfo(0, info);
    }
}

void LinkDecoder::otherClientGone(const Received& line)
{
    if (events.OnRecvOtherClientDisconnect) {
        // The whole decoded payload is taken as the client id.
        events.OnRecvOtherClientDisconnect(0, text(line.payloadText));
    }
}

void LinkDecoder::unknownSession(const Received& line)
{
    // The body goes out without its markers, unlike reportLine.
    otherData(line.body);
}

void LinkDecoder::commandResult(const Received& line)
{
    using enum SendResultField;
    if (events.OnRecvGpsSendResult) {
        const LinkFields<SendResultField> fields(line.payload);
        // SendResp reads as -1 when it is not an integer.
        events.OnRecvGpsSendResult(fields.text(Target), fields.integer(SendResp, -1), fields.text(LogStr));
    }
}

void LinkDecoder::positionReport(const Received& line)
{
    using enum PositionField;
    const LinkFields<PositionField> fields(line.payload);
    // Exactly Count fields are required; more or fewer are dropped silently.
    if (fields.size() != fields.Count || !events.OnRecvGps) {
        return;
    }
    // The date and time are written into m_gps in place; when they do not read, the line is
    // reported and the event is not raised.
    if (!fields.dateTime(GpsDate, GpsTime, m_gps.gpsTime)) {
        reportLine(line.body);
        return;
    }
    m_gps.valid = fields.flag(Valid);
    m_gps.latitude = fields.decimal(Latitude);
    m_gps.longitude = fields.decimal(Longitude);
    m_gps.speed = float(fields.decimal(Speed));
    // Rounded to the nearest integer in the default mode, halves to even: 89.5 gives 90, and 90.5
    // gives 90 too.
    m_gps.direction = float(std::nearbyint(fields.decimal(Direction)));
    fields.text(DetailText, m_gps.detailText);
    fields.text(StatusText, m_gps.statusText);
    fields.text(Target, m_target);
    // m_gps goes by non-const reference, so the handler sees and may change the decoder's own
    // copy.
    events.OnRecvGps(m_target, m_gps);
}

void LinkDecoder::operation(const Received& line)
{
    raiseOperation(line, false);
}

void LinkDecoder::operationWithBase64Scribe(const Received& line)
{
    raiseOperation(line, true);
}

void LinkDecoder::raiseOperation(const Received& line, bool base64Scribe)
{
    using enum OperationField;
    if (!events.OnRecvOperation) {
        return;
    }
    const LinkFields<OperationField> fields(line.payload);
    // A wrong field count is still raised: empty target, ErrorOperateType, content "Error" and the
    // whole payload as the scribe.
    if (fields.size() != fields.Count) {
        events.OnRecvOperation(QString(), ErrorOperateType, QStringLiteral("Error"), text(line.payloadText));
        return;
    }
    const std::optional<int> operateType = fields.integer(OperateType);
    QByteArray scribe = fields.bytes(OperateScribe).toByteArray();
    // The scribe is used as received unless base64Scribe asks for it decoded; a non-integer
    // OperateType or a scribe that does not decode reports the line.
    if (!operateType || (base64Scribe && !fields.base64(OperateScribe, scribe))) {
        reportLine(line.body);
        return;
    }
    events.OnRecvOperation(fields.text(Target), *operateType, fields.text(OperateContent), text(scribe));
}

void LinkDecoder::otherOperation(const Received& line)
{
    using enum OtherOperationField;
    const LinkFields<OtherOperationField> fields(line.payload);
    // Fields beyond Count are ignored; the sub type is passed as the sequence argument.
    if (fields.size() >= fields.Count && events.OnRecvOtherOperation) {
        events.OnRecvOtherOperation(line.subType, fields.text(FromClientId), fields.text(TargetId), fields.text(MsgType),
                                    fields.text(MsgStr), fields.text(MsgDescribe));
    }
}

void LinkDecoder::imageInfo(const Received& line)
{
    using enum ImageField;
    if (!events.OnRecvImageInfo) {
        return;
    }
    const LinkFields<ImageField> fields(line.payload);
    QByteArray image;
    // Image data that is not Base64 reports the line; ImageID, ImageLen and ImageSeq read as -1
    // when they are not integers.
    if (!fields.base64(ImageData, image)) {
        reportLine(line.body);
        return;
    }
    events.OnRecvImageInfo(fields.text(Target), fields.text(MointerID), fields.integer64(ImageID, -1),
                           fields.integer64(ImageLen, -1), fields.integer64(ImageSeq, -1), image, fields.text(ImgStatu));
}

// The key field is optional: the report needs all fields before it.
void LinkDecoder::alarmReport(const Received& line)
{
    using enum AlarmField;
    const LinkFields<AlarmField> fields(line.payload);
    // An acknowledgement needs a key field, a sub type other than HandledElsewhereAlarmClass, and
    // IsLocalClient.
    const bool acknowledge = fields.has(AlarmKey) && line.subType != LinkKinds::HandledElsewhereAlarmClass && IsLocalClient;
    // Without a description field nothing happens; with neither a handler nor an acknowledgement
    // to send, nothing happens either.
    if (!fields.has(AlarmDescription) || (!events.OnRecvAlarmOperation && !acknowledge)) {
        return;
    }
    TAlarmData alarm;
    alarm.alarmTime = fields.dateTime(AlarmDate, AlarmTime);
    // The time is checked before any acknowledgement, so an alarm with an unreadable time is never
    // acknowledged.
    if (!alarm.alarmTime.isValid()) {
        reportLine(line.body);
        return;
    }
    const QString target = fields.text(Target);
    alarm.valid = fields.flag(Valid);
    alarm.longitude = fields.decimal(Longitude);
    alarm.latitude = fields.decimal(Latitude);
    alarm.speed = float(fields.decimal(Speed));
    alarm.direction = float(fields.integer(Direction, 0));
    alarm.alarmClass = line.subType;
    alarm.alarmName = fields.text(AlarmName);
    alarm.alarmDescription = fields.text(AlarmDescription);
    if (acknowledge) {
        alarm.alarmKey = fields.text(AlarmKey);
        // The acknowledgement goes out even without OnRecvAlarmOperation; with no sender, the key
        // is stored but nothing is sent.
        if (sender != nullptr) {
            sender->SendData(LinkKinds::AlarmAcknowledge, target, alarm.alarmKey);
        }
    }
    if (events.OnRecvAlarmOperation) {
        events.OnRecvAlarmOperation(target, alarm);
    }
}

void LinkDecoder::callCentreResult(const Received& line)
{
    if (events.OnRecvCtiServerResult) {
        // The sub type and the whole decoded payload are raised.
        events.OnRecvCtiServerResult(line.subType, text(line.payloadText));
    }
}

void LinkDecoder::imageInfoNew(const Received& line)
{
    using enum ImageNewField;
    if (!events.OnRecvImageInfoNew) {
        return;
    }
    const LinkFields<ImageNewField> fields(line.payload);
    QByteArray image;
    // Image data that is not Base64 reports the line instead.
    if (!fields.base64(ImageData, image)) {
        reportLine(line.body);
        return;
    }
    events.OnRecvImageInfoNew(fields.text(Target), image);
}

void LinkDecoder::unknownKind(const Received& line)
{
    reportLine(line.body);
}
