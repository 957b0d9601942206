#include "plaintext.h"
#include "commandpayload.h"

#include <cstdint>
#include <cstdlib>

// Any bytes as a command to a terminal: a command reads only as a form of its own code, with one
// parameter per field and every number within its field's range, and its answer fills in; what
// does not read says why.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView payload(reinterpret_cast<const char*>(data), qsizetype(size));
    CommandPayload command;
    QString error;
    if (!ReadCommandPayload(payload, command, error)) {
        if (error.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const CommandForm& form = *command.form;
    const qsizetype comma = payload.indexOf(',');
    if (!payload.isEmpty() && ParseInteger(comma < 0 ? payload : payload.first(comma)) != form.code) {
        std::abort();
    }
    if (command.parameters.size() != form.fields.size()) {
        std::abort();
    }
    for (int i = 0; i < form.fields.size(); ++i) {
        const CommandField& field = form.fields[i];
        const std::optional<qint64> number = ParseInteger64(command.parameters[i].toLatin1());
        if (field.kind == CommandField::Kind::Integer && (!number || *number < field.min || *number > field.max)) {
            std::abort();
        }
    }
    if (command.answers() && command.answer().isEmpty()) {
        std::abort();
    }
    return 0;
}
