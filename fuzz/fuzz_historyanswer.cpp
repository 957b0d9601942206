#include "appserverconnection.h"
#include "historyerror.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

// Any bytes: an answer reads only once all of it came, never beyond the bytes and the same from
// its own bytes alone; rows come only with a success status and are the body's rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Answer = AppServerConnection::Answer;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<Answer> answer;
    try {
        answer = AppServerConnection::ReadAnswer(bytes);
    } catch (const HistoryError&) {
        return 0;
    }
    if (!answer) {
        return 0;
    }
    if (answer->length > bytes.size()) {
        std::abort();
    }
    // Reading the answer's bytes again must not throw: what read once reads again.
    const std::optional<Answer> alone = AppServerConnection::ReadAnswer(bytes.first(answer->length));
    if (!alone || alone->status != answer->status || alone->body != answer->body || alone->length != answer->length) {
        std::abort();
    }
    try {
        if (AppServerConnection::ReadAnswer(bytes.first(answer->length - 1))) {
            std::abort();
        }
    } catch (const HistoryError&) {
    }
    try {
        const StatementRows rows = AppServerConnection::ReadRows(*answer);
        const QJsonObject json = QJsonDocument::fromJson(answer->body).object();
        if (answer->status / 100 != 2 || rows.rows.size() != json.value(u"rows").toArray().size()) {
            std::abort();
        }
    } catch (const HistoryError&) {
    }
    return 0;
}
