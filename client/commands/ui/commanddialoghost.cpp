/*
 * Opens the parameter dialog for a command code. It finds the form declaration for the command's
 * family and builds a form titled by the declaration, or by the menu caption when the declaration
 * has no title. It binds confirmation to the host's send with the chosen vehicles. An open
 * family-8 dialog is reused through load. The modeless kind shows without blocking and deletes
 * itself on close; every other kind runs exec and is deleted here.
 */
#include "commanddialoghost.h"

#include "commanddialog.h"

#include <memory>

namespace {

// Family1 and Jt808 map to their own families; every other kind, the modeless one included, falls
// to Family8.
CommandFamily familyOf(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Family1: return CommandFamily::Family1;
    case CommandKind::Jt808: return CommandFamily::Jt808;
    default: return CommandFamily::Family8;
    }
}

} // namespace

CommandDialogHost::CommandDialogHost(QWidget& window, const Clock& clock, Send send)
    : m_window(window)
    , m_clock(clock)
    , m_send(std::move(send))
{
}

void CommandDialogHost::open(int code, CommandKind kind, const QList<int>& vehicleIds, const QString& menuCaption)
{
    const CommandFamily family = familyOf(kind);
    const CommandFormDefinition* definition = FindCommandForm(family, code);
    // A code with no declaration in its family opens nothing.
    if (definition == nullptr) {
        return;
    }
    auto form = std::make_unique<CommandForm>(*definition, definition->title.value_or(menuCaption), m_clock);
    // Send and the vehicle list are captured by value so the confirmation outlives this call.
    CommandDialog::Confirm confirm = [send = m_send, vehicleIds](const CommandForm& shown) { return send(shown, vehicleIds); };
    CommandDialog* dialog = nullptr;
    // m_family8 is a QPointer, so it reads null once a modeless dialog has been deleted on close,
    // and a new window is made.
    if (family == CommandFamily::Family8 && m_family8) {
        dialog = m_family8;
        dialog->load(std::move(form), std::move(confirm));
    } else {
        dialog = new CommandDialog(std::move(form), std::move(confirm), &m_window);
    }
    if (kind == CommandKind::Family8Modeless) {
        m_family8 = dialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(false);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // A modeless dialog taken over becomes modal: hidden first, as modality is set before showing.
    dialog->hide();
    // Cleared so that the delete below is the only one once exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->exec();
    delete dialog;
}
