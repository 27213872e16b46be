/*
 * Checks how the account rows of the config parser behave with EnLock on and off. The tests set
 * the lock in user.ini, put an account file in place, go through the configParser calls and then
 * compare what comes back with the raw text of the file. With the lock on, a password is read in
 * clear and lands in the file behind a v1: prefix. With it off, values pass both ways as they
 * stand.
 */
#include <string>
#include <thread>
#include <vector>

#include "config/config_parser.h"
#include "host/host.h"
#include "host/stimulus.h"
#include "host_test.h"
#include "password/pw_data.h"

using host::testkit::HostTest;

namespace {

const char kAccount[] = "/config/user/voip/sipAccount0.cfg";

class LockModeTest : public HostTest {
protected:
    void Lock(int on) { WriteFile("/config/user/user.ini", "[PhoneSetting]\nEnLock=" + std::to_string(on) + "\n"); }
    std::string Enciphered(const char* plain) {
        char out[PW_DATA_MAX];
        EXPECT_EQ(0, pw_data_encrypt(plain, out));
        return out;
    }
};

TEST_F(LockModeTest, SecretRowsReadInClearAndAreWrittenEnciphered) {
    Lock(1);
    WriteFile(kAccount, "[account]\nPassword=" + Enciphered("s3cret-1") + "\nUserName=u0\n");
    EXPECT_EQ("s3cret-1", configParser_GetConfigString("AccountPassword@0"));
    EXPECT_EQ("u0", configParser_GetConfigString("AccountUserName@0"));

    EXPECT_EQ(1, configParser_SetConfigString("AccountPassword@0", "n3w-pass"));
    std::string file = ReadFile(kAccount);
    // Two checks are needed here: the clear text must be absent, and the prefix shows that the row
    // was really written and not just dropped.
    EXPECT_EQ(std::string::npos, file.find("n3w-pass")) << file;
    EXPECT_NE(std::string::npos, file.find("Password=v1:")) << file;
    host::NoteStimulus();
    EXPECT_EQ("n3w-pass", configParser_GetConfigString("AccountPassword@0"));

    // An old clear value reads as it stands until it is next written.
    WriteFile(kAccount, "[account]\nPassword=old-clear\n");
    host::NoteStimulus();
    EXPECT_EQ("old-clear", configParser_GetConfigString("AccountPassword@0"));

    // A value too long to encipher is refused, never stored in clear.
    std::string longer(90, 'p');
    EXPECT_EQ(0, configParser_SetConfigString("AccountPassword@0", longer.c_str()));
    EXPECT_EQ(std::string::npos, ReadFile(kAccount).find(longer));
}

TEST_F(LockModeTest, UnlockedNothingChanges) {
    Lock(0);
    // The enciphered text serves as an ordinary value here: with EnLock=0 it must come back
    // undeciphered.
    std::string sealed = Enciphered("s3cret-1");
    WriteFile(kAccount, "[account]\nPassword=" + sealed + "\n");
    EXPECT_EQ(sealed, configParser_GetConfigString("AccountPassword@0"));
    EXPECT_EQ(1, configParser_SetConfigString("AccountPassword@0", "plain-1"));
    EXPECT_NE(std::string::npos, ReadFile(kAccount).find("Password=plain-1"));
}

TEST_F(LockModeTest, ManyThreadsReadSecretRowsAtOnce) {
    Lock(1);
    std::string text;
    for (int id = 0; id < 4; ++id)
        WriteFile("/config/user/voip/sipAccount" + std::to_string(id) + ".cfg",
                  "[account]\nPassword=" + Enciphered(("pw-" + std::to_string(id)).c_str()) + "\n");
    host::ResetPlatform();  // the key is loaded again, by whichever thread comes first
    std::vector<std::thread> threads;
    // One counter per thread, so the workers write to separate elements and need no lock; the
    // counts are read after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 50; ++i) {
                // Starting from t spreads the threads over the rows: thread 2 reads rows 2, 3, 0,
                // 1 and so on, while thread 3 starts at row 3.
                int id = (t + i) % 4;
                std::string key = "AccountPassword@" + std::to_string(id);
                if (configParser_GetConfigString(key.c_str()) != "pw-" + std::to_string(id)) ++wrong[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(0, wrong[t]) << t;
}

}  // namespace
