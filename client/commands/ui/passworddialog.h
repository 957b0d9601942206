#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

// "解除回传间隔限制": asks for the terminal-setting password, shown masked.
class Tdmjg_limite_dialog_frm final : public QDialog {
    Q_OBJECT

public:
    explicit Tdmjg_limite_dialog_frm(QWidget* parent = nullptr);

    // The typed password, nothing when cancelled.
    static std::optional<QString> Ask(QWidget* parent);

private:
    QLineEdit* m_password;
};
