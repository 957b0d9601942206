#pragma once

#include "historyrecord.h"

#include <QList>

#include <functional>

class QIODevice;

// Records as a dataset saved as XML, in UTF-8:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD .../>...</FIELDS></METADATA>
//   <ROWDATA><ROW MobileID=".." CarCode=".." GpsTime="20261213T08:15:00" .../>...</ROWDATA></DATAPACKET>
// Times read "yyyyMMddTHH:mm:ss", GpsValid "TRUE" or "FALSE"; a field without a value is left
// out of its ROW, as a dataset leaves out nulls.
namespace HistoryXml {

// progress is told each whole percent of the rows written, ending with 100. False when the
// device failed.
bool write(const QList<HistoryRecord>& records, QIODevice& device, const std::function<void(int)>& progress);

} // namespace HistoryXml
