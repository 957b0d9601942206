#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

// What a simulated terminal does besides answering.
enum class TerminalEffect {
    None,
    // The server's own for the seat, at once: a report now, or no more reports to the seat.
    RollCall,
    StopWatching,
    // Reporting every first parameter seconds, for second parameter reports or on end.
    TrackFor,
    ReportEvery,
    CutFuel,
    RestoreFuel,
};

// How one parameter of a command reads.
struct CommandField {
    enum class Kind {
        Integer,
        // A coordinate in degrees.
        Decimal,
        Text,
        // GBK text in Base64.
        Base64Text,
        // Zeros and ones, one per option.
        Digits,
        // "yyyy-MM-dd HH:mm:ss".
        DateTime,
        // "yy:MM:dd:HH:mm:ss".
        PackedDateTime,
        // A dotted IPv4 address.
        Address,
        Blank,
    };

    Kind kind = Kind::Blank;
    // Integer and Decimal: the range; Digits: how many.
    qint64 min = 0;
    qint64 max = 0;
};

// A form's parameters as a table row writes them.
class CommandFields {
public:
    static constexpr int Max = 8;

    constexpr CommandFields(std::initializer_list<CommandField> fields)
        : m_size(int(fields.size()))
    {
        std::copy(fields.begin(), fields.end(), m_fields.begin());
    }

    constexpr int size() const { return m_size; }
    constexpr const CommandField& operator[](int index) const { return m_fields[index]; }

private:
    std::array<CommandField, Max> m_fields{};
    int m_size;
};

// One way a terminal takes a command code: its parameters in order, its answer (OperateScribe
// and OperateContent of a control reply, %1 to %9 standing for the parameters) and what it does.
// A form without a scribe is answered by the server, not by a terminal.
struct CommandForm {
    int code;
    CommandFields fields;
    const char16_t* scribe;
    const char16_t* answer;
    TerminalEffect effect = TerminalEffect::None;
};

// Every form the simulated terminals know; a code's forms are tried in this order.
std::span<const CommandForm> CommandForms();

struct CommandPayload {
    const CommandForm* form = nullptr;
    // As they read: numbers in decimal, Base64 texts decoded.
    QStringList parameters;

    int integer(qsizetype index) const;
    bool answers() const { return form->scribe != nullptr; }
    QString scribe() const;
    // The answer with its parameters filled in.
    QString answer() const;
};

// Reads a command as the client sends it to a terminal, "code,parameter,...", by the first of
// the code's forms it fits; a text last in its form takes the rest, commas included. On failure
// error tells why.
bool ReadCommandPayload(QByteArrayView payload, CommandPayload& command, QString& error);
