#pragma once

#include "updaterprompts.h"

class QWidget;

// The updater's message boxes on screen.
class QtUpdaterPrompts final : public UpdaterPrompts {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    void error(const QString& text, const QString& caption) override;
    bool ask(const QString& text, const QString& caption) override;

private:
    QWidget* m_parent = nullptr;
};
