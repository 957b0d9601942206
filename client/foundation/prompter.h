#pragma once

#include <QString>

#include <optional>

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every message box, question, input box and file dialog of the program goes through here.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual PromptAnswer messageBox(const QString& text, const QString& caption, PromptIcon icon,
                                    PromptButtons buttons) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    // The chosen name (empty when the user cancels) and which entry of the ";;"-separated
    // filter was chosen, counted from 0 (-1 when the dialog cannot tell).
    struct SaveChoice {
        QString fileName;
        int filterIndex = -1;
    };
    virtual SaveChoice saveFile(const QString& caption, const QString& directory, const QString& filter) = 0;
    QString saveFileName(const QString& caption, const QString& directory, const QString& filter)
    {
        return saveFile(caption, directory, filter).fileName;
    }
    // An informational box with an OK button that nobody waits for: the caller goes on at once.
    // While a box of the same key is still open, it shows the new text instead of a second box.
    virtual void notice(const QString& key, const QString& text, const QString& caption, PromptIcon icon) = 0;

    void inform(const QString& text)
    {
        messageBox(text, QStringLiteral("提示"), PromptIcon::Information, PromptButtons::Ok);
    }
    void error(const QString& text, const QString& caption = QStringLiteral("错误"))
    {
        messageBox(text, caption, PromptIcon::Error, PromptButtons::Ok);
    }
};
