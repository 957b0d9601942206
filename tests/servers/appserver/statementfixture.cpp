/*
 * Keeps one seeded server per backend for the whole test program. FleetEnvironment starts a server
 * when the first fixture asks for it and destroys all of them after the last test.
 * StatementTest::SetUp takes the server for its backend and skips or fails the test when there is
 * none. The other helpers send statements and read the results.
 */
#include "statementfixture.h"

#include <map>

namespace {

using Backend = FleetServer::Backend;

class FleetEnvironment : public testing::Environment {
public:
    static FleetServer* fleet(Backend backend)
    {
        auto found = servers().find(backend);
        if (found == servers().end()) {
            // A failed start is stored as null too, so later tests get null at once instead of
            // trying to start again.
            found = servers().emplace(backend, FleetServer::start(backend)).first;
        }
        return found->second.get();
    }

    // Runs after all tests and destroys the servers.
    void TearDown() override { servers().clear(); }

private:
    static std::map<Backend, std::unique_ptr<FleetServer>>& servers()
    {
        // A function-local static exists from its first use, whichever code reaches it first.
        static std::map<Backend, std::unique_ptr<FleetServer>> all;
        return all;
    }
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FleetEnvironment);

} // namespace

void StatementTest::SetUp()
{
    fleet = FleetEnvironment::fleet(GetParam());
    if (fleet == nullptr) {
        // Only a PostgreSQL run without its URL may skip. That run fails instead when PostgreSQL
        // is required, and every other missing server fails.
        if (GetParam() == Backend::PostgreSQL && qEnvironmentVariableIsEmpty("ORVA_TEST_POSTGRES_URL")) {
            if (qEnvironmentVariableIntValue("ORVA_TEST_REQUIRE_POSTGRES") == 1) {
                FAIL() << "ORVA_TEST_POSTGRES_URL is not set but this run requires PostgreSQL";
            }
            GTEST_SKIP() << "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
        }
        FAIL() << "the seeded server did not start";
    }
}

HttpTestClient::Response StatementTest::run(const QString& provider, const QString& sql, const QByteArray& token,
                                            const QString& mode)
{
    HttpTestClient client(fleet->port());
    return client.statement(provider, mode, sql, token);
}

QByteArray StatementTest::signIn(const QString& user, const QString& password)
{
    const HttpTestClient::Response response = run(u"DSP_logon"_qs, signInSql(user, password));
    return response.header("X-Session-Token");
}

QString StatementTest::quoted(const QString& text)
{
    return u"'"_qs + QString(text).replace(u"'"_qs, u"''"_qs) + u"'"_qs;
}

QString StatementTest::signInSql(const QString& user, const QString& password)
{
    return u"select * from UserInfo where User_Name=%1 and User_Pwd=%2"_qs.arg(quoted(user), quoted(password));
}

QJsonValue StatementTest::cell(const HttpTestClient::Response& response, int row, const QString& column)
{
    // A column missing from the answer gives Undefined, which never equals an expected value; the
    // row index is not checked.
    const qsizetype index = response.json()[u"columns"].toArray().toVariantList().indexOf(column);
    return index < 0 ? QJsonValue(QJsonValue::Undefined) : rows(response)[row].toArray()[index];
}

std::string BackendName(const testing::TestParamInfo<FleetServer::Backend>& test)
{
    return test.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}
