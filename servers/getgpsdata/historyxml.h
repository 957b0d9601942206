#pragma once

#include "historyrecord.h"

#include <QByteArray>

class QIODevice;

// Records as a dataset saved as XML, in UTF-8:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD .../>...</FIELDS></METADATA>
//   <ROWDATA><ROW MobileID=".." CarCode=".." GpsTime="20261213T08:15:00" .../>...</ROWDATA></DATAPACKET>
// Times read "yyyyMMddTHH:mm:ss", GpsValid "TRUE" or "FALSE"; a field without a value is left
// out of its ROW, as a dataset leaves out nulls. Rows go to the device in pieces as they come,
// so that a result of any length is written in bounded memory.
class HistoryXmlWriter {
public:
    explicit HistoryXmlWriter(QIODevice& device);

    // False once the device failed.
    bool append(const HistoryRecord& record);
    // Ends the document. False when the device failed.
    bool finish();

private:
    bool flush();

    QIODevice& m_device;
    QByteArray m_pending;
    bool m_failed = false;
};
