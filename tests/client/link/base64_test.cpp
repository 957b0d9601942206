/*
 * Checks Base64::decode against Qt's own toBase64: every length from 0 to 40 bytes must decode
 * with and without its '=' padding, and texts with a character outside the alphabet or a broken
 * end must be refused.
 */
#include "base64.h"

#include <gtest/gtest.h>

namespace {

// The bytes depend on the length as well as the index, so each length gives different content.
QByteArray bytesOfLength(int length)
{
    QByteArray bytes;
    for (int i = 0; i < length; ++i) {
        bytes += char((i * 67 + length * 13) % 256);
    }
    return bytes;
}

TEST(Base64, DecodesEveryLengthWithAndWithoutPadding)
{
    for (int length = 0; length <= 40; ++length) {
        const QByteArray bytes = bytesOfLength(length);
        const QByteArray padded = bytes.toBase64();
        for (const QByteArray& text : {padded, QByteArray(padded).replace('=', QByteArray())}) {
            QByteArray decoded;
            EXPECT_TRUE(Base64::decode(text, decoded)) << text.constData();
            EXPECT_EQ(decoded, bytes) << text.constData();
        }
    }
}

// Every character outside the alphabet, at every place of a group of four and in the last
// group, makes the text invalid.
TEST(Base64, CharacterOutsideTheAlphabetAnywhereIsInvalid)
{
    // 17 bytes encode to 24 characters, the last of them '='; the loop below leaves that last
    // place alone.
    const QByteArray valid = bytesOfLength(17).toBase64();
    for (const char outside : {'*', ' ', ',', '"', '\0', '\r', '-', '_', '\x80', '\xff'}) {
        for (qsizetype at = 0; at < valid.size() - 1; ++at) {
            QByteArray text = valid;
            text[at] = outside;
            QByteArray decoded;
            EXPECT_FALSE(Base64::decode(text, decoded)) << "byte " << int(static_cast<unsigned char>(outside)) << " at " << at;
        }
    }
}

TEST(Base64, MalformedEndsAreInvalid)
{
    // One or five characters leave a group too short for a byte, '=' may not stand before data or
    // fill three places, and padding may not end a group that more groups follow.
    for (const QByteArray& text : {QByteArray("Y"), QByteArray("YWJjZ"), QByteArray("YW=j"), QByteArray("Y==="),
                                   QByteArray("YQ==YQ=="), QByteArray("=")}) {
        QByteArray decoded;
        EXPECT_FALSE(Base64::decode(text, decoded)) << text.constData();
    }
}

} // namespace
