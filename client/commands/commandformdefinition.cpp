/*
 * Supplies the builder vocabulary in which command forms are written. Factory functions for
 * inputs, payload fields and rules each fill a fresh struct, and chainable setters modify and
 * return the same object so a whole form reads as one expression. CommandFormDefinition gathers
 * inputs, default fields, variants, checks and rules. FindCommandForm merges the three family
 * lists into one hash keyed by family and code, built on first call, and hands out pointers into
 * it.
 */
#include "commandformdefinition.h"

#include <QHash>

#include <algorithm>
#include <utility>

CommandInput& CommandInput::withUnit(const QString& text)
{
    unit = text;
    return *this;
}

// For spins this is the starting value, truncated to int; for boxes any non-zero value starts them
// ticked.
CommandInput& CommandInput::startingAt(double value)
{
    initial = value;
    return *this;
}

CommandInput& CommandInput::stepping(int by)
{
    step = by;
    return *this;
}

CommandInput& CommandInput::refusing(const QString& characters)
{
    refused = characters;
    return *this;
}

CommandInput& CommandInput::disabledAlways()
{
    alwaysDisabled = true;
    return *this;
}

namespace {

// Sets only key, kind and label; each factory then fills just the members its kind reads.
CommandInput inputOf(const QString& key, InputKind kind, const QString& label)
{
    CommandInput input;
    input.key = key;
    input.kind = kind;
    input.label = label;
    return input;
}

PayloadField fieldOf(FieldForm form, const QStringList& keys, const QString& text = {})
{
    PayloadField field;
    field.form = form;
    field.keys = keys;
    field.text = text;
    return field;
}

} // namespace

CommandInput Spin(const QString& key, const QString& label, double minimum, double maximum, double initial)
{
    CommandInput input = inputOf(key, InputKind::Spin, label);
    input.minimum = minimum;
    input.maximum = maximum;
    input.initial = initial;
    return input;
}

// Only the maximum is given here; setValue clamps between the input's minimum and this maximum.
CommandInput Decimal(const QString& key, const QString& label, double maximum)
{
    CommandInput input = inputOf(key, InputKind::Decimal, label);
    input.maximum = maximum;
    return input;
}

// preset is the starting index, with -1 meaning no choice.
CommandInput List(const QString& key, const QString& label, const QStringList& items, int preset, const QString& textWithoutChoice)
{
    CommandInput input = inputOf(key, InputKind::List, label);
    input.items = items;
    input.preset = preset;
    input.initialText = textWithoutChoice;
    return input;
}

// A maxLength of 0 or less leaves typed text uncut.
CommandInput Text(const QString& key, const QString& label, qsizetype maxLength, const QString& initial)
{
    CommandInput input = inputOf(key, InputKind::Text, label);
    input.maxLength = maxLength;
    input.initialText = initial;
    return input;
}

CommandInput Lines(const QString& key, const QString& label, qsizetype maxLength)
{
    CommandInput input = inputOf(key, InputKind::Lines, label);
    input.maxLength = maxLength;
    return input;
}

CommandInput Check(const QString& key, const QString& label)
{
    return inputOf(key, InputKind::Check, label);
}

// A choice carries no label of its own; a Hints rule can set a choice to 0 by key.
CommandInput Choice(const QString& key, const QStringList& items, int preset)
{
    CommandInput input = inputOf(key, InputKind::Choice, {});
    input.items = items;
    input.preset = preset;
    return input;
}

CommandInput Moment(const QString& key, const QString& label, const QDateTime& initial)
{
    CommandInput input = inputOf(key, InputKind::Moment, label);
    input.initialMoment = initial;
    return input;
}

// The clock is read when the form is built and again whenever a rule restores this input.
CommandInput MomentNow(const QString& key, const QString& label)
{
    CommandInput input = inputOf(key, InputKind::Moment, label);
    input.presetNow = true;
    return input;
}

CommandInput Buttons(const QStringList& captions)
{
    // The key is always "buttons", and the input holds no value: setValue ignores it.
    CommandInput input = inputOf(QStringLiteral("buttons"), InputKind::Buttons, {});
    input.items = captions;
    return input;
}

// The field then sends "0" whenever that box is ticked, ahead of its own form.
PayloadField& PayloadField::zeroWhen(const QString& box)
{
    zeroKey = box;
    return *this;
}

// Any default field carrying a limit makes the whole definition perVehicle, so the payload is
// built once for each vehicle.
PayloadField& PayloadField::limitedBy(int TCarInfo::*minimum)
{
    limit = minimum;
    return *this;
}

PayloadField Number(const QString& key)
{
    return fieldOf(FieldForm::Number, {key});
}

PayloadField Index(const QString& key)
{
    // No choice is sent as "-1".
    return fieldOf(FieldForm::Index, {key});
}

PayloadField IndexPlusOne(const QString& key)
{
    return fieldOf(FieldForm::IndexPlusOne, {key});
}

PayloadField IndexOrZero(const QString& key)
{
    return fieldOf(FieldForm::IndexOrZero, {key});
}

PayloadField Knots(const QString& key)
{
    return fieldOf(FieldForm::Knots, {key});
}

PayloadField Coordinate(const QString& key, qsizetype length)
{
    // length is handed to LimitLength along with the plain decimal text of the value.
    PayloadField field = fieldOf(FieldForm::Coordinate, {key});
    field.length = length;
    return field;
}

PayloadField Trimmed(const QString& key)
{
    return fieldOf(FieldForm::Trimmed, {key});
}

PayloadField AsTyped(const QString& key)
{
    return fieldOf(FieldForm::AsTyped, {key});
}

PayloadField Base64Of(const QString& key)
{
    return fieldOf(FieldForm::Base64, {key});
}

// format is a QDateTime::toString format, such as "yyyyMMddHHmmss".
PayloadField MomentAs(const QString& key, const QString& format)
{
    return fieldOf(FieldForm::Moment, {key}, format);
}

PayloadField Digits(const QStringList& keys, const QString& prefix)
{
    return fieldOf(FieldForm::Digits, keys, prefix);
}

PayloadField BitSum(const QStringList& keys)
{
    return fieldOf(FieldForm::BitSum, keys);
}

PayloadField Literal(const QString& text)
{
    // Takes no keys; the text is sent as given.
    return fieldOf(FieldForm::Literal, {}, text);
}

FormRule& FormRule::restoring()
{
    // When the Disables key leaves its value, the targets go back to their initial value and
    // limits.
    restore = true;
    return *this;
}

FormRule& FormRule::forcing(double to)
{
    // While the Disables key holds its value, each target's minimum and value are set to this
    // number.
    forced = to;
    return *this;
}

namespace {

FormRule ruleOf(RuleKind kind, const QString& key, const QStringList& targets)
{
    FormRule rule;
    rule.kind = kind;
    rule.key = key;
    rule.targets = targets;
    return rule;
}

} // namespace

FormRule Disables(const QString& key, const QStringList& targets, int value)
{
    FormRule rule = ruleOf(RuleKind::Disables, key, targets);
    rule.value = value;
    return rule;
}

FormRule Clears(const QString& key, const QString& target)
{
    return ruleOf(RuleKind::Clears, key, {target});
}

// Index i of the key picks maxima[i]; the list must not be empty.
FormRule MaximumBy(const QString& key, const QString& target, const QList<double>& maxima)
{
    FormRule rule = ruleOf(RuleKind::Maximum, key, {target});
    rule.maxima = maxima;
    return rule;
}

FormRule HintsBy(const QString& key, const QString& target, const QString& choice, const QList<HintCase>& hints)
{
    FormRule rule = ruleOf(RuleKind::Hints, key, {target});
    // choice names the input that cases marked choosesFirst set to 0.
    rule.other = choice;
    rule.hints = hints;
    return rule;
}

CommandFormDefinition::CommandFormDefinition(int commandCode, CommandFamily commandFamily)
    : code(commandCode)
    , family(commandFamily)
    , payloadCode(QString::number(commandCode))
{
}

CommandFormDefinition& CommandFormDefinition::titled(const QString& text)
{
    title = text;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::headed(const QString& text)
{
    heading = text;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::inColumns(int count)
{
    columns = count;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::with(const QList<CommandInput>& list)
{
    // with, sending and ruled replace the whole list, so calling one twice keeps only the second
    // list.
    inputs = list;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::sending(const QList<PayloadField>& list)
{
    fields = list;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::sendingWhen(const QString& key, int value, const QString& fixed)
{
    // Variants and checks are appended; order matters, since the first matching variant and the
    // first failing check win.
    variants.append({key, value, fixed, {}});
    return *this;
}

CommandFormDefinition& CommandFormDefinition::sendingWhen(const QString& key, int value, const QList<PayloadField>& list)
{
    variants.append({key, value, std::nullopt, list});
    return *this;
}

CommandFormDefinition& CommandFormDefinition::checking(CheckKind kind, const QString& key, const QString& message, const QString& other)
{
    // The parameters take message before other, but the stored check keeps other before message.
    checks.append({kind, key, other, message});
    return *this;
}

CommandFormDefinition& CommandFormDefinition::ruled(const QList<FormRule>& list)
{
    rules = list;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::startingWith(const QString& text)
{
    payloadCode = text;
    return *this;
}

CommandFormDefinition& CommandFormDefinition::queryTitleSets(const QString& key)
{
    queryTitleKey = key;
    return *this;
}

const CommandInput* CommandFormDefinition::input(const QString& key) const
{
    // A linear search that returns the first input with the key, or nullptr.
    const auto found = std::find_if(inputs.cbegin(), inputs.cend(), [&](const CommandInput& one) { return one.key == key; });
    return found == inputs.cend() ? nullptr : &*found;
}

bool CommandFormDefinition::perVehicle() const
{
    return std::any_of(fields.cbegin(), fields.cend(), [](const PayloadField& field) { return field.limit != nullptr; });
}

const CommandFormDefinition* FindCommandForm(CommandFamily family, int code)
{
    // Keyed by the family as an int together with the code, so the same code in two families stays
    // apart. Within a family, a later form replaces an earlier one with the same code. The hash is
    // never changed after it is built, so returned pointers stay valid.
    static const QHash<std::pair<int, int>, CommandFormDefinition> forms = [] {
        QHash<std::pair<int, int>, CommandFormDefinition> all;
        for (const QList<CommandFormDefinition>& familyForms : {Family1Forms(), Family8Forms(), Jt808Forms()}) {
            for (const CommandFormDefinition& form : familyForms) {
                all.insert({int(form.family), form.code}, form);
            }
        }
        return all;
    }();
    const auto found = forms.constFind({int(family), code});
    // A family and code with no form gives nullptr.
    return found == forms.cend() ? nullptr : &*found;
}
