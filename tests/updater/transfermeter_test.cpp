#include "transfermeter.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferMeter, RateAndTimeLeftPerFileAndForThePass)
{
    TransferMeter meter;
    EXPECT_TRUE(meter.text().isEmpty());
    meter.startPass(3);
    meter.startFile(0);
    meter.update(1000, 1000, 500);
    EXPECT_DOUBLE_EQ(meter.rate(), 500.0);
    EXPECT_EQ(meter.fileSecondsLeft(), 1);
    // Nothing tells yet how long the other two files take.
    EXPECT_EQ(meter.totalSecondsLeft(), -1);
    EXPECT_EQ(meter.totalPermille(), 166);
    EXPECT_EQ(meter.text(), u"0.5 KB/s，本文件剩余 00:01，总计剩余 --:--"_qs);
    meter.update(2000, 1000, 1000);
    meter.finishFile(2000);
    EXPECT_EQ(meter.text(), u"已下载 1,000 字节，用时 00:02，平均 0.5 KB/s"_qs);

    meter.startFile(2000);
    meter.update(3000, 4000, 2000);
    EXPECT_EQ(meter.fileSecondsLeft(), 1);
    // The last file is expected to take as long as the first did.
    EXPECT_EQ(meter.totalSecondsLeft(), 3);
    EXPECT_EQ(meter.totalPermille(), 500);
    meter.update(4000, 4000, 4000);
    meter.finishFile(4000);
    meter.startFile(4000);
    meter.update(4000, 0, 0);
    EXPECT_EQ(meter.fileSecondsLeft(), -1);
    meter.finishFile(4000);
    EXPECT_EQ(meter.totalPermille(), 1000);
    EXPECT_EQ(meter.text(), u"已下载 5,000 字节，用时 00:04，平均 1.2 KB/s"_qs);
}

} // namespace
