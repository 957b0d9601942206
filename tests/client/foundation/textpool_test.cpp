#include "textpool.h"

#include <gtest/gtest.h>

namespace {

// Two copies of a text share one buffer when their data is the same memory.
bool sameBuffer(const QString& a, const QString& b)
{
    return a.constData() == b.constData();
}

// A text in a buffer of its own, as read from a server.
QString fresh(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(TextPool, RepeatingTextsShareOneBufferPerKind)
{
    TextPool pool(2);
    const QString first = pool.shared(0, fresh("重型货车"));
    const QString again = pool.shared(0, fresh("重型货车"));
    EXPECT_EQ(again, u"重型货车"_qs);
    EXPECT_TRUE(sameBuffer(first, again));
    // Kinds are kept apart; an empty text and an unknown kind pass as they are.
    EXPECT_FALSE(sameBuffer(pool.shared(1, fresh("重型货车")), first));
    EXPECT_TRUE(pool.shared(0, QString()).isNull());
    EXPECT_EQ(pool.shared(7, u"x"_qs), u"x"_qs);
}

TEST(TextPool, KindWithTooManyValuesStopsCollectingButStillShares)
{
    TextPool pool(1, 3);
    const QString kept = pool.shared(0, fresh("a"));
    pool.shared(0, fresh("b"));
    pool.shared(0, fresh("c"));
    const QString unique = pool.shared(0, fresh("d"));
    EXPECT_FALSE(sameBuffer(pool.shared(0, fresh("d")), unique));
    EXPECT_TRUE(sameBuffer(pool.shared(0, fresh("a")), kept));
}

} // namespace
