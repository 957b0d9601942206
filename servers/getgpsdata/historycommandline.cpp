/*
 * Turns the twelve command-line arguments into a HistoryRequest or an error text. parse reads the
 * window number and the sequence before any check, so that even a refused line can still tell its
 * window that it failed. It then checks each argument in a fixed order, reports the first one that
 * fails, and fills the query only when all of them pass.
 */
#include "historycommandline.h"

#include "datetimetext.h"
#include "plaintext.h"

#include <algorithm>

namespace {

// The index of each argument in the list; Count is their number, 12.
enum Position { Host, Port, Verb, Kind, StartDate, StartTime, EndDate, EndTime, Vehicle, Window, Sequence, BaseName, Count };

constexpr int LastKind = int(HistoryKind::Alarms);

std::optional<qint64> integer(const QString& text)
{
    return ParseInteger64(text.toLatin1());
}

bool isWindowNumber(const QString& text)
{
    // Only ASCII digits, 1 to 20 of them; the text is kept as written, so "007" stays "007".
    return !text.isEmpty() && text.size() <= 20
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A name that stays inside the History folder.
bool isPlainFileName(const QString& name)
{
    // Rejects slashes, backslashes, control characters and the names "." and "..", so the base
    // name plus ".xml" or ".log" cannot leave the History folder.
    return !name.isEmpty() && name.size() <= 200 && name != u"." && name != u".."
        && std::none_of(name.begin(), name.end(), [](QChar c) { return c == u'/' || c == u'\\' || c < u' '; });
}

} // namespace

HistoryCommandLine HistoryCommandLine::parse(const QStringList& arguments)
{
    HistoryCommandLine line;
    if (isWindowNumber(arguments.value(Window))) {
        line.window = arguments.value(Window);
    }
    line.sequence = integer(arguments.value(Sequence)).value_or(0);
    auto refuse = [&](const QString& why) {
        line.error = why;
        return line;
    };
    // Checked only after window and sequence are read, so a line that is short but still reaches
    // the window argument can name its window.
    if (arguments.size() != Count) {
        return refuse(QStringLiteral("expected %1 arguments, got %2").arg(int(Count)).arg(arguments.size()));
    }
    HistoryRequest query;
    query.host = arguments[Host];
    const std::optional<qint64> port = integer(arguments[Port]);
    const std::optional<qint64> kind = integer(arguments[Kind]);
    const std::optional<qint64> vehicle = integer(arguments[Vehicle]);
    query.start = DateTimeText::combine(arguments[StartDate], arguments[StartTime]);
    query.end = DateTimeText::combine(arguments[EndDate], arguments[EndTime]);
    if (query.host.isEmpty()) {
        return refuse(QStringLiteral("no server address"));
    }
    // The port must fit a quint16 and must not be 0, so the cast below cannot wrap.
    if (!port || *port < 1 || *port > 65535) {
        return refuse(QStringLiteral("no port: %1").arg(arguments[Port]));
    }
    if (arguments[Verb] != u"getgps") {
        return refuse(QStringLiteral("the third argument must be getgps"));
    }
    // Only 0 to 4, the values of HistoryKind, so the cast below and the plan lookup by index stay
    // in range.
    if (!kind || *kind < 0 || *kind > LastKind) {
        return refuse(QStringLiteral("no query type: %1").arg(arguments[Kind]));
    }
    if (!query.start.isValid() || !query.end.isValid()) {
        return refuse(QStringLiteral("no date and time: %1 %2 / %3 %4")
                          .arg(arguments[StartDate], arguments[StartTime], arguments[EndDate], arguments[EndTime]));
    }
    if (!vehicle || *vehicle < 0) {
        return refuse(QStringLiteral("no vehicle number: %1").arg(arguments[Vehicle]));
    }
    if (line.window.isEmpty()) {
        return refuse(QStringLiteral("no window number: %1").arg(arguments[Window]));
    }
    if (!integer(arguments[Sequence])) {
        return refuse(QStringLiteral("no sequence: %1").arg(arguments[Sequence]));
    }
    if (!isPlainFileName(arguments[BaseName])) {
        return refuse(QStringLiteral("the base name must be a plain file name: %1").arg(arguments[BaseName]));
    }
    query.port = quint16(*port);
    query.kind = HistoryKind(*kind);
    query.vehicleId = *vehicle;
    query.window = line.window;
    query.sequence = line.sequence;
    query.baseName = arguments[BaseName];
    line.query = query;
    return line;
}
