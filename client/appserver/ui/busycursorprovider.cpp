/*
 * Wraps another ProviderClient and forwards every call to it unchanged. Only ConnectServer is
 * surrounded by a scoped wait cursor. The wrapped client is held by reference, so it must outlive
 * this object.
 */
#include "busycursorprovider.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// A scope guard: the constructor sets the override cursor and the destructor restores it, even
// when the wrapped call throws. Copying is deleted so one override is never restored twice.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

BusyCursorProvider::BusyCursorProvider(ProviderClient& inner)
    : m_inner(inner)
{
}

void BusyCursorProvider::ConnectServer(const QString& host, quint16 port)
{
    const BusyCursor busy;
    m_inner.ConnectServer(host, port);
}

void BusyCursorProvider::DisconnectServer()
{
    m_inner.DisconnectServer();
}

bool BusyCursorProvider::Connected() const
{
    return m_inner.Connected();
}

ProviderRows BusyCursorProvider::open(const QString& provider, const QString& sql)
{
    return m_inner.open(provider, sql);
}

qint64 BusyCursorProvider::execute(const QString& provider, const QString& sql)
{
    return m_inner.execute(provider, sql);
}
