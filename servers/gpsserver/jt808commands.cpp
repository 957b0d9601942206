/*
 * Turns a seat's command, chosen by its form code, into a JT/T 808 platform message together with
 * the command's name and the text shown once the terminal confirms it. TranslateJt808Command scans
 * the Translations table for the form code and returns what that code's function makes of the
 * parameters; a code that is not listed, or parameters the function refuses, give no message.
 * Codes 2, 32, 33 and 45 all set the report interval, and codes 6 and 15 both confirm alarms.
 */
#include "jt808commands.h"

#include "commandpayload.h"
#include "jt808location.h"
#include "jt808messages.h"

#include <cmath>

namespace {

// Converts the seat's speed in knots for the terminal: 60 knots gives lround(111.12) = 111 km/h.
constexpr double KilometresPerNauticalMile = 1.852;

using Translate = std::optional<Jt808Command> (*)(const CommandPayload&, Jt808Edition);

std::optional<Jt808Command> locationQuery(const CommandPayload&, Jt808Edition)
{
    return Jt808Command{Jt808Id::LocationQuery, {}, QStringLiteral("位置查询"), QStringLiteral("已回传位置")};
}

// Interval and number of reports; no reports end the tracking.
std::optional<Jt808Command> temporaryTracking(const CommandPayload& command, Jt808Edition)
{
    const int reports = command.integer(1);
    // Zero or negative reports force interval 0, which ends the tracking; otherwise the interval
    // is clamped to 0..65535 so that it fits the 16-bit field.
    const quint16 interval = reports > 0 ? quint16(qBound(0, command.integer(0), 65535)) : 0;
    // The validity is the total tracking time: interval 10 and 6 reports give 60 seconds.
    const Jt808Tracking tracking{interval, quint32(interval) * quint32(reports)};
    return Jt808Command{Jt808Id::TemporaryTracking, Jt808TrackingBody(tracking), QStringLiteral("临时跟踪"),
                        interval == 0 ? QStringLiteral("已停止跟踪")
                                      : QStringLiteral("间隔%1秒，有效期%2秒").arg(tracking.interval).arg(tracking.validity)};
}

// The standard's default interval is above 0: a terminal is not told none.
std::optional<Jt808Command> reportInterval(const CommandPayload& command, Jt808Edition)
{
    const int interval = command.integer(0);
    // A zero or negative interval gives no message, so the terminal is never sent 0.
    if (interval <= 0) {
        return std::nullopt;
    }
    const quint32 seconds = quint32(interval);
    return Jt808Command{Jt808Id::SetParameters, Jt808ParametersBody({Jt808DwordParameter(Jt808Parameter::DefaultInterval, seconds)}),
                        QStringLiteral("回传间隔"), QStringLiteral("间隔%1秒").arg(seconds)};
}

// Upper speed in knots, lower speed, condition, duration in seconds; the terminal takes km/h.
std::optional<Jt808Command> speedLimit(const CommandPayload& command, Jt808Edition)
{
    const quint32 kilometres = quint32(std::lround(command.integer(0) * KilometresPerNauticalMile));
    // A negative duration is sent as 0.
    const quint32 seconds = quint32(qMax(0, command.integer(3)));
    return Jt808Command{Jt808Id::SetParameters,
                        Jt808ParametersBody({Jt808DwordParameter(Jt808Parameter::MaximumSpeed, kilometres),
                                             Jt808DwordParameter(Jt808Parameter::OverspeedDuration, seconds)}),
                        QStringLiteral("速度限制"), QStringLiteral("最高%1公里/小时，持续%2秒").arg(kilometres).arg(seconds)};
}

std::optional<Jt808Command> alarmConfirmation(const CommandPayload&, Jt808Edition)
{
    // The confirmation names the confirmable alarm kinds, which the terminal then clears from its
    // alarm bits.
    return Jt808Command{Jt808Id::AlarmConfirmation, Jt808AlarmConfirmationBody({0, Jt808Alarm::Confirmable}), QStringLiteral("报警确认"),
                        QStringLiteral("报警已解除")};
}

// The dispatch text's flags and GBK text; code 10's other form sets a custom alarm.
std::optional<Jt808Command> textMessage(const CommandPayload& command, Jt808Edition edition)
{
    // Only the two-parameter form of code 10 becomes a text message; every other form gives none.
    if (command.parameters.size() != 2) {
        return std::nullopt;
    }
    const Jt808Text text{quint8(command.integer(0)), command.parameters[1]};
    return Jt808Command{Jt808Id::TextMessage, Jt808TextBody(text, edition), QStringLiteral("调度信息"), QStringLiteral("终端已收到")};
}

// 0 shuts the door, 1 opens it.
std::optional<Jt808Command> door(const CommandPayload& command, Jt808Edition edition)
{
    // Every value other than 0 unlocks the door.
    const bool lock = command.integer(0) == 0;
    return Jt808Command{Jt808Id::VehicleControl, Jt808DoorControlBody({lock}, edition), QStringLiteral("车门控制"),
                        lock ? QStringLiteral("车门已加锁") : QStringLiteral("车门已解锁")};
}

struct Translation {
    int code;
    Translate translate;
};

// The codes are unique, so the order of the entries does not change which function runs.
constexpr Translation Translations[] = {
    {0, locationQuery},     {1, temporaryTracking}, {2, reportInterval},    {6, alarmConfirmation}, {8, speedLimit},
    {10, textMessage},      {15, alarmConfirmation}, {32, reportInterval},  {33, reportInterval},   {45, reportInterval},
    {46, door},
};

} // namespace

std::optional<Jt808Command> TranslateJt808Command(const CommandPayload& command, Jt808Edition edition)
{
    for (const Translation& translation : Translations) {
        // command.form is dereferenced without a check, so each command passed in must carry a
        // form.
        if (translation.code == command.form->code) {
            return translation.translate(command, edition);
        }
    }
    return std::nullopt;
}
