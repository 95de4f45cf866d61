#include "report/printer_channel.h"

#include <gtest/gtest.h>

#include "test_support/capturing_devices.h"
#include "test_support/recording_trap.h"

namespace estuvane {
namespace {

TEST(PrinterChannel, EndsEveryLineWithCarriageReturnAndLineFeed) {
    CapturingDevices devices;
    PrinterChannel channel;
    ASSERT_TRUE(channel.open(devices, "LPT1"));
    EXPECT_TRUE(channel.isOpen());
    EXPECT_TRUE(channel.writeLine("PHASE    AGE =  +29.52 HOURS"));
    EXPECT_TRUE(channel.writeLine(""));
    EXPECT_TRUE(channel.writeLine(" "));
    EXPECT_TRUE(channel.writeLine("\f"));
    EXPECT_TRUE(channel.close());

    EXPECT_EQ(devices.log.openedNames, std::vector<std::string>{"LPT1"});
    EXPECT_EQ(devices.log.bytes, "PHASE    AGE =  +29.52 HOURS\r\n\r\n \r\n\f\r\n");
    EXPECT_EQ(devices.log.writeCount, 4);  // one write per line: a failure loses one line
    EXPECT_EQ(devices.log.closeCount, 1);
    EXPECT_FALSE(channel.isOpen());
}

TEST(PrinterChannel, WritesFailWithFiftyTwoWhileNotOpen) {
    PrinterChannel neverOpened;
    EXPECT_EQ(neverOpened.writeLine("LINE"), std::unexpected(ErrorNumber::channelNotOpen));

    CapturingDevices devices;
    devices.log.openError = ErrorNumber::deviceUnavailable;
    PrinterChannel failedOpen;
    EXPECT_EQ(failedOpen.open(devices, "LPT1"), std::unexpected(ErrorNumber::deviceUnavailable));
    EXPECT_FALSE(failedOpen.isOpen());
    EXPECT_EQ(failedOpen.writeLine("LINE"), std::unexpected(ErrorNumber::channelNotOpen));
    EXPECT_TRUE(failedOpen.close());  // closing a channel that is not open does nothing

    CapturingDevices working;
    PrinterChannel closed;
    ASSERT_TRUE(closed.open(working, "NUL"));
    ASSERT_TRUE(closed.close());
    EXPECT_EQ(closed.writeLine("LINE"), std::unexpected(ErrorNumber::channelNotOpen));
    EXPECT_TRUE(closed.close());
    EXPECT_EQ(working.log.closeCount, 1);
    EXPECT_EQ(working.log.bytes, "");
}

TEST(PrinterChannel, ReportsDeviceFailuresAndGoesOn) {
    CapturingDevices devices;
    devices.log.failingWrites = {2};
    devices.log.closeError = ErrorNumber::deviceFault;
    PrinterChannel channel;
    ASSERT_TRUE(channel.open(devices, "LPT1"));
    EXPECT_TRUE(channel.writeLine("FIRST"));
    EXPECT_EQ(channel.writeLine("SECOND"), std::unexpected(ErrorNumber::deviceFault));
    EXPECT_TRUE(channel.writeLine("THIRD"));
    EXPECT_EQ(channel.close(), std::unexpected(ErrorNumber::deviceFault));
    // A failed job still ends it: the device is not closed a second time.
    EXPECT_FALSE(channel.isOpen());
    EXPECT_TRUE(channel.close());
    EXPECT_EQ(devices.log.closeCount, 1);
    EXPECT_EQ(devices.log.bytes, "FIRST\r\nTHIRD\r\n");
}

// Opening again while a job whose close fails is still open: the old job's failure is
// told, and the new device is opened all the same, so that the next station prints.
TEST(PrinterChannel, AFailedCloseOfTheOldJobDoesNotKeepTheNewDeviceShut) {
    CapturingDevices devices;
    devices.log.closeError = ErrorNumber::deviceFault;
    PrinterChannel channel;
    ASSERT_TRUE(channel.open(devices, "LPT1"));
    ASSERT_TRUE(channel.writeLine("FIRST STATION"));
    EXPECT_EQ(channel.open(devices, "LPT1"), std::unexpected(ErrorNumber::deviceFault));
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(devices.log.openedNames, (std::vector<std::string>{"LPT1", "LPT1"}));
    EXPECT_TRUE(channel.writeLine("SECOND STATION"));
    EXPECT_EQ(devices.log.bytes, "FIRST STATION\r\nSECOND STATION\r\n");
    // The old job's failure belongs to the old job: the new one starts clean.
    EXPECT_FALSE(channel.job().firstFailure);
}

// The job record: the first failure of the open, a write or the close, the lines lost
// and what the spooler said; a new open starts a new record.
TEST(PrinterChannel, KeepsTheFirstFailureOfTheJob) {
    CapturingDevices devices;
    devices.log.failingWrites = {2, 3};
    devices.log.closeError = ErrorNumber::deviceFault;
    PrinterChannel channel;
    ASSERT_TRUE(channel.open(devices, "LPT1"));
    for (const char* line : {"ONE", "TWO", "THREE", "FOUR"}) {
        const bool failing = line[0] == 'T';  // the second and third writes fail
        EXPECT_EQ(channel.writeLine(line).has_value(), !failing) << line;
    }
    EXPECT_EQ(channel.close(), std::unexpected(ErrorNumber::deviceFault));
    EXPECT_EQ(channel.job().firstFailure, ErrorNumber::deviceFault);
    EXPECT_EQ(channel.job().linesSent, 4);
    EXPECT_EQ(channel.job().linesLost, 2);

    CapturingDevices unavailable;
    unavailable.log.openError = ErrorNumber::deviceUnavailable;
    EXPECT_EQ(channel.open(unavailable, "LPT1"), std::unexpected(ErrorNumber::deviceUnavailable));
    EXPECT_EQ(channel.writeLine("LOST"), std::unexpected(ErrorNumber::channelNotOpen));
    EXPECT_EQ(channel.job().firstFailure, ErrorNumber::deviceUnavailable);
    EXPECT_EQ(channel.job().linesLost, 1);

    CapturingDevices working;
    ASSERT_TRUE(channel.open(working, "NUL"));
    ASSERT_TRUE(channel.writeLine("KEPT"));
    ASSERT_TRUE(channel.close());
    EXPECT_FALSE(channel.job().firstFailure);
    EXPECT_EQ(channel.job().linesLost, 0);
}

TEST(PrinterChannel, OpeningAgainEndsThePreviousJobFirst) {
    CapturingDevices devices;
    PrinterChannel channel;
    ASSERT_TRUE(channel.open(devices, "LPT1"));
    ASSERT_TRUE(channel.writeLine("FIRST STATION"));
    ASSERT_TRUE(channel.open(devices, "NUL"));
    EXPECT_EQ(devices.log.closeCount, 1);
    EXPECT_EQ(devices.log.openedNames, (std::vector<std::string>{"LPT1", "NUL"}));
    EXPECT_TRUE(channel.writeLine("SECOND STATION"));
    EXPECT_EQ(devices.log.bytes, "FIRST STATION\r\nSECOND STATION\r\n");
}

}  // namespace
}  // namespace estuvane
