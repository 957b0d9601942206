/*
 * Tracks a download pass for display. startPass resets everything and sets the file count,
 * startFile and finishFile bracket each file, and update records the current file's announced and
 * received bytes with a millisecond timestamp. Rate and time left are derived on demand from these
 * fields. text formats them, or the pass totals when no file is under way. All timestamps must
 * come from the same caller clock, because only their differences are used.
 */
#include "transfermeter.h"

#include <QLocale>

namespace {

QString duration(qint64 seconds)
{
    // A negative value means unknown and shows as --:--; 3725 seconds is 62 minutes, so hours
    // appear: 1:02:05.
    if (seconds < 0) {
        return QStringLiteral("--:--");
    }
    const qint64 minutes = seconds / 60;
    return minutes >= 60 ? QStringLiteral("%1:%2:%3").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString speed(double bytesPerSecond)
{
    // Uses binary units: 1,572,864 bytes per second shows as 1.5 MB/s, and anything below
    // 1,048,576 is shown in KB/s.
    if (bytesPerSecond >= 1024 * 1024) {
        return QString::number(bytesPerSecond / (1024 * 1024), 'f', 1) + QStringLiteral(" MB/s");
    }
    return QString::number(bytesPerSecond / 1024, 'f', 1) + QStringLiteral(" KB/s");
}

} // namespace

QString GroupedNumber(qint64 number)
{
    // The US English locale groups digits by threes with commas, whatever the system locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

void TransferMeter::startPass(int files)
{
    *this = TransferMeter();
    m_files = files;
}

void TransferMeter::startFile(qint64 nowMs)
{
    m_fileStartMs = nowMs;
    m_elapsedMs = 0;
    m_announced = 0;
    m_received = 0;
    m_fileUnderWay = true;
}

void TransferMeter::finishFile(qint64 nowMs)
{
    m_finishedMs += nowMs - m_fileStartMs;
    ++m_finished;
    m_passReceived += m_received;
    m_announced = 0;
    m_received = 0;
    m_fileUnderWay = false;
}

void TransferMeter::update(qint64 nowMs, qint64 announced, qint64 received)
{
    // Elapsed time is measured from startFile, so the rate is an average over the current file
    // only.
    m_elapsedMs = nowMs - m_fileStartMs;
    m_announced = announced;
    m_received = received;
}

double TransferMeter::rate() const
{
    return m_elapsedMs > 0 ? double(m_received) * 1000.0 / double(m_elapsedMs) : 0.0;
}

qint64 TransferMeter::fileSecondsLeft() const
{
    const double perSecond = rate();
    // The time left is unknown while there is no rate, or when more arrived than announced, for
    // example when the announced size is 0 but bytes came.
    if (perSecond <= 0 || m_announced < m_received) {
        return -1;
    }
    return qint64(double(m_announced - m_received) / perSecond + 0.5);
}

qint64 TransferMeter::totalSecondsLeft() const
{
    const qint64 file = fileSecondsLeft();
    // after counts the files still to come behind the current one; before any file has finished
    // there is no mean, so the total is unknown unless this is the last file. Example: 10 files
    // with 4 finished in 20,000 ms gives a mean of 5,000 ms and 5 files after, so 25 s plus the
    // current file's remainder.
    const int after = m_files - m_finished - 1;
    if (file < 0 || (after > 0 && m_finished == 0)) {
        return -1;
    }
    const qint64 meanMs = m_finished > 0 ? m_finishedMs / m_finished : 0;
    return file + (qint64(qMax(after, 0)) * meanMs + 500) / 1000;
}

int TransferMeter::totalPermille() const
{
    if (m_files <= 0) {
        return 0;
    }
    // The current file counts by its done fraction, capped at 1; 3 of 8 files done plus half of
    // the fourth gives 3.5 * 1000 / 8 = 437.
    const double file = m_announced > 0 ? qMin(1.0, double(m_received) / double(m_announced)) : 0.0;
    return int((double(m_finished) + file) * 1000.0 / m_files);
}

QString TransferMeter::text() const
{
    if (m_files == 0) {
        return {};
    }
    // The mean speed is the pass's bytes divided by the summed per-file times, not by the wall
    // time since the pass began.
    if (!m_fileUnderWay) {
        const double mean = m_finishedMs > 0 ? double(m_passReceived) * 1000.0 / double(m_finishedMs) : 0.0;
        return u"已下载 "_qs + GroupedNumber(m_passReceived) + u" 字节，用时 "_qs + duration(m_finishedMs / 1000)
            + u"，平均 "_qs + speed(mean);
    }
    return speed(rate()) + u"，本文件剩余 "_qs + duration(fileSecondsLeft()) + u"，总计剩余 "_qs + duration(totalSecondsLeft());
}
