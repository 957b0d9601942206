#pragma once

#include "prompter.h"

#include <QHash>
#include <QPointer>

class QMessageBox;
class QWidget;

// The prompter of the running program: Qt message boxes and dialogs over the window the user
// works in (the open dialog, else the active window, else the given fallback).
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* fallbackParent = nullptr);

    PromptAnswer messageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    QString openFileName(const QString& caption, const QString& directory, const QString& filter) override;
    SaveChoice saveFile(const QString& caption, const QString& directory, const QString& filter) override;
    void notice(const QString& key, const QString& text, const QString& caption, PromptIcon icon) override;

private:
    QWidget* parentWidget() const;

    QPointer<QWidget> m_fallbackParent;
    QHash<QString, QPointer<QMessageBox>> m_notices;
};
