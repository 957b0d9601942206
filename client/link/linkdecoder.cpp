#include "linkdecoder.h"

#include "base64.h"
#include "commafields.h"
#include "datetimetext.h"
#include "gbk.h"
#include "linkencoder.h"
#include "linksender.h"
#include "runlog.h"
#include "textutil.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

QString text(QByteArrayView bytes)
{
    return Gbk::decode(bytes);
}

// "." as decimal point; a field that does not read as a finite number counts as 0.
double decimal(QByteArrayView field)
{
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value) ? value : 0;
}

qint64 integer64(QByteArrayView field)
{
    return ParseInteger64(field).value_or(-1);
}

enum class BusinessKind { Silent, Position, Operation, OperationBase64Scribe, OtherOperation };

BusinessKind businessKind(int subType)
{
    using enum BusinessKind;
    static constexpr BusinessKind kinds[] = {
        Position,  Operation, Operation,  Operation,  Silent,    Silent,    Silent,    Operation,
        Silent,    OtherOperation, Operation, OperationBase64Scribe, Silent, OperationBase64Scribe,
        Silent,    OperationBase64Scribe, Silent, Silent, OperationBase64Scribe, OperationBase64Scribe,
        OperationBase64Scribe, OperationBase64Scribe,
    };
    return subType >= 0 && subType < int(std::size(kinds)) ? kinds[subType] : Silent;
}

class SessionDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

void LinkDecoder::ProcessReceived(QByteArrayView chunk)
{
    // A handler that lets events run may bring the next chunk in before this one is done:
    // it waits its turn so that lines keep their order and the buffer its shape.
    if (m_processing) {
        m_deferred.append(chunk.toByteArray());
        return;
    }
    m_processing = true;
    const auto done = qScopeGuard([this] { m_processing = false; });
    frame(chunk);
    while (!m_deferred.isEmpty()) {
        frame(m_deferred.takeFirst());
    }
}

LinkDecoder::LinkDecoder()
{
    m_framing.onLine = [this](QByteArrayView body) { DispatchLine(body); };
    m_framing.onStray = [this](QByteArrayView data) { otherData(data); };
    m_framing.onOverflow = [this](QByteArrayView data) {
        otherData(data);
        WriteLog(QStringLiteral("接收数据：%1字节没有行结束符，已丢弃").arg(data.size()));
    };
}

void LinkDecoder::frame(QByteArrayView chunk)
{
    if (!ReadByLine && events.OnRecvOtherData) {
        events.OnRecvOtherData(text(chunk));
        return;
    }
    m_framing.append(chunk);
}

void LinkDecoder::otherData(QByteArrayView data) const
{
    if (events.OnRecvOtherData && !data.isEmpty()) {
        events.OnRecvOtherData(text(data));
    }
}

void LinkDecoder::reportLine(QByteArrayView body) const
{
    if (events.OnRecvOtherData) {
        events.OnRecvOtherData(text(LinkStartMarker.toByteArray().append(body).append(LinkEndMarker)));
    }
}

void LinkDecoder::DispatchLine(QByteArrayView body)
{
    const CommaFields line(body);
    const int mainType = ParseIntegerOr(line[1], -1);
    const int subType = ParseIntegerOr(line[2], -1);
    QVarLengthArray<char, 512> decoded(Base64::decodedSizeBound(line[3].size()));
    const qsizetype decodedSize = Base64::decode(line[3], decoded.data());
    if (decodedSize < 0) {
        return;
    }
    const QByteArrayView payloadText(decoded.data(), decodedSize);
    if (DebugEcho && events.OnRecvOtherData) {
        events.OnRecvOtherData(QStringLiteral("调试数据：") + text(payloadText));
    }
    const CommaFields payload(payloadText);
    switch (mainType) {
    case 0:
        try {
            dispatchSession(subType, payload, payloadText, body);
        } catch (...) {
            reportLine(body);
        }
        return;
    case 2:
        dispatchSendResult(payload);
        return;
    case 3:
    case 4:
        return;
    case 5:
        dispatchBusiness(subType, payload, payloadText, body);
        return;
    case 6:
        dispatchImage(payload, body);
        return;
    case 7:
        dispatchAlarm(subType, payload, body);
        return;
    case 8:
    case 88:
        if (events.OnRecvCtiServerResult) {
            events.OnRecvCtiServerResult(subType, text(payloadText));
        }
        return;
    case 60:
        if (events.OnRecvImageInfoNew) {
            QByteArray image;
            if (!Base64::decode(payload[1], image)) {
                reportLine(body);
                return;
            }
            events.OnRecvImageInfoNew(text(payload[0]), image);
        }
        return;
    default:
        reportLine(body);
        return;
    }
}

void LinkDecoder::dispatchSession(int subType, const CommaFields& payload, QByteArrayView payloadText,
                                  QByteArrayView body)
{
    switch (subType) {
    case 1:
    case 3:
        if (events.OnRecvLogResult) {
            events.OnRecvLogResult(subType == 1, ParseIntegerOr(payload[0], -1), ParseIntegerOr(payload[1], -1),
                                   text(payload[2]), ParseIntegerOr(payload[3], -1));
        }
        return;
    case 2: {
        if (payload.size() < 9) {
            return;
        }
        const std::optional<int> value = ParseInteger(payload[0]);
        if (payload.size() < 36 || !value) {
            throw SessionDecodeError("unit information");
        }
        TMobleUnitInfo info;
        info.value = *value;
        for (qsizetype i = 1; i < 36; ++i) {
            info.texts[size_t(i - 1)] = text(payload[i]);
        }
        if (events.OnRecvMobleInfo) {
            events.OnRecvMobleInfo(std::move(info));
        }
        return;
    }
    case 5: {
        const QByteArray heartbeatReply = QByteArray("0,999,").append(payloadText);
        dispatchSendResult(CommaFields(heartbeatReply));
        return;
    }
    case 6: {
        if (payload.size() < 4 || !events.OnRecvOtherClientInfo) {
            return;
        }
        TGpsClientInfo info;
        for (qsizetype i = 0; i < 4; ++i) {
            info.fields[size_t(i)] = text(payload[i]);
        }
        if (info.clientId() != LocalAddress) {
            events.OnRecvOtherClientInfo(0, info);
        }
        return;
    }
    case 7:
        if (events.OnRecvOtherClientDisconnect) {
            events.OnRecvOtherClientDisconnect(0, text(payloadText));
        }
        return;
    default:
        otherData(body);
        return;
    }
}

void LinkDecoder::dispatchSendResult(const CommaFields& payload)
{
    if (events.OnRecvGpsSendResult) {
        events.OnRecvGpsSendResult(text(payload[0]), ParseIntegerOr(payload[1], -1),
                                   payload.size() > 2 ? text(payload[2]) : QString());
    }
}

void LinkDecoder::dispatchBusiness(int subType, const CommaFields& payload, QByteArrayView payloadText,
                                   QByteArrayView body)
{
    switch (businessKind(subType)) {
    case BusinessKind::Position:
        dispatchPosition(payload, body);
        return;
    case BusinessKind::Operation:
        dispatchOperation(payload, payloadText, false, body);
        return;
    case BusinessKind::OperationBase64Scribe:
        dispatchOperation(payload, payloadText, true, body);
        return;
    case BusinessKind::OtherOperation:
        if (payload.size() >= 5 && events.OnRecvOtherOperation) {
            events.OnRecvOtherOperation(subType, text(payload[0]), text(payload[1]), text(payload[2]),
                                        text(payload[3]), text(payload[4]));
        }
        return;
    case BusinessKind::Silent:
        return;
    }
}

void LinkDecoder::dispatchPosition(const CommaFields& payload, QByteArrayView body)
{
    if (payload.size() != 10 || !events.OnRecvGps) {
        return;
    }
    TGpsData gps;
    gps.gpsTime = DateTimeText::combine(payload[7], payload[8]);
    if (!gps.gpsTime.isValid()) {
        reportLine(body);
        return;
    }
    gps.valid = payload[1] == "1";
    gps.latitude = decimal(payload[2]);
    gps.longitude = decimal(payload[3]);
    gps.speed = float(decimal(payload[4]));
    gps.direction = float(std::nearbyint(decimal(payload[5])));
    gps.detailText = text(payload[6]);
    gps.statusText = text(payload[9]);
    events.OnRecvGps(text(payload[0]), gps);
}

void LinkDecoder::dispatchOperation(const CommaFields& payload, QByteArrayView payloadText, bool base64Scribe,
                                    QByteArrayView body)
{
    if (!events.OnRecvOperation) {
        return;
    }
    if (payload.size() != 4) {
        events.OnRecvOperation(QString(), 9, QStringLiteral("Error"), text(payloadText));
        return;
    }
    const std::optional<int> operateType = ParseInteger(payload[1]);
    QByteArray scribe = payload[3].toByteArray();
    if (!operateType || (base64Scribe && !Base64::decode(payload[3], scribe))) {
        reportLine(body);
        return;
    }
    events.OnRecvOperation(text(payload[0]), *operateType, text(payload[2]), text(scribe));
}

void LinkDecoder::dispatchAlarm(int subType, const CommaFields& payload, QByteArrayView body)
{
    const bool acknowledge = payload.size() > 11 && subType != 10 && IsLocalClient;
    if (payload.size() < 11 || (!events.OnRecvAlarmOperation && !acknowledge)) {
        return;
    }
    TAlarmData alarm;
    alarm.alarmTime = DateTimeText::combine(payload[6], payload[7]);
    if (!alarm.alarmTime.isValid()) {
        reportLine(body);
        return;
    }
    const QString target = text(payload[0]);
    alarm.valid = payload[1] == "1";
    alarm.longitude = decimal(payload[2]);
    alarm.latitude = decimal(payload[3]);
    alarm.speed = float(decimal(payload[4]));
    alarm.direction = float(ParseIntegerOr(payload[5], 0));
    alarm.alarmClass = subType;
    alarm.alarmName = text(payload[9]);
    alarm.alarmDescription = text(payload[10]);
    if (acknowledge) {
        alarm.alarmKey = text(payload[11]);
        if (sender != nullptr) {
            sender->SendData(7, 99, target, alarm.alarmKey);
        }
    }
    if (events.OnRecvAlarmOperation) {
        events.OnRecvAlarmOperation(target, alarm);
    }
}

void LinkDecoder::dispatchImage(const CommaFields& payload, QByteArrayView body)
{
    if (!events.OnRecvImageInfo) {
        return;
    }
    QByteArray image;
    if (!Base64::decode(payload[5], image)) {
        reportLine(body);
        return;
    }
    events.OnRecvImageInfo(text(payload[0]), text(payload[1]), integer64(payload[2]), integer64(payload[3]),
                           integer64(payload[4]), image, text(payload[6]));
}
