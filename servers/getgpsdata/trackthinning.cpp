/*
 * Keeps or holds each fix in turn. A kept fix clears the held one and a skipped fix replaces it,
 * so finish can append the newest skipped fix and the thinned track ends on the real last fix.
 */
#include "trackthinning.h"

TrackThinning::TrackThinning(int spacingSeconds)
    : m_spacingSeconds(spacingSeconds)
{
}

void TrackThinning::add(const HistoryRecord& fix, QList<HistoryRecord>& kept)
{
    if (!m_lastKept || fix.gpsState != m_lastKept->gpsState || m_lastKept->gpsTime.secsTo(fix.gpsTime) >= m_spacingSeconds) {
        kept.append(fix);
        m_lastKept = fix;
        m_passed.reset();
    } else {
        m_passed = fix;
    }
}

void TrackThinning::finish(QList<HistoryRecord>& kept)
{
    if (m_passed) {
        kept.append(*m_passed);
        m_lastKept = std::move(m_passed);
        m_passed.reset();
    }
}
