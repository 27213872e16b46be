// The phone lock page and the web user's password page over the platform's
// password file.
#include <crypt.h>

#include <string>

#include "PhoneLockController.h"
#include "config/hostcfg.h"
#include "password/file_password.h"
#include "plat/plat_fs.h"
#include "raw_events.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using namespace NS_SETTING;
using settest::InAnyEvent;

namespace {

// Exercises the lock type setting and the change of a user's password, judging them by config
// values, notifications and the bytes of the password file. The password tests first write two
// users with known hashes, then change one through the controller and check the result by opening
// the file separately. Both controllers are released after each test, so no instance carries over.
const char* kFile = "/config/data/htpasswd";

class LockPasswordTest : public settest::SettingTest {
protected:
    // The controllers go first, while the settings module and the host still run; the base
    // teardown ends both.
    void TearDown() override {
        CPhoneLockController::ReleaseInstance();
        CSetPasswordController::ReleaseInstance();
        settest::SettingTest::TearDown();
    }

    // The setting string carries the hash method and the salt. The result is copied into the
    // returned string before the local crypt_data, which holds it, goes out of scope.
    static std::string HashOf(const char* password, const char* setting) {
        struct crypt_data data = {};
        return crypt_r(password, setting, &data);
    }

    // Opens the file anew instead of asking the controller, so a change kept only in memory would
    // fail here.
    static bool Checks(const char* user, const char* password) {
        filePassword file(kFile);
        return file.IsRightUserPassword(user, password) != 0;
    }


    // Users, passwords and salts all differ, so a test can tell a change to one line from a change
    // to both.
    void TwoUsers() {
        WriteFile(kFile, "admin:" + HashOf("0ld-pass1", "$6$saltsalt$") + "\n" + "user:" +
                             HashOf("us3r-pw", "$6$pepper12$") + "\n");
    }

    static bool Set(const char* user, const char* oldPw, const char* newPw) {
        PasswordData data;
        data.m_strOldPassword = oldPw;
        data.m_strNewPassword = newPw;
        return CSetPasswordController::GetInstance()->SetPassword(user, data);
    }
};

TEST_F(LockPasswordTest, LockTypeReadsBackOnlyOneToFour) {
    PhoneLockData data;
    // Pairs of stored and expected value: 1 to 4 come back unchanged, while 5, -1 and 0 read as 0.
    const int stored[][2] = {{5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (const auto& s : stored) {
        hostcfg::Set("PhoneLock", s[0]);
        // Preset to a value no row expects, so a getter that leaves the field alone cannot pass.
        data.m_eLockType = 99;
        ASSERT_TRUE(CPhoneLockController::GetInstance()->GetPhoneLockData(&data));
        EXPECT_EQ(s[1], data.m_eLockType) << s[0];
    }
    EXPECT_FALSE(CPhoneLockController::GetInstance()->GetPhoneLockData(nullptr));
}

TEST_F(LockPasswordTest, LockTypeToldOnEveryWriteAndUnknownOnesRefused) {
    CPhoneLockController* page = CPhoneLockController::GetInstance();
    uint64_t mark = host::Mark();
    PhoneLockData data;
    data.m_eLockType = 2;
    page->SetPhoneLockData(data);
    page->SetPhoneLockData(data);
    EXPECT_EQ(2, hostcfg::GetInt("PhoneLock"));
    // The second write stores the same 2 and still notifies, hence two.
    EXPECT_EQ(2, CountSeen("notify 0x5ED * l=2", mark)) << host::testkit::Transcript(mark);

    for (int bad : {5, -1}) {
        mark = host::Mark();
        data.m_eLockType = bad;
        page->SetPhoneLockData(data);
        EXPECT_EQ(2, hostcfg::GetInt("PhoneLock")) << bad;
        EXPECT_EQ(0, CountSeen("notify 0x5ED *", mark)) << host::testkit::Transcript(mark);
    }
}

TEST_F(LockPasswordTest, AWrongCurrentPasswordOrUnknownUserLeavesTheFile) {
    TwoUsers();
    const std::string before = ReadFile(kFile);
    EXPECT_FALSE(Set("admin", "wrong", "N3w-pass9"));
    EXPECT_FALSE(Set("nobody", "0ld-pass1", "N3w-pass9"));
    // Compared byte for byte: a refused change may not even rewrite the hash with a new salt.
    EXPECT_EQ(before, ReadFile(kFile));
    EXPECT_FALSE(InAnyEvent("N3w-pass9"));
}

TEST_F(LockPasswordTest, TheRightPasswordReplacesOnlyThatUsersHash) {
    TwoUsers();
    EXPECT_TRUE(Set("admin", "0ld-pass1", "N3w-pass9"));
    EXPECT_TRUE(Checks("admin", "N3w-pass9"));
    EXPECT_FALSE(Checks("admin", "0ld-pass1"));
    EXPECT_TRUE(Checks("user", "us3r-pw"));
    const std::string bytes = ReadFile(kFile);
    // Neither password may appear in clear text; the file holds hashes only.
    EXPECT_EQ(std::string::npos, bytes.find("N3w-pass9"));
    EXPECT_EQ(std::string::npos, bytes.find("0ld-pass1"));
    EXPECT_FALSE(InAnyEvent("N3w-pass9"));
    EXPECT_FALSE(InAnyEvent("0ld-pass1"));
}

TEST_F(LockPasswordTest, AFailedSaveIsAFailure) {
    TwoUsers();
    const std::string before = ReadFile(kFile);
    // The save ends in a rename, so a failure there leaves the old file in place and the old
    // password valid.
    hostfs::FailNext(hostfs::Fault::Rename, "htpasswd");
    EXPECT_FALSE(Set("admin", "0ld-pass1", "N3w-pass9"));
    EXPECT_EQ(before, ReadFile(kFile));
    EXPECT_TRUE(Checks("admin", "0ld-pass1"));
}

}  // namespace
