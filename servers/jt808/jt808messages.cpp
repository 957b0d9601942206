/*
 * Reads and writes the bodies of the other JT/T 808 messages, with one Read and one Body function
 * per struct. The edition chooses the layout where 2011/2013 and 2019 differ. Readers fill their
 * struct through a Jt808Reader and hand it to finish, which returns either the whole value or the
 * reader's error; refuse carries an error found by the message's own rules. Writers chain
 * Jt808Writer calls in field order, so each reader and its writer must keep the same sequence of
 * fields.
 */
#include "jt808messages.h"

namespace {

// On a reader failure the value stays default-constructed, so fields read only partly are never
// returned.
template <typename T>
Jt808Read<T> finish(const Jt808Reader& reader, T value)
{
    Jt808Read<T> result;
    if (!reader.ok()) {
        result.error = reader.error();
    } else {
        result.value = std::move(value);
    }
    return result;
}

template <typename T>
Jt808Read<T> refuse(const QString& error)
{
    Jt808Read<T> result;
    result.error = error;
    return result;
}

// Byte widths of the fixed-width text fields of a registration body; the edition and body length
// pick the set.
struct RegistrationWidths {
    qsizetype maker;
    qsizetype model;
    qsizetype terminalId;
};

// Province, city, maker, model, terminal id and plate colour before the plate.
constexpr RegistrationWidths V2011{5, 8, 7};
constexpr RegistrationWidths V2013{5, 20, 7};
constexpr RegistrationWidths V2019{11, 30, 30};
// Province 2, city 2, maker 5, model 20, terminal id 7 and colour 1 make 37 bytes. Outside 2019,
// any body of 37 bytes or more is read with the 2013 widths.
constexpr qsizetype V2013FixedPart = 2 + 2 + 5 + 20 + 7 + 1;

RegistrationWidths registrationWidths(QByteArrayView body, Jt808Edition edition)
{
    if (edition == Jt808Edition::V2019) {
        return V2019;
    }
    // 2011 and 2013 share the header; only 2013's model makes the fixed part this long.
    return body.size() >= V2013FixedPart ? V2013 : V2011;
}

// The 2019 priority bits: 01 service, 10 emergency.
constexpr quint8 Emergency2013 = 0x01;
constexpr quint8 PriorityMask2019 = 0x03;
constexpr quint8 Service2019 = 0x01;
constexpr quint8 Emergency2019 = 0x02;
constexpr quint8 NoticeTextType = 1;

constexpr quint16 DoorControlType = 0x0001;

} // namespace

Jt808Read<Jt808GeneralResponse> ReadJt808GeneralResponse(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808GeneralResponse response;
    response.serial = reader.word("answered serial number");
    response.messageId = reader.word("answered message id");
    response.result = reader.byte("result");
    return finish(reader, response);
}

QByteArray Jt808GeneralResponseBody(const Jt808GeneralResponse& response)
{
    return Jt808Writer().word(response.serial).word(response.messageId).byte(response.result).data();
}

Jt808Read<Jt808Registration> ReadJt808Registration(QByteArrayView body, Jt808Edition edition)
{
    const RegistrationWidths widths = registrationWidths(body, edition);
    Jt808Reader reader(body);
    Jt808Registration registration;
    registration.province = reader.word("province");
    registration.city = reader.word("city");
    registration.maker = reader.text(widths.maker, "maker");
    registration.model = reader.text(widths.model, "terminal model");
    registration.terminalId = reader.text(widths.terminalId, "terminal id");
    registration.plateColour = reader.byte("plate colour");
    // The plate takes every remaining byte, trimmed of surrounding whitespace.
    registration.plate = reader.text(reader.remaining(), "plate").trimmed();
    return finish(reader, registration);
}

QByteArray Jt808RegistrationBody(const Jt808Registration& registration, Jt808Edition edition)
{
    // Every edition other than 2019 is written with the 2013 widths.
    const RegistrationWidths widths = edition == Jt808Edition::V2019 ? V2019 : V2013;
    return Jt808Writer()
        .word(registration.province)
        .word(registration.city)
        .text(registration.maker, widths.maker)
        .text(registration.model, widths.model)
        .text(registration.terminalId, widths.terminalId)
        .byte(registration.plateColour)
        .text(registration.plate)
        .data();
}

Jt808Read<Jt808RegistrationResponse> ReadJt808RegistrationResponse(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808RegistrationResponse response;
    response.serial = reader.word("answered serial number");
    response.result = reader.byte("result");
    // The code is read only when the serial and result were read; rest takes all remaining bytes
    // as text.
    response.authenticationCode = reader.ok() ? reader.rest() : QString();
    return finish(reader, response);
}

QByteArray Jt808RegistrationResponseBody(const Jt808RegistrationResponse& response)
{
    Jt808Writer writer;
    writer.word(response.serial).byte(response.result);
    if (response.result == Jt808Registered::Success) {
        writer.text(response.authenticationCode);
    }
    return writer.data();
}

Jt808Read<Jt808Authentication> ReadJt808Authentication(QByteArrayView body, Jt808Edition edition)
{
    Jt808Reader reader(body);
    Jt808Authentication authentication;
    // Only V2013 uses the layout where the whole body is the code. Any other edition reads a
    // length byte, the code, a 15-byte IMEI and a 20-byte software version.
    if (edition == Jt808Edition::V2013) {
        authentication.code = reader.rest();
        return finish(reader, authentication);
    }
    const quint8 length = reader.byte("code length");
    authentication.code = reader.text(length, "authentication code");
    authentication.imei = reader.text(15, "IMEI");
    authentication.softwareVersion = reader.text(20, "software version");
    return finish(reader, authentication);
}

QByteArray Jt808AuthenticationBody(const Jt808Authentication& authentication, Jt808Edition edition)
{
    Jt808Writer writer;
    if (edition == Jt808Edition::V2013) {
        return writer.text(authentication.code).data();
    }
    // The code is encoded first and cut to 255 bytes so that its length fits the single length
    // byte.
    const QByteArray code = Jt808Writer().text(authentication.code).data().left(255);
    return writer.byte(quint8(code.size()))
        .bytes(code)
        .text(authentication.imei, 15)
        .text(authentication.softwareVersion, 20)
        .data();
}

Jt808Read<QList<Jt808ParameterValue>> ReadJt808Parameters(QByteArrayView body)
{
    Jt808Reader reader(body);
    // The count is one byte, so at most 255 parameters. Each parameter is an id dword, a length
    // byte and that many raw value bytes.
    const quint8 count = reader.byte("parameter count");
    QList<Jt808ParameterValue> parameters;
    for (int i = 0; i < count && reader.ok(); ++i) {
        Jt808ParameterValue parameter;
        parameter.id = reader.dword("parameter id");
        const quint8 length = reader.byte("parameter length");
        parameter.value = reader.bytes(length, "parameter value").toByteArray();
        parameters.append(parameter);
    }
    // Bytes after the counted parameters refuse the whole body, even when every parameter was
    // read.
    if (reader.ok() && reader.remaining() > 0) {
        return refuse<QList<Jt808ParameterValue>>(QStringLiteral("%1 bytes after the parameters").arg(reader.remaining()));
    }
    return finish(reader, parameters);
}

QByteArray Jt808ParametersBody(const QList<Jt808ParameterValue>& parameters)
{
    Jt808Writer writer;
    writer.byte(quint8(parameters.size()));
    for (const Jt808ParameterValue& parameter : parameters) {
        writer.dword(parameter.id).byte(quint8(parameter.value.size())).bytes(parameter.value);
    }
    return writer.data();
}

Jt808ParameterValue Jt808DwordParameter(quint32 id, quint32 value)
{
    // The value is the four bytes of the dword as the writer encodes it.
    return {id, Jt808Writer().dword(value).data()};
}

Jt808Read<Jt808Tracking> ReadJt808Tracking(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808Tracking tracking;
    tracking.interval = reader.word("interval");
    tracking.validity = reader.dword("validity");
    return finish(reader, tracking);
}

QByteArray Jt808TrackingBody(const Jt808Tracking& tracking)
{
    return Jt808Writer().word(tracking.interval).dword(tracking.validity).data();
}

Jt808Read<Jt808AlarmConfirmation> ReadJt808AlarmConfirmation(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808AlarmConfirmation confirmation;
    confirmation.alarmSerial = reader.word("alarm serial number");
    confirmation.alarmTypes = reader.dword("alarm types");
    return finish(reader, confirmation);
}

QByteArray Jt808AlarmConfirmationBody(const Jt808AlarmConfirmation& confirmation)
{
    return Jt808Writer().word(confirmation.alarmSerial).dword(confirmation.alarmTypes).data();
}

Jt808Read<Jt808Text> ReadJt808Text(QByteArrayView body, Jt808Edition edition)
{
    Jt808Reader reader(body);
    Jt808Text text;
    const quint8 flags = reader.byte("flags");
    if (edition == Jt808Edition::V2019) {
        reader.byte("text type");
        // Only priority 10 (emergency) becomes 2013's bit 0; service and other priorities clear
        // it. The text type byte is read and discarded. For example, flags 0x0E have priority 10
        // and become 0x0C | 0x01 = 0x0D.
        const bool emergency = (flags & PriorityMask2019) == Emergency2019;
        text.flags = quint8((flags & ~PriorityMask2019) | (emergency ? Emergency2013 : 0));
    } else {
        text.flags = flags;
    }
    text.text = reader.ok() ? reader.rest() : QString();
    return finish(reader, text);
}

QByteArray Jt808TextBody(const Jt808Text& text, Jt808Edition edition)
{
    Jt808Writer writer;
    if (edition == Jt808Edition::V2019) {
        // Priority is 10 for emergency and 01 otherwise, and 2013's bit 1 is lost to the mask. The
        // text type is always 1. For example, 0x0D becomes 0x0C | 0x02 = 0x0E.
        const quint8 priority = (text.flags & Emergency2013) != 0 ? Emergency2019 : Service2019;
        writer.byte(quint8((text.flags & ~PriorityMask2019) | priority)).byte(NoticeTextType);
    } else {
        writer.byte(text.flags);
    }
    return writer.text(text.text).data();
}

Jt808Read<Jt808DoorControl> ReadJt808DoorControl(QByteArrayView body, Jt808Edition edition)
{
    Jt808Reader reader(body);
    Jt808DoorControl control;
    if (edition == Jt808Edition::V2013) {
        // Bit 0: 1 locks the door, 0 unlocks it.
        control.lock = (reader.byte("control flag") & 0x01) != 0;
        return finish(reader, control);
    }
    // Each control item is a type word and one byte. Any type other than 0x0001 refuses the whole
    // command, the last door item wins when there are several, and a count of 0 is refused below.
    const quint16 count = reader.word("control count");
    bool door = false;
    for (int i = 0; i < count && reader.ok(); ++i) {
        const quint16 type = reader.word("control type");
        if (type != DoorControlType) {
            return refuse<Jt808DoorControl>(QStringLiteral("control type %1").arg(type));
        }
        // 0 shuts and locks the door, 1 opens it.
        control.lock = reader.byte("door") == 0;
        door = true;
    }
    if (reader.ok() && !door) {
        return refuse<Jt808DoorControl>(QStringLiteral("no door control"));
    }
    return finish(reader, control);
}

QByteArray Jt808DoorControlBody(const Jt808DoorControl& control, Jt808Edition edition)
{
    if (edition == Jt808Edition::V2013) {
        return Jt808Writer().byte(control.lock ? 1 : 0).data();
    }
    // The 2019 body always carries exactly one door item.
    return Jt808Writer().word(1).word(DoorControlType).byte(control.lock ? 0 : 1).data();
}
