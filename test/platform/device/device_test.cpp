/*
 * Drives the simulated phone hardware from both sides: tests set its state through host::device,
 * then read it back through the net and devio calls that application code uses. Device files are
 * backed by registered fakes, and a platform reset restores the standard set. Calls that change
 * the device leave lines in the host log, while pure queries appear there after ShowQueries.
 * Announce changes the state first and then broadcasts the matching message, so handlers can query
 * the new state.
 */
#include "device/device.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <linux/input.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "device/devio.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "host_test.h"
#include "msghandler/rir_msg_handler.h"

using host::testkit::HostTest;
namespace dev = host::device;

namespace {

class DeviceTest : public HostTest {};

TEST_F(DeviceTest, MacTextInItsThreeForms) {
    ASSERT_TRUE(dev::SetMAC("0A:1b:2C:3d:4E:5f"));
    EXPECT_EQ("0a:1b:2c:3d:4e:5f", netGetMACText(':', 0));
    EXPECT_EQ("0a-1b-2c-3d-4e-5f", netGetMACText('-', 0));
    EXPECT_EQ("0a1b2c3d4e5f", netGetMACText(0, 0));

    EXPECT_TRUE(dev::SetMAC("00-00-5e-00-53-01"));
    EXPECT_EQ("00005e005301", netGetMACText(0, 0));
    EXPECT_TRUE(dev::SetMAC("02aabbccddee"));
    EXPECT_EQ("02:aa:bb:cc:dd:ee", netGetMACText(':', 0));

    // The separator must be the same throughout and all six bytes must be there. The bad texts
    // include five bytes, mixed separators, a digit that is not hexadecimal and eleven digits
    // without separators.
    for (const char* bad : {"", "02:aa:bb:cc:dd", "02:aa-bb:cc:dd:ee", "02:aa:bb:cc:dd:eg", "02aabbccdde"})
        EXPECT_FALSE(dev::SetMAC(bad)) << bad;
    EXPECT_EQ("02:aa:bb:cc:dd:ee", netGetMACText(':', 0)) << "a malformed address changes nothing";
}

TEST_F(DeviceTest, AddressSyntax) {
    // The two checks are independent, and no text here passes both. Leading zeros in IPv4,
    // brackets, a zone suffix, a second :: and nine groups are refused, while an IPv4 tail inside
    // an IPv6 address is accepted.
    struct Case {
        const char* text;
        bool v4, v6;
    } cases[] = {
        {"192.168.1.10", true, false},
        {"0.0.0.0", true, false},
        {"255.255.255.255", true, false},
        {"256.1.1.1", false, false},
        {"1.2.3", false, false},
        {"1.2.3.4.5", false, false},
        {"01.2.3.4", false, false},
        {" 1.2.3.4", false, false},
        {"pbx.test", false, false},
        {"", false, false},
        {"::1", false, true},
        {"fe80::1:2", false, true},
        {"2001:db8::", false, true},
        {"::ffff:1.2.3.4", false, true},
        {"[::1]", false, false},
        {"fe80::1%eth0", false, false},
        {"1::2::3", false, false},
        {"2001:db8:0:0:0:0:0:0:1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v4, netIsValidIP(c.text)) << c.text;
        EXPECT_EQ(c.v6, netIsValidIPV6(c.text)) << c.text;
    }
    EXPECT_FALSE(netIsValidIP(nullptr));
    EXPECT_FALSE(netIsValidIPV6(nullptr));
}

TEST_F(DeviceTest, WanAddressIsCopiedOnlyWhenItFits) {
    char buf[16];
    dev::SetWanIP("192.168.100.200");  // 15 characters
    ASSERT_TRUE(netGetWanIP(buf, sizeof buf));
    EXPECT_STREQ("192.168.100.200", buf);

    char small[15];
    // The text needs 15 characters plus the terminating zero, so 15 bytes are one too few. Filling
    // the buffer with Z proves that the failing call itself writes the zero at the front.
    std::memset(small, 'Z', sizeof small);
    EXPECT_FALSE(netGetWanIP(small, sizeof small));
    EXPECT_EQ('\0', small[0]);

    dev::SetWanIP("");
    EXPECT_FALSE(netGetWanIP(buf, sizeof buf));
    EXPECT_STREQ("", buf);
}

TEST_F(DeviceTest, LocalTimeFollowsTheVirtualClock) {
    host::SetWallTime(1714550400);
    EXPECT_EQ((time_t)1714550400, netGetLocalTime());
    // 2999 ms count as two full seconds; the rest is cut off, not rounded.
    host::Advance(2999);
    EXPECT_EQ((time_t)1714550402, netGetLocalTime());
}

TEST_F(DeviceTest, KeypadReportsTheHandsetHook) {
    ShowQueries();  // reading the keys is a query
    auto hookPressed = [](bool* ok) {
        *ok = false;
        int fd = devio_open("/dev/keypad0", O_RDWR);
        if (fd < 0) return false;
        unsigned char keys[256];
        std::memset(keys, 0, sizeof keys);
        // The call fills a bitmap with one bit per key: key n is bit n % 8 of byte n / 8, so key
        // 89 is bit 1 of byte 11. The returned length must reach past that byte; otherwise a
        // failed read would look like a released key.
        int n = devio_ioctl(fd, EVIOCGKEY(sizeof keys), keys);
        devio_close(fd);
        *ok = n > dev::kHandsetHookKey / 8;
        return (keys[dev::kHandsetHookKey / 8] & (1u << (dev::kHandsetHookKey % 8))) != 0;
    };
    bool ok = false;
    EXPECT_TRUE(hookPressed(&ok)) << "the handset rests on the hook";
    EXPECT_TRUE(ok);
    dev::SetHandsetLifted(true);
    EXPECT_FALSE(hookPressed(&ok)) << "a lifted handset releases key 89";
    EXPECT_TRUE(ok);
    EXPECT_SEEN_IN_ORDER("device devio_open path=\"/dev/keypad0\" flags=0x2 ret=*",
                         "device devio_ioctl path=\"/dev/keypad0\" req=* ret=96",
                         "device devio_close path=\"/dev/keypad0\"");

    ShowQueries(false);
    int fd = devio_open("/dev/keypad0", O_RDWR);
    ASSERT_GE(fd, 0);
    int dummy = 0;
    unsigned char keys[96];
    // Lines written after this mark are compared as a whole, so the key query must leave none and
    // the repeat request exactly one, although that request fails.
    uint64_t mark = host::Mark();
    devio_ioctl(fd, EVIOCGKEY(sizeof keys), keys);
    int repeat[2] = {250, 33};
    devio_ioctl(fd, EVIOCSREP, repeat);
    EXPECT_EQ(std::vector<std::string>{"device devio_ioctl path=\"/dev/keypad0\" req=0x40084503 ret=-1"},
              host::testkit::Lines(mark))
        << "reading the keys only asks; setting the repeat may change the device";
    // The descriptor is still open here, so an unsupported request gives ENOTTY. After the close,
    // the same descriptor gives EBADF.
    EXPECT_EQ(-1, devio_ioctl(fd, EVIOCGVERSION, &dummy));
    EXPECT_EQ(ENOTTY, errno);
    EXPECT_EQ(0, devio_close(fd));
    EXPECT_EQ(-1, devio_close(fd));
    EXPECT_EQ(EBADF, errno);
    EXPECT_EQ(-1, devio_ioctl(fd, EVIOCGKEY(256), &dummy));
    EXPECT_EQ(EBADF, errno);
}

TEST_F(DeviceTest, OpenFailsWithoutAFakeAndReachesRegisteredOnes) {
    EXPECT_EQ(-1, devio_open("/dev/ravo0", O_RDWR));
    EXPECT_EQ(ENOENT, errno);

    struct Counter : dev::FakeDevice {
        ssize_t Read(void* buf, size_t n) override {
            std::memset(buf, 7, n);
            return (ssize_t)n;
        }
    };
    dev::RegisterFake("/dev/ravo0", std::make_shared<Counter>());
    int fd = devio_open("/dev/ravo0", O_RDWR);
    ASSERT_GE(fd, 0);
    unsigned char ev[20] = {};
    EXPECT_EQ(20, devio_read(fd, ev, sizeof ev));
    EXPECT_EQ(7, ev[19]);
    devio_close(fd);

    dev::RemoveFake("/dev/keypad0");
    EXPECT_EQ(-1, devio_open("/dev/keypad0", O_RDWR));
    // The reset works in both directions: it drops the fake registered above and brings back the
    // keypad that was removed.
    host::ResetPlatform();
    EXPECT_EQ(-1, devio_open("/dev/ravo0", O_RDWR)) << "reset leaves only the standard fakes";
    fd = devio_open("/dev/keypad0", O_RDWR);
    EXPECT_GE(fd, 0);
    devio_close(fd);
}

int g_cableMessages = 0;
// Counts a message only when the cable state already matches it: disconnected for 0x2004,
// connected for 0x2003. An Announce that broadcast before changing the state would leave the count
// short.
int CableHandler(msgObject& m) {
    if (m.message == 0x2004 && !netIsCableConnected()) ++g_cableMessages;
    if (m.message == 0x2003 && netIsCableConnected()) ++g_cableMessages;
    return 1;
}

TEST_F(DeviceTest, AnnounceSetsTheStateThenBroadcasts) {
    g_cableMessages = 0;
    RirMsgHandler_RegisterMsgHandle(0x2003, 0x2004, CableHandler);
    dev::Announce(0x2004);
    EXPECT_FALSE(netIsCableConnected());
    // Delivers the first broadcast before the state changes again; a 0x2004 still waiting after
    // the next Announce would find the cable connected and not be counted.
    host::RunUntilIdle();
    dev::Announce(0x2003);
    host::RunUntilIdle();
    EXPECT_EQ(2, g_cableMessages) << "handlers see the state the message announces";
    EXPECT_SEEN_IN_ORDER("broadcast device 0x2004 *", "broadcast device 0x2003 *");

    dev::SetNetworkReady(false);
    dev::Announce(0x2001);
    dev::Announce(0x1000C, 0);
    EXPECT_FALSE(netIsNetworkReady());
    EXPECT_SEEN_IN_ORDER("broadcast device 0x2001 *", "broadcast device 0x1000C * w=0 *");

    // Announce reports an unknown message as a test failure. This macro catches that failure and
    // checks its text, so the test itself still passes.
    EXPECT_NONFATAL_FAILURE(dev::Announce(0x10007), "not a broadcast of the device layer");
    RirMsgHandler_UnregisterMsgHandle(0x2003, 0x2004, CableHandler);
}

TEST_F(DeviceTest, LampsBacklightAndRebootAreRecorded) {
    ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_HEADSET, false);
    backlight_RegisterEvent(3, true);
    sysreboot(1);
    EXPECT_SEEN_IN_ORDER("device ledlamp_PostEvent lamp=32 on=0",
                         "device backlight_RegisterEvent type=3 on=1", "device sysreboot mode=1");
}

}  // namespace
