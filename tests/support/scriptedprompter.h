#pragma once

#include "prompter.h"

#include <QList>
#include <QStringList>

#include <deque>

// Records every prompt and answers from a script; without a scripted answer a message box
// answers with its first button, an input box and a file dialog as cancelled.
class ScriptedPrompter final : public Prompter {
public:
    enum class Kind { MessageBox, InputBox, OpenFile, SaveFile, Notice };

    struct Prompt {
        Kind kind;
        QString text;
        QString caption;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        // A notice's key.
        QString key = {};
        // A file dialog's filter.
        QString filter = {};
    };

    void answer(PromptAnswer answer) { m_answers.push_back(answer); }
    // A null text answers as cancelled.
    void answerText(const QString& text) { m_texts.push_back(text); }
    // The filter entry a save dialog reports as chosen; without one, the first.
    void answerFilter(int index) { m_filters.push_back(index); }

    const QList<Prompt>& prompts() const { return m_prompts; }
    QStringList texts() const;

    PromptAnswer messageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    QString openFileName(const QString& caption, const QString& directory, const QString& filter) override;
    SaveChoice saveFile(const QString& caption, const QString& directory, const QString& filter) override;
    void notice(const QString& key, const QString& text, const QString& caption, PromptIcon icon) override;

private:
    QString nextText();

    QList<Prompt> m_prompts;
    std::deque<PromptAnswer> m_answers;
    std::deque<QString> m_texts;
    std::deque<int> m_filters;
};
