/*
 * A seeded command's code, name and group, and the shared list of them.
 */
#pragma once

#include <QList>
#include <QString>

struct SeedCommand {
    int code;
    QString name;
    QString group;
};

const QList<SeedCommand>& SeedCommands();
