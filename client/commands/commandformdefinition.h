#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct TCarInfo;

// The parameter dialogs' commands, declared as data: each code's inputs, the payload built
// from them, the checks that refuse it and the rules that tie inputs together. One form builder
// shows them and one payload builder reads them.

enum class CommandFamily { Family1, Family8, Jt808 };

enum class InputKind {
    Spin,      // integer in a range
    Decimal,   // a coordinate
    List,      // drop-down: the chosen item's index, -1 for none
    Text,      // one line
    Lines,     // several lines
    Check,     // check box
    Choice,    // radio buttons: the chosen one's index
    Moment,    // date and time
    Buttons,   // buttons without actions
};

struct CommandInput {
    QString key;
    InputKind kind = InputKind::Spin;
    QString label;
    double minimum = 0;
    double maximum = 0;
    double initial = 0;
    int step = 1;
    QStringList items;
    // The item chosen at opening; -1: none.
    int preset = -1;
    qsizetype maxLength = 0;
    QString unit;
    // A text's opening text; a list's text while nothing is chosen.
    QString initialText;
    // Characters refused while typing.
    QString refused;
    bool alwaysDisabled = false;
    // Now at opening, or this fixed moment.
    bool presetNow = false;
    QDateTime initialMoment;

    CommandInput& withUnit(const QString& text);
    CommandInput& startingAt(double value);
    CommandInput& stepping(int by);
    CommandInput& refusing(const QString& characters);
    CommandInput& disabledAlways();
};

CommandInput Spin(const QString& key, const QString& label, double minimum, double maximum, double initial = 0);
// A longitude or latitude up to maximum degrees.
CommandInput Decimal(const QString& key, const QString& label, double maximum);
CommandInput List(const QString& key, const QString& label, const QStringList& items, int preset = -1,
                  const QString& textWithoutChoice = {});
CommandInput Text(const QString& key, const QString& label, qsizetype maxLength = 0, const QString& initial = {});
CommandInput Lines(const QString& key, const QString& label, qsizetype maxLength = 0);
CommandInput Check(const QString& key, const QString& label);
CommandInput Choice(const QString& key, const QStringList& items, int preset);
CommandInput Moment(const QString& key, const QString& label, const QDateTime& initial);
CommandInput MomentNow(const QString& key, const QString& label);
CommandInput Buttons(const QStringList& captions);

enum class FieldForm {
    Number,      // a spin's value
    Index,       // a list's index, -1 for none
    IndexPlusOne,
    IndexOrZero,
    Knots,       // km/h sent in knots, halves to even
    Coordinate,  // shortest decimal form cut to a length
    Trimmed,
    AsTyped,
    Base64,      // the trimmed text's GBK bytes
    Moment,      // in a format
    Digits,      // the indexes or ticks of several inputs, one digit each
    BitSum,      // 1, 2, 4, 8 ... for the ticked boxes
    Literal,
};

struct PayloadField {
    FieldForm form = FieldForm::Literal;
    QStringList keys;
    // The literal, the format of a moment or the digits before those of the inputs.
    QString text;
    qsizetype length = 0;
    // A ticked box of this key writes "0" instead.
    QString zeroKey;
    // The vehicle's minimum the value never goes below while the interval lock is on.
    int TCarInfo::*limit = nullptr;

    PayloadField& zeroWhen(const QString& box);
    PayloadField& limitedBy(int TCarInfo::*minimum);
};

PayloadField Number(const QString& key);
PayloadField Index(const QString& key);
PayloadField IndexPlusOne(const QString& key);
PayloadField IndexOrZero(const QString& key);
PayloadField Knots(const QString& key);
PayloadField Coordinate(const QString& key, qsizetype length);
PayloadField Trimmed(const QString& key);
PayloadField AsTyped(const QString& key);
PayloadField Base64Of(const QString& key);
PayloadField MomentAs(const QString& key, const QString& format);
// prefix: digits written before those of the inputs.
PayloadField Digits(const QStringList& keys, const QString& prefix = {});
PayloadField BitSum(const QStringList& keys);
PayloadField Literal(const QString& text);

// While the input of key holds the value (a ticked box is 1), the payload after the code is
// the fixed text, or these fields.
struct PayloadVariant {
    QString key;
    int value = 1;
    std::optional<QString> fixed;
    QList<PayloadField> fields;
};

enum class CheckKind { ValidIp, NotEmpty, NotAfter };

// A check that refuses the confirmation with its message.
struct PayloadCheck {
    CheckKind kind = CheckKind::NotEmpty;
    QString key;
    QString other;
    QString message;
};

// What a change of one input does to others.
enum class RuleKind {
    // While key holds value the targets are disabled; with restore, leaving that value gives
    // them back their opening value and minimum; with force, reaching it sets both.
    Disables,
    // Ticking key clears the target box.
    Clears,
    // The target's maximum by key's index: maxima[index], the last for any later index.
    Maximum,
    // key's index sets the target's label, may choose item 0 of other and may fill the target
    // with today or now.
    Hints,
};

struct HintCase {
    enum class Fill { Nothing, Today, Now };
    HintCase(QList<int> forIndexes, QString text, bool choosingFirst = false, Fill filling = Fill::Nothing)
        : indexes(std::move(forIndexes))
        , label(std::move(text))
        , choosesFirst(choosingFirst)
        , fill(filling)
    {
    }
    QList<int> indexes;
    QString label;
    bool choosesFirst = false;
    Fill fill = Fill::Nothing;
};

struct FormRule {
    RuleKind kind = RuleKind::Disables;
    QString key;
    QStringList targets;
    int value = 1;
    bool restore = false;
    std::optional<double> forced;
    QList<double> maxima;
    QString other;
    QList<HintCase> hints;

    FormRule& restoring();
    // Reaching the value sets the targets' minimum and value to this.
    FormRule& forcing(double value);
};

FormRule Disables(const QString& key, const QStringList& targets, int value = 1);
FormRule Clears(const QString& key, const QString& target);
FormRule MaximumBy(const QString& key, const QString& target, const QList<double>& maxima);
FormRule HintsBy(const QString& key, const QString& target, const QString& choice, const QList<HintCase>& hints);

struct CommandFormDefinition {
    int code = 0;
    CommandFamily family = CommandFamily::Family1;
    // A fixed window title; without one, the opening entry's caption.
    std::optional<QString> title;
    QString heading;
    int columns = 1;
    QList<CommandInput> inputs;
    QList<PayloadField> fields;
    QList<PayloadVariant> variants;
    QList<PayloadCheck> checks;
    QList<FormRule> rules;
    // The code the payload starts with; empty: no code and no fields at all.
    QString payloadCode;
    // A title holding "查询" sets this input to 1.
    QString queryTitleKey;

    CommandFormDefinition(int code, CommandFamily family);
    CommandFormDefinition& titled(const QString& text);
    CommandFormDefinition& headed(const QString& text);
    CommandFormDefinition& inColumns(int count);
    CommandFormDefinition& with(const QList<CommandInput>& list);
    CommandFormDefinition& sending(const QList<PayloadField>& list);
    CommandFormDefinition& sendingWhen(const QString& key, int value, const QString& fixed);
    CommandFormDefinition& sendingWhen(const QString& key, int value, const QList<PayloadField>& list);
    CommandFormDefinition& checking(CheckKind kind, const QString& key, const QString& message, const QString& other = {});
    CommandFormDefinition& ruled(const QList<FormRule>& list);
    CommandFormDefinition& startingWith(const QString& code);
    CommandFormDefinition& queryTitleSets(const QString& key);

    const CommandInput* input(const QString& key) const;
    bool perVehicle() const;
};

// Every form of the three dialogs; nothing for a code without one.
const CommandFormDefinition* FindCommandForm(CommandFamily family, int code);
QList<CommandFormDefinition> Family1Forms();
QList<CommandFormDefinition> Family8Forms();
QList<CommandFormDefinition> Jt808Forms();
