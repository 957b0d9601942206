#pragma once

#include "jt808bytes.h"
#include "jt808frame.h"

#include <QList>

// Message ids of JT/T 808: the terminal's (0x0...) and the platform's (0x8...).
namespace Jt808Id {
inline constexpr quint16 TerminalResponse = 0x0001;
inline constexpr quint16 Heartbeat = 0x0002;
inline constexpr quint16 Deregistration = 0x0003;
inline constexpr quint16 Registration = 0x0100;
inline constexpr quint16 Authentication = 0x0102;
inline constexpr quint16 Location = 0x0200;
inline constexpr quint16 LocationAnswer = 0x0201;
inline constexpr quint16 ControlAnswer = 0x0500;
inline constexpr quint16 LocationBatch = 0x0704;
inline constexpr quint16 PlatformResponse = 0x8001;
inline constexpr quint16 RegistrationResponse = 0x8100;
inline constexpr quint16 SetParameters = 0x8103;
inline constexpr quint16 LocationQuery = 0x8201;
inline constexpr quint16 TemporaryTracking = 0x8202;
inline constexpr quint16 AlarmConfirmation = 0x8203;
inline constexpr quint16 TextMessage = 0x8300;
inline constexpr quint16 VehicleControl = 0x8500;
} // namespace Jt808Id

// The result byte of the general responses, both ways.
namespace Jt808Result {
inline constexpr quint8 Success = 0;
inline constexpr quint8 Failure = 1;
inline constexpr quint8 MessageError = 2;
inline constexpr quint8 Unsupported = 3;
} // namespace Jt808Result

// The result byte of the registration response.
namespace Jt808Registered {
inline constexpr quint8 Success = 0;
inline constexpr quint8 VehicleTaken = 1;
inline constexpr quint8 NoSuchVehicle = 2;
inline constexpr quint8 TerminalTaken = 3;
inline constexpr quint8 NoSuchTerminal = 4;
} // namespace Jt808Registered

// 0x0001 and 0x8001: the answer to the message of that serial number and id.
struct Jt808GeneralResponse {
    quint16 serial = 0;
    quint16 messageId = 0;
    quint8 result = Jt808Result::Success;
};
Jt808Read<Jt808GeneralResponse> ReadJt808GeneralResponse(QByteArrayView body);
QByteArray Jt808GeneralResponseBody(const Jt808GeneralResponse& response);

// 0x0100. The 2011 edition's model has 8 bytes, 2013's 20; 2019 widens the maker, model and id.
struct Jt808Registration {
    quint16 province = 0;
    quint16 city = 0;
    QString maker;
    QString model;
    QString terminalId;
    // 0: no plate yet, the plate field then holds the vehicle identification number.
    quint8 plateColour = 0;
    QString plate;
};
Jt808Read<Jt808Registration> ReadJt808Registration(QByteArrayView body, Jt808Edition edition);
QByteArray Jt808RegistrationBody(const Jt808Registration& registration, Jt808Edition edition);

// 0x8100: the code comes only with success.
struct Jt808RegistrationResponse {
    quint16 serial = 0;
    quint8 result = Jt808Registered::Success;
    QString authenticationCode;
};
Jt808Read<Jt808RegistrationResponse> ReadJt808RegistrationResponse(QByteArrayView body);
QByteArray Jt808RegistrationResponseBody(const Jt808RegistrationResponse& response);

// 0x0102: 2019 adds the code's length, the IMEI and the software version.
struct Jt808Authentication {
    QString code;
    QString imei;
    QString softwareVersion;
};
Jt808Read<Jt808Authentication> ReadJt808Authentication(QByteArrayView body, Jt808Edition edition);
QByteArray Jt808AuthenticationBody(const Jt808Authentication& authentication, Jt808Edition edition);

// 0x8103: terminal parameters by id.
namespace Jt808Parameter {
inline constexpr quint32 DefaultInterval = 0x0029;
inline constexpr quint32 MaximumSpeed = 0x0055;
inline constexpr quint32 OverspeedDuration = 0x0056;
} // namespace Jt808Parameter

struct Jt808ParameterValue {
    quint32 id = 0;
    QByteArray value;
};
Jt808Read<QList<Jt808ParameterValue>> ReadJt808Parameters(QByteArrayView body);
QByteArray Jt808ParametersBody(const QList<Jt808ParameterValue>& parameters);
// A parameter of type DWORD.
Jt808ParameterValue Jt808DwordParameter(quint32 id, quint32 value);

// 0x8202: reports every interval seconds for validity seconds; interval 0 ends the tracking.
struct Jt808Tracking {
    quint16 interval = 0;
    quint32 validity = 0;
};
Jt808Read<Jt808Tracking> ReadJt808Tracking(QByteArrayView body);
QByteArray Jt808TrackingBody(const Jt808Tracking& tracking);

// 0x8203: the alarms of the given bits confirmed; serial 0 confirms them whatever message raised them.
struct Jt808AlarmConfirmation {
    quint16 alarmSerial = 0;
    quint32 alarmTypes = 0;
};
Jt808Read<Jt808AlarmConfirmation> ReadJt808AlarmConfirmation(QByteArrayView body);
QByteArray Jt808AlarmConfirmationBody(const Jt808AlarmConfirmation& confirmation);

// 0x8300. The flags are 2013's (bit 0 emergency, 2 display, 3 TTS, 4 advertising screen); a
// 2019 terminal reads bits 0 and 1 as the priority and takes a text type after them.
struct Jt808Text {
    quint8 flags = 0;
    QString text;
};
Jt808Read<Jt808Text> ReadJt808Text(QByteArrayView body, Jt808Edition edition);
QByteArray Jt808TextBody(const Jt808Text& text, Jt808Edition edition);

// 0x8500: the door, locked or opened; neither edition has more than the door.
struct Jt808DoorControl {
    bool lock = false;
};
Jt808Read<Jt808DoorControl> ReadJt808DoorControl(QByteArrayView body, Jt808Edition edition);
QByteArray Jt808DoorControlBody(const Jt808DoorControl& control, Jt808Edition edition);
