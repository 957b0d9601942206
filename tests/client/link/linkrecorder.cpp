/*
 * Implements LinkRecorder. The constructor points the decoder's sender at the recorder and assigns
 * every event a handler that appends one '|'-joined record to lines. SendData records outgoing
 * sends in the same way, and the WireLine pair builds test input lines, one from text and one from
 * a raw Base64 field.
 */
#include "linkrecorder.h"

#include "datetimetext.h"
#include "gbk.h"

namespace {

QString n(double value)
{
    return QString::number(value);
}

} // namespace

LinkRecorder::LinkRecorder(LinkDecoder& decoder)
{
    // Sends the decoder makes, such as an alarm key acknowledgement, reach SendData and appear
    // among the records.
    decoder.sender = this;
    LinkEvents& e = decoder.events;
    e.OnRecvGps = [this](const QString& target, TGpsData& d) {
        lines << QStringList{u"Gps"_qs, target, n(d.valid), n(d.latitude), n(d.longitude), n(d.speed), n(d.direction),
                             DateTimeText::formatDateTime(d.gpsTime), d.detailText, d.statusText}
                     .join(u'|');
    };
    e.OnRecvLogResult = [this](bool ok, int purview, int total, const QString& text, int purview2) {
        lines << QStringList{u"LogResult"_qs, n(ok), n(purview), n(total), text, n(purview2)}.join(u'|');
    };
    e.OnRecvOperation = [this](const QString& target, int type, const QString& content, const QString& scribe) {
        lines << QStringList{u"Operation"_qs, target, n(type), content, scribe}.join(u'|');
    };
    // Longitude is written before latitude and the key comes last, so an empty key leaves a
    // trailing '|'.
    e.OnRecvAlarmOperation = [this](const QString& target, TAlarmData& d) {
        lines << QStringList{u"Alarm"_qs, target, n(d.valid), n(d.longitude), n(d.latitude), n(d.speed), n(d.direction),
                             DateTimeText::formatDateTime(d.alarmTime), n(d.alarmClass), d.alarmName,
                             d.alarmDescription, d.alarmKey}
                     .join(u'|');
    };
    e.OnRecvOtherData = [this](const QString& data) { lines << u"OtherData|"_qs + data; };
    e.OnRecvGpsSendResult = [this](const QString& target, int resp, const QString& log) {
        lines << QStringList{u"SendResult"_qs, target, n(resp), log}.join(u'|');
    };
    e.OnRecvOtherClientInfo = [this](int sequence, TGpsClientInfo& info) {
        lines << QStringList{u"ClientInfo"_qs, n(sequence), info.fields[0], info.fields[1], info.fields[2],
                             info.fields[3]}
                     .join(u'|');
    };
    e.OnRecvOtherClientDisconnect = [this](int sequence, const QString& id) {
        lines << QStringList{u"ClientDisconnect"_qs, n(sequence), id}.join(u'|');
    };
    e.OnRecvOtherOperation = [this](int sequence, const QString& from, const QString& target, const QString& type,
                                    const QString& text, const QString& describe) {
        lines << QStringList{u"OtherOperation"_qs, n(sequence), from, target, type, text, describe}.join(u'|');
    };
    // Only the texts at indexes 0, 34 and 35 are recorded.
    e.OnRecvMobleInfo = [this](TMobleUnitInfo info) {
        lines << QStringList{u"MobleInfo"_qs, n(info.value), info.texts[0], info.texts[34], info.texts[35]}.join(u'|');
    };
    e.OnRecvImageInfo = [this](const QString& target, const QString& monitor, qint64 id, qint64 length, qint64 seq,
                               const QByteArray& data, const QString& status) {
        // The qint64 values go through QString::number directly, keeping all their digits instead
        // of n()'s six significant ones; the data is shown as Latin-1.
        lines << QStringList{u"Image"_qs, target, monitor, QString::number(id), QString::number(length),
                             QString::number(seq), QString::fromLatin1(data), status}
                     .join(u'|');
    };
    e.OnRecvImageInfoNew = [this](const QString& target, const QByteArray& data) {
        lines << QStringList{u"ImageNew"_qs, target, QString::fromLatin1(data)}.join(u'|');
    };
    e.OnRecvCtiServerResult = [this](int child, const QString& data) {
        lines << QStringList{u"Cti"_qs, n(child), data}.join(u'|');
    };
}

int LinkRecorder::SendData(int mainType, int subType, const QString& p1, const QString& p2)
{
    lines << QStringList{u"Send"_qs, n(mainType), n(subType), p1, p2}.join(u'|');
    // Returns a fixed number, the same as a fresh LinkSequence's first one.
    return 10001;
}

QByteArray WireLine(int mainType, int subType, const QString& payload)
{
    // GBK encodes the payload and wraps it in Base64; WireLine(0, 5, QString()) gives
    // "##,0,5,,\r\n".
    return WireLine(mainType, subType, Gbk::encode(payload).toBase64());
}

QByteArray WireLine(int mainType, int subType, const QByteArray& rawBase64Field)
{
    // The field goes in unchecked, which lets tests send invalid Base64.
    return "##," + QByteArray::number(mainType) + ',' + QByteArray::number(subType) + ',' + rawBase64Field + ",\r\n";
}
