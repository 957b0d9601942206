#include "linkencoder.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkEncoder, DataLineByteForByte)
{
    EXPECT_EQ(LinkEncoder::DataLine(2, 1, u"13800000001"_qs, u"0,0"_qs), QByteArray("##,2,1,MTM4MDAwMDAwMDEsMCww,\r\n"));
    EXPECT_EQ(LinkEncoder::DataLine(7, 101, u"0"_qs, u"粤A测试"_qs), QByteArray("##,7,101,MCzUwUGy4srU,\r\n"));
}

TEST(LinkEncoder, LogonLineByteForByte)
{
    EXPECT_EQ(LinkEncoder::LogonLine(u"admin"_qs, u"p@ss"_qs, u"DISPATCH-01"_qs, u"6-8-6"_qs),
              QByteArray("##,0,0,YWRtaW4scEBzcyxESVNQQVRDSC0wMSg2LTgtNik=,\r\n"));
    EXPECT_EQ(LinkEncoder::LogonLine(u"张三"_qs, u"密码"_qs, u"host"_qs, u"6-8-6"_qs),
              QByteArray("##,0,0,1cXI/SzD3MLrLGhvc3QoNi04LTYp,\r\n"));
}

TEST(LinkSequence, StartsAt10001AndSkipsLowNumbersOnWrap)
{
    LinkSequence fresh;
    EXPECT_EQ(fresh.NextSequence(), 10001);
    EXPECT_EQ(fresh.NextSequence(), 10002);

    LinkSequence nearEnd(0xFFFFFFFEu);
    EXPECT_EQ(quint32(nearEnd.NextSequence()), 0xFFFFFFFFu);
    EXPECT_EQ(nearEnd.NextSequence(), 10000);
    EXPECT_EQ(nearEnd.NextSequence(), 10001);
}

} // namespace
