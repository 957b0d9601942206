/*
 * Parses a client command of the form "code,parameter,...". split cuts the payload at commas, and
 * readForm tries each form of the code in table order. It checks the parameter count and reads
 * every part by its field's kind, producing a decimal number or decoded text. The first form that
 * reads fills the CommandPayload; otherwise the refusals of all tried forms become the error.
 * CommandPayload then offers the parsed integers and the answer with its %n placeholders filled
 * in.
 */
#include "commandpayload.h"

#include "base64.h"
#include "gbk.h"
#include "plaintext.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace {

// The phone book command of family 8 is the one sent without any payload.
constexpr int EmptyPayloadCode = 222;

using Kind = CommandField::Kind;

using Parts = QVarLengthArray<QByteArrayView, 16>;

// Always returns at least one part. "" gives one empty part, and "a,,b," gives "a", "", "b", "".
// The parts are views into text, so readForm can turn a part back into an offset in the payload.
Parts split(QByteArrayView text, char separator)
{
    Parts parts;
    for (qsizetype start = 0;;) {
        const qsizetype at = text.indexOf(separator, start);
        parts.append(text.sliced(start, (at < 0 ? text.size() : at) - start));
        if (at < 0) {
            return parts;
        }
        start = at + 1;
    }
}

// Needs exactly four dot-separated parts of one to three digits, each at most 255. "1.2.3" fails
// with three parts and "1.2.3.4." fails on its empty fifth part.
bool isAddress(QByteArrayView text)
{
    const Parts parts = split(text, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](QByteArrayView part) {
        const bool digits = std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        return !part.isEmpty() && part.size() <= 3 && digits && ParseIntegerOr(part, 256) <= 255;
    });
}

// Valid only when Qt parses the whole text in the given format into a real date and time, so
// "2026-02-30 10:00:00" is refused.
bool isDateTime(QByteArrayView text, QStringView format)
{
    return QDateTime::fromString(QString::fromLatin1(text), format).isValid();
}

// The parameter's value when the text reads as the field.
std::optional<QString> read(const CommandField& field, QByteArrayView text)
{
    // Integers come back re-formatted as decimal text. The other kinds that pass keep their input
    // text, apart from decoded texts and Blank's empty string.
    switch (field.kind) {
    case Kind::Integer: {
        const std::optional<qint64> value = ParseInteger64(text);
        return value && *value >= field.min && *value <= field.max ? std::optional(QString::number(*value)) : std::nullopt;
    }
    // from_chars must consume the whole text and give a finite value. "116.4x" stops early and
    // fails, "1e400" fails with a range error, and "116.40" passes unchanged against Longitude's
    // range of -180 to 180.
    case Kind::Decimal: {
        double value = 0;
        const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        const bool reads = !text.isEmpty() && failure == std::errc() && stop == text.data() + text.size() && std::isfinite(value);
        return reads && value >= double(field.min) && value <= double(field.max) ? std::optional(QString::fromLatin1(text))
                                                                                  : std::nullopt;
    }
    case Kind::Text:
        return Gbk::decode(text);
    case Kind::Base64Text: {
        QByteArray bytes;
        return Base64::decode(text, bytes) ? std::optional(Gbk::decode(bytes)) : std::nullopt;
    }
    case Kind::Digits:
        return text.size() == field.min && std::all_of(text.begin(), text.end(), [](char digit) { return digit == '0' || digit == '1'; })
            ? std::optional(QString::fromLatin1(text))
            : std::nullopt;
    case Kind::DateTime:
        return isDateTime(text, u"yyyy-MM-dd HH:mm:ss") ? std::optional(QString::fromLatin1(text)) : std::nullopt;
    case Kind::PackedDateTime:
        return isDateTime(text, u"yy:MM:dd:HH:mm:ss") ? std::optional(QString::fromLatin1(text)) : std::nullopt;
    case Kind::Address:
        return isAddress(text) ? std::optional(QString::fromLatin1(text)) : std::nullopt;
    case Kind::Blank:
        return text.isEmpty() ? std::optional(QString()) : std::nullopt;
    }
    // Reached only by a Kind value outside the enumerators listed.
    return std::nullopt;
}

// parts holds the code and the texts between the commas after it.
bool readForm(const CommandForm& form, QByteArrayView payload, const Parts& parts, CommandPayload& command, QString& error)
{
    // Fewer parts than fields always fails; more parts only pass when the last field is Text. For
    // form 4 {Text}, "4,a,b" has given 2 and count 1, and the last field reads "a,b".
    const int count = form.fields.size();
    const qsizetype given = parts.size() - 1;
    const bool textLast = count > 0 && form.fields[count - 1].kind == Kind::Text;
    if (given < count || (given > count && !textLast)) {
        error = QStringLiteral("%1 parameters where %2 takes %3").arg(given).arg(form.code).arg(count);
        return false;
    }
    QStringList parameters;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView part = parts[i + 1];
        // The last field reads from its part's start to the payload's end, so a trailing Text
        // keeps its commas. For any other last field, given equals count and the slice is just the
        // last part.
        const QByteArrayView text = i == count - 1 ? payload.sliced(part.data() - payload.data()) : part;
        std::optional<QString> value = read(form.fields[i], text);
        if (!value) {
            // The error shows at most the first 40 bytes of the refused text.
            const QString shown = Gbk::decode(text.first(qMin<qsizetype>(text.size(), 40)));
            error = QStringLiteral("parameter %1 of %2 does not read: %3").arg(i + 1).arg(form.code).arg(shown);
            return false;
        }
        parameters.append(std::move(*value));
    }
    // command is written only on success, so a form that fails leaves it as it was.
    command = {&form, std::move(parameters)};
    return true;
}

} // namespace

int CommandPayload::integer(qsizetype index) const
{
    // An index past the end yields an empty string from QStringList::value before it is parsed.
    return ParseIntegerOr(parameters.value(index), 0);
}

QString CommandPayload::scribe() const
{
    return QString::fromUtf16(form->scribe);
}

QString CommandPayload::answer() const
{
    const QString text = QString::fromUtf16(form->answer);
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = text[i] == u'%' && i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (index >= 1 && index <= parameters.size()) {
            filled += parameters[index - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

bool ReadCommandPayload(QByteArrayView payload, CommandPayload& command, QString& error)
{
    const Parts parts = split(payload, ',');
    // An empty payload splits into one empty part that would not parse, so it is mapped to the
    // phone-book code here.
    const std::optional<int> code = payload.isEmpty() ? EmptyPayloadCode : ParseInteger(parts[0]);
    if (!code) {
        error = QStringLiteral("no command code");
        return false;
    }
    QStringList refusals;
    for (const CommandForm& form : CommandForms()) {
        if (form.code != *code) {
            continue;
        }
        QString refusal;
        if (readForm(form, payload, parts, command, refusal)) {
            return true;
        }
        refusals.append(refusal);
    }
    // "unknown command code" only when no form had the code; otherwise each form's refusal is
    // joined with "; ".
    error = refusals.isEmpty() ? QStringLiteral("unknown command code %1").arg(*code) : refusals.join(u"; ");
    return false;
}
