/*
 * Describes each throttle option once: its name, help text, unit, smallest allowed value and a
 * pointer to the Policy field it sets. Adding the options takes a default Policy's fields as their
 * defaults. Reading them walks the same table and writes each value through the member pointer,
 * stopping at the first value that is not a whole number or is below its minimum.
 */
#include "logonthrottleoptions.h"

#include <QCommandLineParser>

namespace {

struct ThrottleOption {
    QString name;
    QString description;
    QString unit;
    qint64 minimum;
    // One member pointer serves both to read a default and to store a parsed value.
    qint64 LogOnThrottle::Policy::* field;
};

const QList<ThrottleOption>& throttleOptions()
{
    using Policy = LogOnThrottle::Policy;
    // Built once on first use; a Policy field needs a row here to be settable from the command
    // line.
    static const QList<ThrottleOption> options = {
        {u"logon-free-failures"_qs, u"failed log-ons of one name before its attempts are slowed"_qs, u"n"_qs, 0,
         &Policy::freeFailures},
        {u"logon-first-delay"_qs, u"milliseconds a slowed name waits, doubled per further failure"_qs, u"ms"_qs, 0,
         &Policy::firstDelayMs},
        {u"logon-max-delay"_qs, u"the longest wait of a slowed name"_qs, u"ms"_qs, 0, &Policy::maxDelayMs},
        {u"logon-lockout-failures"_qs, u"failed log-ons of one name that lock it out"_qs, u"n"_qs, 1, &Policy::lockOutFailures},
        {u"logon-lockout"_qs, u"seconds a locked-out name waits; failures older than this are forgotten"_qs, u"s"_qs, 1,
         &Policy::lockOutSeconds},
        {u"logon-connection-wait"_qs, u"milliseconds a connection waits after a failed log-on"_qs, u"ms"_qs, 0,
         &Policy::connectionWaitMs},
    };
    return options;
}

} // namespace

void AddLogOnThrottleOptions(QCommandLineParser& options)
{
    const LogOnThrottle::Policy defaults;
    for (const ThrottleOption& option : throttleOptions()) {
        options.addOption({option.name, option.description, option.unit, QString::number(defaults.*option.field)});
    }
}

std::optional<LogOnThrottle::Policy> LogOnThrottlePolicy(const QCommandLineParser& options, QString* error)
{
    LogOnThrottle::Policy policy;
    for (const ThrottleOption& option : throttleOptions()) {
        bool ok = false;
        const qint64 value = options.value(option.name).toLongLong(&ok);
        // Each option is given a default when added, so an option left off the command line reads
        // as its default text and passes.
        if (!ok || value < option.minimum) {
            *error = QStringLiteral("--%1 wants a number of at least %2").arg(option.name).arg(option.minimum);
            return std::nullopt;
        }
        policy.*option.field = value;
    }
    return policy;
}
