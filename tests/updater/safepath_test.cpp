/*
 * A table test of SafeRelativePath. A name is kept only while it stays below the folder, with
 * backslashes turned to slashes and . and empty parts dropped. .., absolute, UNC and drive paths,
 * an empty name and one that reduces to nothing give no value.
 */
#include "safepath.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeRelativePath, KeepsNamesBelowTheFolderAndRefusesTheRest)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"client.zip"_qs, u"client.zip"_qs},
        {u"bin\\x.exe"_qs, u"bin/x.exe"_qs},
        {u"a/./b//c.dll"_qs, u"a/b/c.dll"_qs},
        {u"a/../b"_qs, std::nullopt},
        {u"..\\evil.exe"_qs, std::nullopt},
        {u"/etc/passwd"_qs, std::nullopt},
        {u"\\\\server\\share\\x"_qs, std::nullopt},
        {u"C:\\Windows\\x.exe"_qs, std::nullopt},
        {u"c:x.exe"_qs, std::nullopt},
        {QString(), std::nullopt},
        {u"./"_qs, std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(SafeRelativePath(name), expected) << name.toStdString();
    }
}

} // namespace
