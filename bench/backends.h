#pragma once

#include "scratchdatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

// Runs measure(backend, database URL) on a fresh SQLite file and, when a PostgreSQL server is
// named (scripts/bench starts one), on a database of its own there; whether every run went well.
inline bool MeasureOnBothBackends(const std::function<bool(const char* backend, const QString& url)>& measure)
{
    QTemporaryDir directory;
    bool ok = measure("SQLite", QStringLiteral("sqlite:") + directory.filePath(QStringLiteral("fleet.db")));
    const std::unique_ptr<ScratchDatabase> postgres = ScratchDatabase::create();
    if (!postgres) {
        std::printf("  PostgreSQL skipped: run through scripts/bench, which starts one\n");
        return ok;
    }
    return measure("PostgreSQL", postgres->url()) && ok;
}
