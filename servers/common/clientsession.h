#pragma once

#include "storage.h"
#include "userscope.h"

#include <QDateTime>
#include <QHash>

// The report work tables a client creates for one statistics query; they live in the session
// that created them and are seen by no other.
struct WorkTable {
    enum class Kind { Online, CarIds };
    Kind kind = Kind::Online;
    QList<qint64> carIds;
    QList<QVariantList> rows;
};

// A signed-in user as the statements see it.
struct ClientSession {
    QString tokenHash;
    QString userName;
    UserScope scope;
    QHash<QString, WorkTable> workTables;
    QDateTime lastUsed;
};
