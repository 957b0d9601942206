/*
 * Stands in for user prompts. Every call appends a Prompt record to m_prompts and then takes its
 * reply from the front of a queue filled by the answer methods. Message-box answers, texts and
 * save filters have separate queues that are consumed independently. An empty queue falls back to
 * a default reply.
 */
#include "scriptedprompter.h"

namespace {

// Ok and OkCancel answer Ok; any other button set answers Yes.
PromptAnswer firstButton(PromptButtons buttons)
{
    return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok : PromptAnswer::Yes;
}

} // namespace

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    // File dialogs record no text, so they add empty entries.
    for (const Prompt& prompt : m_prompts) {
        result.append(prompt.text);
    }
    return result;
}

PromptAnswer ScriptedPrompter::messageBox(const QString& text, const QString& caption, PromptIcon icon,
                                          PromptButtons buttons)
{
    m_prompts.append({Kind::MessageBox, text, caption, icon, buttons});
    if (m_answers.empty()) {
        return firstButton(buttons);
    }
    const PromptAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString ScriptedPrompter::nextText()
{
    // Returns a null string, which inputBox and the file dialogs report as cancelled.
    if (m_texts.empty()) {
        return {};
    }
    const QString text = m_texts.front();
    m_texts.pop_front();
    return text;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& caption, const QString& prompt, const QString&)
{
    m_prompts.append({Kind::InputBox, prompt, caption});
    const QString text = nextText();
    // An empty but non-null scripted text still counts as an answer.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString&, const QString& filter)
{
    m_prompts.append({Kind::OpenFile, {}, caption, PromptIcon::None, PromptButtons::Ok, {}, filter});
    return nextText();
}

Prompter::SaveChoice ScriptedPrompter::saveFile(const QString& caption, const QString&, const QString& filter)
{
    m_prompts.append({Kind::SaveFile, {}, caption, PromptIcon::None, PromptButtons::Ok, {}, filter});
    int filterIndex = 0;
    // Without a scripted filter the index stays 0, the first entry.
    if (!m_filters.empty()) {
        filterIndex = m_filters.front();
        m_filters.pop_front();
    }
    return {nextText(), filterIndex};
}

void ScriptedPrompter::notice(const QString& key, const QString& text, const QString& caption, PromptIcon icon)
{
    m_prompts.append({Kind::Notice, text, caption, icon, PromptButtons::Ok, key});
}
