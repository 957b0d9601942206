#pragma once

#include "commanddialog.h"
#include "commanddispatch.h"
#include "commandform.h"

#include <QPointer>

#include <functional>

class Clock;
class QWidget;

// Shows the parameter dialogs over the main window: family-1 and JT/T 808 dialogs modally, a
// family-8 dialog modally or, for the fence and navigation codes, modeless. One family-8
// dialog exists at a time: a command started while a modeless one is open takes it over.
class CommandDialogHost final : public CommandDialogs {
public:
    // send: what the dialog's confirmation does with its form and vehicles.
    using Send = std::function<bool(const CommandForm& form, const QList<int>& vehicleIds)>;

    CommandDialogHost(QWidget& window, const Clock& clock, Send send);

    void open(int code, CommandKind kind, const QList<int>& vehicleIds, const QString& menuCaption) override;

    // The open modeless family-8 dialog, if any.
    CommandDialog* modelessDialog() const { return m_family8; }

private:
    QWidget& m_window;
    const Clock& m_clock;
    Send m_send;
    QPointer<CommandDialog> m_family8;
};
