#pragma once

#include "prompter.h"

class QWidget;

// The prompter of the running program: Qt message boxes and dialogs over the given parent.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }

    PromptAnswer messageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    QString openFileName(const QString& caption, const QString& directory, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& directory, const QString& filter) override;

private:
    QWidget* m_parent;
};
