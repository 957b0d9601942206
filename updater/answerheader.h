#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// What a download reads from the header lines of an answer; the status line is not looked at.
struct AnswerHeader {
    // "Content-Length: ", 0 when the answer gives none.
    qint64 contentLength = 0;
    // Whether a "Content-Range:" line came: only then is there a body to take.
    bool ranged = false;
    // The first byte of "Content-Range: bytes first-last/length", when it reads.
    std::optional<qint64> rangeStart;

    // nullopt when a length is no number.
    static std::optional<AnswerHeader> Read(const QList<QByteArray>& lines);
};
