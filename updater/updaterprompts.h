#pragma once

#include <QString>

// The updater's message boxes, so that its logic runs without a screen in tests.
class UpdaterPrompts {
public:
    virtual ~UpdaterPrompts() = default;
    virtual void error(const QString& text, const QString& caption) = 0;
    // Yes or no; true for yes.
    virtual bool ask(const QString& text, const QString& caption) = 0;
};
