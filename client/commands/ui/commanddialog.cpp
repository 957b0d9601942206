/*
 * Builds a parameter dialog from a CommandForm's definition and keeps the widgets and the form in
 * step both ways. Each widget's change signal calls edited, which writes the value into the form;
 * refresh then reads every input's enabled state, label, range and value back from the form.
 * m_refreshing drops the change signals that refresh's own setters raise, so an edit does not
 * recurse. load can put another form into the same dialog, and OK closes it only when the confirm
 * callback agrees.
 */
#include "commanddialog.h"

#include "datetimetext.h"
#include "textutil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int CoordinateDecimals = 8;
constexpr int LinesHeight = 80;

// Refuses the listed characters as they are typed.
class RefusingLineEdit final : public QLineEdit {
public:
    explicit RefusingLineEdit(QString refused)
        : m_refused(std::move(refused))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        // Only single-character presses are checked, and a null result from FilterKeyChar drops
        // the key; keys with empty text, such as arrows, go through.
        if (typed.size() == 1 && FilterKeyChar(m_refused, typed.front(), 0).isNull()) {
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QString m_refused;
};

// A multi-line box that holds at most a number of characters.
void LimitLines(QPlainTextEdit& edit, qsizetype maxLength)
{
    // Zero or less means no limit.
    if (maxLength <= 0) {
        return;
    }
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, maxLength] {
        const QString text = edit.toPlainText();
        // Cutting emits textChanged again, but the text then fits, so this stops there; the cursor
        // is put at the end so typing goes on after the kept text.
        if (text.size() > maxLength) {
            edit.setPlainText(text.left(maxLength));
            edit.moveCursor(QTextCursor::End);
        }
    });
}

} // namespace

QString CommandDialogName(CommandFamily family)
{
    switch (family) {
    case CommandFamily::Family1: return QStringLiteral("Tfrm_CMD1");
    case CommandFamily::Family8: return QStringLiteral("Tfrm_CMD8");
    case CommandFamily::Jt808: return QStringLiteral("Tfrm_CMDJT808");
    }
    return {};
}

CommandDialog::CommandDialog(std::unique_ptr<CommandForm> form, Confirm confirm, QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_group = new QGroupBox;
    layout->addWidget(m_group);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setToolTip(QStringLiteral("确定选择内容"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setToolTip(QStringLiteral("忽略选择并退出"));
    connect(ok, &QPushButton::clicked, this, &CommandDialog::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes its size from its contents, so it resizes to fit each form that load puts
    // in.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    load(std::move(form), std::move(confirm));
}

CommandDialog::~CommandDialog() = default;

void CommandDialog::load(std::unique_ptr<CommandForm> form, Confirm confirm)
{
    m_form = std::move(form);
    m_confirm = std::move(confirm);
    // The maps hold widgets that are about to be deleted. The old grid is deleted before the new
    // one is made because a widget holds only one layout.
    m_widgets.clear();
    m_labels.clear();
    delete m_grid;
    // Inputs and labels become direct children of the group when the grid adds them; their inner
    // widgets go with them.
    qDeleteAll(m_group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_grid = new QGridLayout(m_group);

    const CommandFormDefinition& definition = m_form->definition();
    setObjectName(CommandDialogName(definition.family));
    setWindowTitle(m_form->title());
    m_group->setObjectName(QStringLiteral("cgbCMD%1").arg(definition.code));
    m_group->setTitle(definition.heading);
    int slot = 0;
    for (const CommandInput& input : definition.inputs) {
        QWidget* widget = makeInput(input);
        widget->setObjectName(input.key);
        m_widgets.insert(input.key, widget);
        place(input, widget, slot++);
    }
    // refresh runs first so that inputs are enabled before focus picks the first enabled one.
    refresh();
    focusFirstInput();
}

void CommandDialog::focusFirstInput()
{
    // The buttons were made before the inputs: the inputs go first when tabbing.
    QWidget* previous = nullptr;
    for (const CommandInput& input : m_form->definition().inputs) {
        QWidget* widget = m_widgets.value(input.key);
        if (previous != nullptr) {
            // Tab order runs through the inputs in definition order and then from the last input
            // to OK.
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
    if (previous != nullptr) {
        setTabOrder(previous, findChild<QPushButton*>(QStringLiteral("btnOk")));
    }
    for (const CommandInput& input : m_form->definition().inputs) {
        if (m_form->enabled(input.key)) {
            m_widgets.value(input.key)->setFocus();
            return;
        }
    }
}

QWidget* CommandDialog::makeInput(const CommandInput& input)
{
    const QString key = input.key;
    switch (input.kind) {
    case InputKind::Spin: {
        auto* spin = new QSpinBox;
        spin->setSingleStep(input.step);
        if (!input.unit.isEmpty()) {
            // The unit follows the number after a space: 30 with unit "s" shows "30 s".
            spin->setSuffix(u' ' + input.unit);
        }
        connect(spin, &QSpinBox::valueChanged, this, [this, key](int value) { edited(key, value); });
        return spin;
    }
    case InputKind::Decimal: {
        auto* spin = new QDoubleSpinBox;
        spin->setDecimals(CoordinateDecimals);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, key](double value) { edited(key, value); });
        return spin;
    }
    case InputKind::List: {
        auto* list = new QComboBox;
        list->addItems(input.items);
        // The placeholder shows while the index is -1, until refresh sets the form's index.
        list->setPlaceholderText(input.initialText);
        connect(list, &QComboBox::currentIndexChanged, this, [this, key](int index) { edited(key, index); });
        return list;
    }
    case InputKind::Text: {
        auto* text = new RefusingLineEdit(input.refused);
        if (input.maxLength > 0) {
            text->setMaxLength(int(input.maxLength));
        }
        // textEdited fires only on user edits, so refresh's setText does not reach edited.
        connect(text, &QLineEdit::textEdited, this, [this, key](const QString& typed) { edited(key, typed); });
        return text;
    }
    case InputKind::Lines: {
        auto* lines = new QPlainTextEdit;
        lines->setFixedHeight(LinesHeight);
        LimitLines(*lines, input.maxLength);
        // textChanged also fires on setPlainText; m_refreshing and the text comparison in refresh
        // stop that from looping.
        connect(lines, &QPlainTextEdit::textChanged, this, [this, key, lines] { edited(key, lines->toPlainText()); });
        return lines;
    }
    case InputKind::Check: {
        auto* box = new QCheckBox(input.label);
        connect(box, &QCheckBox::toggled, this, [this, key](bool ticked) { edited(key, ticked); });
        return box;
    }
    case InputKind::Choice: {
        auto* choice = new QWidget;
        auto* row = new QHBoxLayout(choice);
        row->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(choice);
        // Each radio button's id is its item index, which the form stores and refresh restores.
        for (int index = 0; index < input.items.size(); ++index) {
            auto* button = new QRadioButton(input.items[index]);
            group->addButton(button, index);
            row->addWidget(button);
        }
        connect(group, &QButtonGroup::idClicked, this, [this, key](int index) { edited(key, index); });
        return choice;
    }
    case InputKind::Moment: {
        auto* moment = new QDateTimeEdit;
        moment->setDisplayFormat(DateTimeText::DateTimeFormat.toString());
        moment->setCalendarPopup(true);
        connect(moment, &QDateTimeEdit::dateTimeChanged, this, [this, key](const QDateTime& value) { edited(key, value); });
        return moment;
    }
    case InputKind::Buttons: {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        for (const QString& caption : input.items) {
            auto* button = new QPushButton(caption);
            button->setEnabled(false);
            row->addWidget(button);
        }
        return bar;
    }
    }
    // A kind not listed above still gets a widget, so the maps and the layout have one for its
    // key.
    return new QWidget;
}

void CommandDialog::place(const CommandInput& input, QWidget* widget, int slot)
{
    const int columns = m_form->definition().columns;
    // Each slot takes two grid columns, label then widget: with 2 columns, slot 3 goes to row 1,
    // with its label in column 2 and its widget in column 3.
    const int row = slot / columns;
    const int column = (slot % columns) * 2;
    // Check boxes carry their own text, and choices and button bars get no label, so they span
    // both columns.
    const bool labelled = input.kind != InputKind::Check && input.kind != InputKind::Buttons && input.kind != InputKind::Choice;
    if (labelled) {
        auto* label = new QLabel;
        label->setBuddy(widget);
        m_labels.insert(input.key, label);
        m_grid->addWidget(label, row, column);
        m_grid->addWidget(widget, row, column + 1);
    } else {
        m_grid->addWidget(widget, row, column, 1, 2);
    }
}

void CommandDialog::refresh()
{
    m_refreshing = true;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const CommandForm::InputState& state = m_form->state(it.key());
        QWidget* widget = it.value();
        widget->setEnabled(m_form->enabled(it.key()));
        if (QLabel* label = m_labels.value(it.key())) {
            // An empty label gets no colon; otherwise a full-width colon is appended.
            label->setText(state.label.isEmpty() ? QString() : state.label + u'：');
        }
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // The range is set before the value, so the value is clamped to the new range rather
            // than the old one.
            spin->setRange(int(state.minimum), int(state.maximum));
            spin->setValue(state.value.toInt());
        } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(widget)) {
            decimal->setRange(state.minimum, state.maximum);
            decimal->setValue(state.value.toDouble());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            list->setCurrentIndex(state.value.toInt());
        } else if (auto* text = qobject_cast<QLineEdit*>(widget)) {
            // Setting the text only when it differs leaves the cursor in place while the user
            // types.
            if (text->text() != state.value.toString()) {
                text->setText(state.value.toString());
            }
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
            if (lines->toPlainText() != state.value.toString()) {
                lines->setPlainText(state.value.toString());
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(state.value.toBool());
        } else if (auto* moment = qobject_cast<QDateTimeEdit*>(widget)) {
            moment->setDateTime(state.value.toDateTime());
        } else if (auto* group = widget->findChild<QButtonGroup*>()) {
            // An index with no button, such as -1, leaves the current choice checked.
            if (QAbstractButton* chosen = group->button(state.value.toInt())) {
                chosen->setChecked(true);
            }
        }
    }
    m_refreshing = false;
}

void CommandDialog::edited(const QString& key, const QVariant& value)
{
    if (m_refreshing) {
        return;
    }
    m_form->setValue(key, value);
    // One change can alter other inputs, so every input is refreshed, not only this one.
    refresh();
}

void CommandDialog::btnOkClick()
{
    // When confirm returns false the dialog stays open with the entered values.
    if (m_confirm(*m_form)) {
        accept();
    }
}
