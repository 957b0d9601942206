/*
 * Keeps the live state of one parameter dialog and turns it into a command payload. The
 * constructor seeds every input from its definition, reading the clock once for moments preset to
 * now. setValue clamps each edit to the input's kind and limits. It then runs the definition's
 * rules keyed on that input; these may change other inputs' values, limits or labels and may
 * recurse through setValue. On confirmation, refusal runs the checks in order. payload then joins
 * the payload code and each field with commas, built once for all vehicles, or per vehicle when a
 * field is bounded by a vehicle's own minimum.
 */
#include "commandform.h"

#include "base64.h"
#include "carinfo.h"
#include "clock.h"
#include "commandsender.h"
#include "gbk.h"
#include "prompter.h"
#include "registries.h"
#include "runlog.h"
#include "textutil.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double KilometresPerNauticalMile = 1.852;

// Up to 15 significant digits, never with an exponent.
QString decimalText(double value)
{
    // 'g' with 15 significant digits switches to exponent form for small or huge values. For
    // 0.00001 it gives "1e-05", so the value is redone as 'f' with 15 decimals,
    // "0.000010000000000". Trailing zeros and a bare point are then chopped, leaving "0.00001".
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        text = QString::number(value, 'f', 15);
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text;
}

// Spins truncate their initial value to int, lists and choices start at the preset index, and
// boxes are ticked when initial is non-zero. Moments take the given clock reading or a fixed time.
// Buttons hold no value.
QVariant initialValue(const CommandInput& input, const QDateTime& now)
{
    switch (input.kind) {
    case InputKind::Spin: return int(input.initial);
    case InputKind::Decimal: return input.initial;
    case InputKind::List:
    case InputKind::Choice: return input.preset;
    case InputKind::Text:
    case InputKind::Lines: return input.initialText;
    case InputKind::Check: return input.initial != 0;
    case InputKind::Moment: return input.presetNow ? now : input.initialMoment;
    case InputKind::Buttons: return {};
    }
    return {};
}

} // namespace

CommandForm::CommandForm(const CommandFormDefinition& definition, QString title, const Clock& clock)
    : m_definition(definition)
    , m_title(std::move(title))
    , m_clock(clock)
{
    const QDateTime now = m_clock.now();
    for (const CommandInput& input : m_definition.inputs) {
        // QHash::insert replaces, so if two inputs shared a key only the later one's state would
        // be kept.
        m_inputs.insert(input.key, {initialValue(input, now), input.minimum, input.maximum, input.label});
    }
    // Goes through setValue rather than writing the state directly, so the rules hanging on that
    // input run as if the user had picked 1.
    if (!m_definition.queryTitleKey.isEmpty() && m_title.contains(u"查询")) {
        setValue(m_definition.queryTitleKey, 1);
    }
}

const CommandForm::InputState& CommandForm::state(const QString& key) const
{
    // An unknown key returns one shared empty state: its value is an invalid QVariant, so number()
    // reads 0, text() reads empty and ticked() reads false.
    static const InputState none;
    const auto found = m_inputs.constFind(key);
    return found == m_inputs.cend() ? none : *found;
}

bool CommandForm::enabled(const QString& key) const
{
    const CommandInput* input = m_definition.input(key);
    if (input == nullptr || input->alwaysDisabled) {
        return false;
    }
    // An input is enabled unless it is missing, marked always disabled, or targeted by a Disables
    // rule whose key currently holds the rule's value.
    return std::none_of(m_definition.rules.cbegin(), m_definition.rules.cend(), [&](const FormRule& rule) {
        return rule.kind == RuleKind::Disables && rule.targets.contains(key) && holds(rule.key, rule.value);
    });
}

void CommandForm::setValue(const QString& key, const QVariant& value)
{
    const auto found = m_inputs.find(key);
    const CommandInput* input = m_definition.input(key);
    if (found == m_inputs.end() || input == nullptr) {
        return;
    }
    switch (input->kind) {
    // Clamped first, then truncated: with limits 1 to 60, an entry of 75.6 becomes 60 and 3.7
    // becomes 3. std::clamp requires minimum not above maximum.
    case InputKind::Spin: found->value = int(std::clamp(value.toDouble(), found->minimum, found->maximum)); break;
    case InputKind::Decimal: found->value = std::clamp(value.toDouble(), found->minimum, found->maximum); break;
    case InputKind::List:
    // -1 is kept as the "no choice" index; with an empty item list the only allowed value is -1.
    case InputKind::Choice: found->value = std::clamp(value.toInt(), -1, int(input->items.size()) - 1); break;
    case InputKind::Check: found->value = value.toBool(); break;
    case InputKind::Text:
    // A maxLength of 0 or less means no cut; with 4, "ABCDEF" is stored as "ABCD".
    case InputKind::Lines: found->value = input->maxLength > 0 ? value.toString().left(input->maxLength) : value.toString(); break;
    case InputKind::Moment: found->value = value.toDateTime(); break;
    // Buttons store nothing and leave before the rules run.
    case InputKind::Buttons: return;
    }
    // Rules run after every change, including changes that rules themselves make through setValue
    // (Clears and Hints). Rules keyed on each other in a cycle would therefore recurse.
    applyRules(key);
}

void CommandForm::applyRules(const QString& key)
{
    // Every rule whose key matches runs, in definition order, so a later rule sees the effects of
    // an earlier one.
    for (const FormRule& rule : m_definition.rules) {
        if (rule.key != key) {
            continue;
        }
        switch (rule.kind) {
        case RuleKind::Disables:
            for (const QString& target : rule.targets) {
                // The forced value is written straight into the target's state, not through
                // setValue, so the target's own rules do not run. When the key leaves the value, a
                // restoring rule resets the target's value and limits but keeps its current label.
                if (holds(key, rule.value) && rule.forced) {
                    m_inputs[target].minimum = *rule.forced;
                    m_inputs[target].value = int(*rule.forced);
                } else if (!holds(key, rule.value) && rule.restore) {
                    restore(target);
                }
            }
            break;
        case RuleKind::Clears:
            // Ticking the key unticks the first target through setValue, so that target's rules do
            // run; unticking the key changes nothing.
            if (ticked(key)) {
                setValue(rule.targets.first(), false);
            }
            break;
        case RuleKind::Maximum: {
            // A negative index counts as 0, and an index past the end uses the last maximum: with
            // maxima {10, 20}, index 3 gives 20. The value is only lowered to the new maximum,
            // never raised. maxima must not be empty, as last() needs an element.
            const int index = std::max(number(key), 0);
            InputState& target = m_inputs[rule.targets.first()];
            target.maximum = rule.maxima.value(index, rule.maxima.last());
            target.value = std::min(target.value.toInt(), int(target.maximum));
            break;
        }
        case RuleKind::Hints:
            // Each case whose indexes include the key's current number applies in turn, so when
            // several match, the last label and fill win.
            for (const HintCase& hint : rule.hints) {
                if (!hint.indexes.contains(number(key))) {
                    continue;
                }
                m_inputs[rule.targets.first()].label = hint.label;
                if (hint.choosesFirst) {
                    setValue(rule.other, 0);
                }
                const QDateTime now = m_clock.now();
                if (hint.fill == HintCase::Fill::Today) {
                    setValue(rule.targets.first(), now.toString(QStringLiteral("yyyy-MM-dd")));
                } else if (hint.fill == HintCase::Fill::Now) {
                    setValue(rule.targets.first(), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                }
            }
            break;
        }
    }
}

void CommandForm::restore(const QString& key)
{
    if (const CommandInput* input = m_definition.input(key)) {
        // Value and limits return to the definition's, reading the clock afresh for moments preset
        // to now; the label in force is kept.
        m_inputs[key] = {initialValue(*input, m_clock.now()), input->minimum, input->maximum, m_inputs[key].label};
    }
}

std::optional<QString> CommandForm::refusal() const
{
    // Checks run in definition order and the first that fails decides the message. NotAfter
    // compares the two inputs as integers.
    for (const PayloadCheck& check : m_definition.checks) {
        const bool passes = [&] {
            switch (check.kind) {
            case CheckKind::ValidIp: return IsValidIp(TrimText(text(check.key)));
            case CheckKind::NotEmpty: return !TrimText(text(check.key)).isEmpty();
            case CheckKind::NotAfter: return number(check.key) <= number(check.other);
            }
            return true;
        }();
        if (!passes) {
            return check.message;
        }
    }
    return std::nullopt;
}

QString CommandForm::payload(const TCarInfo* car, bool intervalLimitOn) const
{
    if (m_definition.payloadCode.isEmpty()) {
        return {};
    }
    // With payload code "45" and default fields Number(a) then Index(b), where a is 30 and b is 2,
    // the result is "45,30,2".
    QString payload = m_definition.payloadCode;
    const auto variant = std::find_if(m_definition.variants.cbegin(), m_definition.variants.cend(),
                                      [&](const PayloadVariant& one) { return holds(one.key, one.value); });
    // The first variant whose key holds its value wins. A fixed variant sends only its text after
    // the code; otherwise its fields replace the default ones.
    if (variant != m_definition.variants.cend() && variant->fixed) {
        return payload + u',' + *variant->fixed;
    }
    for (const PayloadField& one : variant != m_definition.variants.cend() ? variant->fields : m_definition.fields) {
        payload += u',' + field(one, car, intervalLimitOn);
    }
    return payload;
}

QString CommandForm::field(const PayloadField& field, const TCarInfo* car, bool intervalLimitOn) const
{
    // A ticked zero box sends "0" whatever the field's form and input.
    if (!field.zeroKey.isEmpty() && ticked(field.zeroKey)) {
        return QStringLiteral("0");
    }
    const QString key = field.keys.value(0);
    switch (field.form) {
    case FieldForm::Number: {
        int entered = number(key);
        if (field.limit != nullptr && car != nullptr && intervalLimitOn) {
            // limit is a pointer to an int member of TCarInfo. It only raises the entry: 10
            // entered against a vehicle minimum of 30 sends 30.
            entered = std::max(entered, car->*field.limit);
        }
        return QString::number(entered);
    }
    case FieldForm::Index: return QString::number(number(key));
    case FieldForm::IndexPlusOne: return QString::number(number(key) + 1);
    case FieldForm::IndexOrZero: return QString::number(std::max(number(key), 0));
    // The entry is divided by 1.852 and rounded to the nearest whole number: 100 gives 53.996,
    // sent as 54.
    case FieldForm::Knots: return QString::number(qint64(std::nearbyint(number(key) / KilometresPerNauticalMile)));
    case FieldForm::Coordinate: return LimitLength(decimalText(value(key).toDouble()), field.length);
    case FieldForm::Trimmed: return TrimText(text(key));
    case FieldForm::AsTyped: return text(key);
    // The trimmed text is encoded as GBK bytes, then as Base64, whose ASCII output is read back as
    // Latin-1.
    case FieldForm::Base64: return QString::fromLatin1(Base64::encode(Gbk::encode(TrimText(text(key)))));
    case FieldForm::Moment: return value(key).toDateTime().toString(field.text);
    case FieldForm::Digits: {
        // The prefix text, then each key's number, with no separator. With prefix "1" and values 2
        // and 0, it gives "120", and a value of 10 adds two digits.
        QString digits = field.text;
        for (const QString& one : field.keys) {
            digits += QString::number(number(one));
        }
        return digits;
    }
    case FieldForm::BitSum: {
        int sum = 0;
        // The key at position i adds 2 to the power i when ticked: with keys a, b, c and only a
        // and c ticked, the sum is 1 + 4 = 5.
        for (qsizetype bit = 0; bit < field.keys.size(); ++bit) {
            sum += ticked(field.keys[bit]) ? 1 << bit : 0;
        }
        return QString::number(sum);
    }
    case FieldForm::Literal: return field.text;
    }
    return {};
}

bool CommandForm::btnOkClick(const QList<int>& vehicleIds, const Registries& registries, CommandSender& sender, bool intervalLimitOn,
                             Prompter& prompter) const
{
    if (const std::optional<QString> message = refusal()) {
        prompter.error(*message);
        // False keeps the dialog open after the error so the user can correct the inputs.
        return false;
    }
    try {
        // Per-vehicle payloads are needed only when a field is limited by a vehicle's minimum. Ids
        // not found in the registries are skipped there, while the shared payload goes to every id
        // as given.
        if (m_definition.perVehicle()) {
            for (const int vehicleId : vehicleIds) {
                if (const TCarInfo* car = registries.FindCarById(vehicleId)) {
                    sender.SendCMD(vehicleId, payload(car, intervalLimitOn));
                }
            }
        } else {
            const QString common = payload();
            for (const int vehicleId : vehicleIds) {
                sender.SendCMD(vehicleId, common);
            }
        }
    } catch (const std::exception& error) {
        // A failure mid-loop is logged under the family's prefix, and the vehicles after it are
        // not sent to. The method still returns true, so the dialog closes.
        WriteLog(CommandLogPrefix(m_definition.family) + QString::fromLocal8Bit(error.what()));
    }
    return true;
}

QString CommandForm::text(const QString& key) const
{
    return value(key).toString();
}

int CommandForm::number(const QString& key) const
{
    return value(key).toInt();
}

bool CommandForm::ticked(const QString& key) const
{
    return value(key).toBool();
}

bool CommandForm::holds(const QString& key, int expected) const
{
    // Compares the integer form, so a ticked box holds 1 and an unticked one holds 0.
    return value(key).toInt() == expected;
}

QString CommandLogPrefix(CommandFamily family)
{
    switch (family) {
    case CommandFamily::Family1: return QStringLiteral("CMD1:");
    case CommandFamily::Family8: return QStringLiteral("CMD8:");
    case CommandFamily::Jt808: return QStringLiteral("CMDJT808:");
    }
    // A family not listed gives an empty prefix.
    return {};
}
