/*
 * Builds, for each catalogue entry, the payload it sends when no choice is made. Fixed commands
 * send their code followed by 0, and family 1 and family 8 forms send the payload they open with.
 * Forms open against a manual clock fixed at one moment, so any time fields come out the same on
 * every run.
 */
#include "defaultpayloads.h"

#include "commandcodes.h"
#include "commandform.h"
#include "commandformdefinition.h"
#include "manualclock.h"

#include <optional>

namespace {

// Only family 1 and the two family 8 kinds have forms; every other kind yields no family and is
// skipped.
std::optional<CommandFamily> familyOf(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Family1:
        return CommandFamily::Family1;
    case CommandKind::Family8:
    case CommandKind::Family8Modeless:
        return CommandFamily::Family8;
    case CommandKind::None:
    case CommandKind::RollCall:
    case CommandKind::Fixed:
    case CommandKind::Jt808:
        break;
    }
    return std::nullopt;
}

} // namespace

QList<DefaultPayload> DefaultPayloadsOfEveryCommand()
{
    const ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    QList<DefaultPayload> payloads;
    for (const CommandEntry& entry : CommandEntries()) {
        if (entry.kind == CommandKind::Fixed) {
            payloads.append({entry.code, QStringLiteral("%1,0").arg(entry.code)});
            continue;
        }
        const std::optional<CommandFamily> family = familyOf(entry.kind);
        // An entry whose code has no form definition within its family is skipped.
        const CommandFormDefinition* definition = family ? FindCommandForm(*family, entry.code) : nullptr;
        if (definition == nullptr) {
            continue;
        }
        CommandForm form(*definition, entry.caption, clock);
        for (const CommandInput& input : definition->inputs) {
            // A list or choice that opens below 0 has nothing chosen; setting it to 0 picks its
            // first item.
            if ((input.kind == InputKind::List || input.kind == InputKind::Choice) && form.value(input.key).toInt() < 0) {
                form.setValue(input.key, 0);
            }
        }
        const QString payload = form.payload();
        if (!form.refusal() && !payload.isEmpty()) {
            payloads.append({entry.code, payload});
        }
    }
    return payloads;
}
