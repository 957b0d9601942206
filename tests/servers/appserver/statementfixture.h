/*
 * Declares the statement fixture. SetUp sets fleet for the test's backend, and run sends one
 * statement over a new connection, in open mode by default. signIn returns the session token, or
 * an empty token when none is given, and rows and cell read the JSON answer by row and by column
 * name.
 */
#pragma once

#include "fleetserver.h"
#include "httptestclient.h"

#include <QJsonArray>

#include <gtest/gtest.h>

// Statement tests run against one seeded server per backend, shared by the whole program.
class StatementTest : public testing::TestWithParam<FleetServer::Backend> {
protected:
    void SetUp() override;

    HttpTestClient::Response run(const QString& provider, const QString& sql, const QByteArray& token = {},
                                 const QString& mode = u"open"_qs);
    QByteArray signIn(const QString& user, const QString& password = QString::fromUtf8(FleetServer::Password));

    static QString quoted(const QString& text);
    static QString signInSql(const QString& user, const QString& password);
    static QJsonArray rows(const HttpTestClient::Response& response) { return response.json()[u"rows"].toArray(); }
    static QJsonValue cell(const HttpTestClient::Response& response, int row, const QString& column);

    FleetServer* fleet = nullptr;
};

std::string BackendName(const testing::TestParamInfo<FleetServer::Backend>& test);
