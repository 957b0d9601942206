#include "commandpayload.h"
#include "defaultpayloads.h"

#include <gtest/gtest.h>

namespace {

// The client's command tables and the simulated terminals' reader are kept apart; every
// command as the client sends it when the user changes nothing must read at the terminal.
TEST(CommandAgreement, EveryDefaultCommandReadsAtTheTerminal)
{
    const QList<DefaultPayload> payloads = DefaultPayloadsOfEveryCommand();
    EXPECT_GT(payloads.size(), 80);
    for (const auto& [code, payload] : payloads) {
        CommandPayload command;
        QString error;
        EXPECT_TRUE(ReadCommandPayload(payload.toUtf8(), command, error))
            << code << ": \"" << payload.toStdString() << "\" " << error.toStdString();
    }
}

} // namespace
