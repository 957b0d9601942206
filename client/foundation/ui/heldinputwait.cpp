/*
 * Wraps another PumpWait. waitUntil and pump take a Hold for their duration, which installs this
 * object as an application-wide event filter. eventFilter then swallows the user-input events that
 * isUserInput names and lets everything else pass. waitUntil also shows the wait cursor; pump does
 * not.
 */
#include "heldinputwait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace {

bool isUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    // The window system's close box; the program's own closes go through.
    case QEvent::Close:
        return event.spontaneous();
    default:
        return false;
    }
}

} // namespace

class HeldInputWait::Hold {
public:
    explicit Hold(HeldInputWait& owner)
        : m_owner(owner)
    {
        // Holds nest, as when a wait starts inside another. The count going from 0 to 1 installs
        // the filter, and only its return to 0 removes it, so the end of an inner wait does not
        // let input through during the outer one.
        if (m_owner.m_holds++ == 0) {
            QCoreApplication::instance()->installEventFilter(&m_owner);
        }
    }
    ~Hold()
    {
        if (--m_owner.m_holds == 0) {
            QCoreApplication::instance()->removeEventFilter(&m_owner);
        }
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    HeldInputWait& m_owner;
};

namespace {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

HeldInputWait::HeldInputWait(PumpWait& inner)
    : m_inner(inner)
{
}

bool HeldInputWait::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The Hold is made first and so released last, after the cursor is restored.
    const Hold hold(*this);
    const BusyCursor busy;
    return m_inner.waitUntil(condition, timeoutMs);
}

void HeldInputWait::pump()
{
    const Hold hold(*this);
    m_inner.pump();
}

bool HeldInputWait::eventFilter(QObject* watched, QEvent* event)
{
    if (isUserInput(*event)) {
        // Returning true stops the event before it reaches its target.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
