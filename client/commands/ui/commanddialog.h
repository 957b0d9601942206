#pragma once

#include "commandform.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QGroupBox;
class QGridLayout;
class QLabel;
class QWidget;

// A parameter dialog: shows one form's inputs, built from its declaration, keeps them in step
// with the form's state and confirms through the form. One dialog class serves the three
// families; its object name is the family's ("Tfrm_CMD1", "Tfrm_CMD8", "Tfrm_CMDJT808").
class CommandDialog final : public QDialog {
    Q_OBJECT

public:
    // confirm sends the form; true when the dialog may close.
    using Confirm = std::function<bool(const CommandForm& form)>;

    CommandDialog(std::unique_ptr<CommandForm> form, Confirm confirm, QWidget* parent = nullptr);
    ~CommandDialog() override;

    // Shows another form in the same window (a second command of the same family).
    void load(std::unique_ptr<CommandForm> form, Confirm confirm);
    const CommandForm& form() const { return *m_form; }
    // The widget of an input, named after its key.
    QWidget* input(const QString& key) const { return m_widgets.value(key); }

private:
    QWidget* makeInput(const CommandInput& input);
    void place(const CommandInput& input, QWidget* widget, int slot);
    // Tabbing runs through the inputs, then the buttons; the first enabled input has the focus.
    void focusFirstInput();
    // Writes every widget from the form's state.
    void refresh();
    void edited(const QString& key, const QVariant& value);
    void btnOkClick();

    std::unique_ptr<CommandForm> m_form;
    Confirm m_confirm;
    QGroupBox* m_group = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<QString, QWidget*> m_widgets;
    QHash<QString, QLabel*> m_labels;
    bool m_refreshing = false;
};

// The object name of a family's dialog.
QString CommandDialogName(CommandFamily family);
