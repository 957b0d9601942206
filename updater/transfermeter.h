#pragma once

#include <QString>

// "1,234,567": byte counts as the wizard writes them.
QString GroupedNumber(qint64 number);

// Rate and time left of the downloads: per file from its own bytes, in total from the files
// still to come at the mean time the finished ones took; once no file is under way, what the
// pass fetched.
class TransferMeter {
public:
    void startPass(int files);
    void startFile(qint64 nowMs);
    void finishFile(qint64 nowMs);
    void update(qint64 nowMs, qint64 announced, qint64 received);

    // Bytes per second of the current file; 0 before any byte.
    double rate() const;
    // Seconds; -1 while unknown.
    qint64 fileSecondsLeft() const;
    qint64 totalSecondsLeft() const;
    // Thousandths of the whole pass done.
    int totalPermille() const;

    // "12.3 KB/s，本文件剩余 00:05，总计剩余 00:40" while a file comes,
    // "已下载 12,345 字节，用时 00:03，平均 4.0 KB/s" between files and after the pass, nothing
    // before a pass.
    QString text() const;

private:
    int m_files = 0;
    int m_finished = 0;
    qint64 m_fileStartMs = 0;
    qint64 m_finishedMs = 0;
    qint64 m_elapsedMs = 0;
    qint64 m_announced = 0;
    qint64 m_received = 0;
    qint64 m_passReceived = 0;
    bool m_fileUnderWay = false;
};
