/*
 * Implements Prompter with Qt dialogs. Every dialog is parented through parentWidget, which
 * prefers an open modal dialog and then the active window. messageBox runs a modal box and maps
 * the pressed button back to a PromptAnswer. notice keeps one non-modal box per key and reuses it.
 * New message boxes are moved below the lowest box already open.
 */
#include "qtprompter.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// PromptIcon::None and any value not listed give no icon.
QMessageBox::Icon toQt(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Any button not listed, Ok included, comes back as Ok.
PromptAnswer fromQt(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return PromptAnswer::Ok;
    }
}

} // namespace

QtPrompter::QtPrompter(QWidget* fallbackParent)
    : m_fallbackParent(fallbackParent)
{
}

QWidget* QtPrompter::parentWidget() const
{
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        return dialog;
    }
    // A box goes with a window, never with another box that may be closed first.
    QWidget* window = QApplication::activeWindow();
    // Climbs parents past message boxes; a box with no parent leaves window null, and the fallback
    // parent is used.
    while (qobject_cast<QMessageBox*>(window) != nullptr) {
        window = window->parentWidget();
    }
    return window != nullptr ? window : m_fallbackParent.data();
}

namespace {

// A box that opens while others are open (an answer from the server while the user still reads
// the last box) goes below the lowest of them, not over them.
void placeBelowOpenBoxes(QMessageBox& box)
{
    // Finds the visible box, other than this one, whose frame reaches lowest on the screen.
    const QMessageBox* lowest = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* open = qobject_cast<QMessageBox*>(widget);
        if (open != nullptr && open != &box && open->isVisible()
            && (lowest == nullptr || open->frameGeometry().bottom() > lowest->frameGeometry().bottom())) {
            lowest = open;
        }
    }
    if (lowest != nullptr) {
        constexpr int Gap = 8;
        box.adjustSize();
        // Example: a lowest box with left edge 100 and bottom 400 puts this one at 100, 408.
        box.move(lowest->frameGeometry().left(), lowest->frameGeometry().bottom() + Gap);
    }
}

} // namespace

PromptAnswer QtPrompter::messageBox(const QString& text, const QString& caption, PromptIcon icon,
                                    PromptButtons buttons)
{
    QMessageBox box(toQt(icon), caption, text, toQt(buttons), parentWidget());
    placeBelowOpenBoxes(box);
    // exec blocks in a nested event loop until a button is pressed; the box lives on the stack and
    // is gone when this returns.
    return fromQt(box.exec());
}

void QtPrompter::notice(const QString& key, const QString& text, const QString& caption, PromptIcon icon)
{
    // operator[] makes a null entry for a new key. After a close, WA_DeleteOnClose deletes the box
    // and the QPointer turns null, so the next notice under that key builds a new box. A notice
    // whose box is still open only replaces its text and brings it forward.
    QPointer<QMessageBox>& box = m_notices[key];
    if (box.isNull()) {
        box = new QMessageBox(toQt(icon), caption, text, QMessageBox::Ok, parentWidget());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        placeBelowOpenBoxes(*box);
    }
    box->setText(text);
    box->show();
    box->raise();
}

std::optional<QString> QtPrompter::inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parentWidget(), caption, prompt, QLineEdit::Normal, initial, &accepted);
    // Cancel gives nullopt, so an accepted empty text stays apart from no answer.
    return accepted ? std::optional<QString>(text) : std::nullopt;
}

QString QtPrompter::openFileName(const QString& caption, const QString& directory, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWidget(), caption, directory, filter);
}

Prompter::SaveChoice QtPrompter::saveFile(const QString& caption, const QString& directory, const QString& filter)
{
    QString chosenFilter;
    const QString fileName = QFileDialog::getSaveFileName(parentWidget(), caption, directory, filter, &chosenFilter);
    // The dialog hands back a filter as it shows it, with runs of blanks made one.
    const QStringList filters = filter.split(u";;"_qs);
    const auto chosen = std::find_if(filters.cbegin(), filters.cend(),
                                     [&chosenFilter](const QString& entry) { return entry.simplified() == chosenFilter.simplified(); });
    // Example: with filter "Excel (*.xlsx);;All (*)" and "All (*)" chosen, the index is 1; a
    // chosen filter that matches no entry gives -1.
    return {fileName, chosen == filters.cend() ? -1 : int(chosen - filters.cbegin())};
}
