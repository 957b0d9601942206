#pragma once

#include "updaterprompts.h"

class QWidget;

// The updater's message boxes on screen; unattended, errors go to the standard error and
// every question is answered yes.
class QtUpdaterPrompts final : public UpdaterPrompts {
public:
    explicit QtUpdaterPrompts(bool unattended)
        : m_unattended(unattended)
    {
    }

    void setParent(QWidget* parent) { m_parent = parent; }
    void error(const QString& text, const QString& caption) override;
    bool ask(const QString& text, const QString& caption) override;

private:
    bool m_unattended;
    QWidget* m_parent = nullptr;
};
