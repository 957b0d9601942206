#pragma once

#include <QDialog>

#include <optional>

class QTextEdit;

// "留言说明": the owner's new message, typed afresh each time.
class Tcar_msg_dialog_frm final : public QDialog {
    Q_OBJECT

public:
    static inline const QString CommaHint = QStringLiteral("提示：内容为留言时,不能包含半角逗号(,) !!!");

    explicit Tcar_msg_dialog_frm(QWidget* parent = nullptr);

    // The text when "保存" was pressed, nothing otherwise.
    static std::optional<QString> Ask(QWidget* parent);

private:
    QTextEdit* m_text;
};
