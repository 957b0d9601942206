#pragma once

#include "providerclient.h"

// A provider that shows the busy cursor while a connection is being opened.
class BusyCursorProvider final : public ProviderClient {
public:
    explicit BusyCursorProvider(ProviderClient& inner);

    void ConnectServer(const QString& host, quint16 port) override;
    void DisconnectServer() override;
    bool Connected() const override;
    ProviderRows open(const QString& provider, const QString& sql) override;
    qint64 execute(const QString& provider, const QString& sql) override;

private:
    ProviderClient& m_inner;
};
