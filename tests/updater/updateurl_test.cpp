/*
 * Checks UrlHost and UrlPath on a table of addresses, then WithSlash. The cases show that the
 * scheme is matched in any letter case or may be absent, and that a port stays in the host.
 * Backslashes in the path are kept, a bare host gives an empty path, and WithSlash adds a slash
 * only when one is missing.
 */
#include "updateurl.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateUrl, HostAndPathOfServerAddresses)
{
    const std::tuple<QString, QString, QString> cases[] = {
        {u"http://update.example.com/update/client.zip"_qs, u"update.example.com"_qs, u"update/client.zip"_qs},
        {u"HTTP://10.0.0.5/a/b/"_qs, u"10.0.0.5"_qs, u"a/b/"_qs},
        {u"update.example.com/x.dll"_qs, u"update.example.com"_qs, u"x.dll"_qs},
        {u"http://host-only"_qs, u"host-only"_qs, QString()},
        {u"http://127.0.0.1:8080/update/bin\\x.exe"_qs, u"127.0.0.1:8080"_qs, u"update/bin\\x.exe"_qs},
    };
    for (const auto& [address, host, path] : cases) {
        EXPECT_EQ(UpdateUrl::UrlHost(address), host) << address.toStdString();
        EXPECT_EQ(UpdateUrl::UrlPath(address), path) << address.toStdString();
    }
    EXPECT_EQ(UpdateUrl::WithSlash(u"http://a/update"_qs), u"http://a/update/"_qs);
    EXPECT_EQ(UpdateUrl::WithSlash(u"http://a/update/"_qs), u"http://a/update/"_qs);
}

} // namespace
