#pragma once

#include "userscope.h"

#include <QString>

// A signed-in user as the statements see it.
struct ClientSession {
    QString tokenHash;
    QString userName;
    UserScope scope;
};
