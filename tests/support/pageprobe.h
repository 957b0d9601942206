#pragma once

#include "mappage.h"

#include <QVariant>

// A page expression's value, through a global the pages do not use.
inline QVariant EvaluateOnPage(MapPage& page, const QString& expression)
{
    page.runScript(u"window.__probe = "_qs + expression + u';', {});
    return page.readGlobal(u"__probe"_qs).value_or(QVariant());
}
