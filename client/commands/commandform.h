#pragma once

#include "commandformdefinition.h"

#include <QHash>
#include <QVariant>

#include <optional>

class Clock;
class CommandSender;
class Prompter;
class Registries;

// One opening of a parameter dialog: the inputs' values, limits and labels as the form's rules
// keep them, the checks, and the payload. The dialog shows this state and writes edits into it.
class CommandForm {
public:
    struct InputState {
        // int for spins, lists and choices, double for coordinates, bool for boxes, QString for
        // texts, QDateTime for moments.
        QVariant value;
        double minimum = 0;
        double maximum = 0;
        QString label;
    };

    CommandForm(const CommandFormDefinition& definition, QString title, const Clock& clock);

    const CommandFormDefinition& definition() const { return m_definition; }
    const QString& title() const { return m_title; }
    const InputState& state(const QString& key) const;
    QVariant value(const QString& key) const { return state(key).value; }
    bool enabled(const QString& key) const;
    // Sets a value, kept within its limits, and applies the rules that hang on it.
    void setValue(const QString& key, const QVariant& value);

    // The message of the first check the inputs fail.
    std::optional<QString> refusal() const;
    // With a vehicle and the interval lock on, an interval never goes below the vehicle's own
    // minimum.
    QString payload(const TCarInfo* car = nullptr, bool intervalLimitOn = false) const;

    // The confirmation: refused with a message box, or sent to every vehicle; true when the
    // dialog may close.
    bool btnOkClick(const QList<int>& vehicleIds, const Registries& registries, CommandSender& sender, bool intervalLimitOn,
                    Prompter& prompter) const;

private:
    QString field(const PayloadField& field, const TCarInfo* car, bool intervalLimitOn) const;
    QString text(const QString& key) const;
    int number(const QString& key) const;
    bool ticked(const QString& key) const;
    bool holds(const QString& key, int value) const;
    void applyRules(const QString& key);
    void restore(const QString& key);

    const CommandFormDefinition& m_definition;
    QString m_title;
    const Clock& m_clock;
    QHash<QString, InputState> m_inputs;
};

// "CMD1:", "CMD8:" or "CMDJT808:": the run log's prefix of a family's faults.
QString CommandLogPrefix(CommandFamily family);
