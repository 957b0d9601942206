#pragma once

#include "updaterprompts.h"

#include <QList>
#include <QStringList>

// Records every message box and answers questions with the scripted answer.
class ScriptedUpdaterPrompts final : public UpdaterPrompts {
public:
    void error(const QString& text, const QString& caption) override { shown << caption + u'|' + text; }
    bool ask(const QString& text, const QString& caption) override
    {
        shown << caption + u'|' + text;
        return answer;
    }

    QStringList shown;
    bool answer = true;
};
