#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/stimulus.h"
#include "host_test.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"

using host::testkit::HostTest;
using RIR_RegistryHelper::regSection;

namespace {

const char* const kUser = "/config/user/user.ini";

class IniTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(plat_fs::MakeDirs("/config/user"));
    }
    // What a reader that has never seen the file gets: the module's
    // documents are dropped, so the value comes from the file itself.
    static std::string Fresh(const char* file, const char* section, const char* key) {
        host::ResetPlatform();
        return RIR_SubClass::rirGetRegistryString(file, section, key, "<missing>");
    }
};

TEST_F(IniTest, TextsReadBackAsWrittenThroughTheFile) {
    const char* values[] = {
        "plain",
        "",
        "a=b;c#d [x]",           // no comments after a value
        "  padded both ends  ",  // blanks kept
        "\"quoted\"",            // quotes kept
        "\"",
        "x\"",
        "1=100$2=200$",              // the BLF list form
        "caf\xC3\xA9 \xE4\xB8\xAD",  // UTF-8
    };
    int i = 0;
    for (const char* v : values) {
        std::string key = "k" + std::to_string(i++);
        EXPECT_EQ(1, rirSetRegistryString(kUser, "Texts", key.c_str(), v)) << v;
        EXPECT_EQ(v, RIR_SubClass::rirGetRegistryString(kUser, "Texts", key.c_str(), "<missing>")) << v;
        EXPECT_EQ(v, Fresh(kUser, "Texts", key.c_str())) << v;
    }
}

TEST_F(IniTest, IntegersReadBackAsWritten) {
    for (int v : {0, 7, -1, 302, INT_MAX, INT_MIN}) {
        rirSetRegistryInt(kUser, "Ints", "n", v);
        EXPECT_EQ(v, rirGetRegistryInt(kUser, "Ints", "n", 12345)) << v;
        host::ResetPlatform();
        EXPECT_EQ(v, rirGetProfileInt(kUser, "Ints", "n", 12345)) << v;
    }
}

TEST_F(IniTest, MissingKeysSectionsAndFilesGiveTheDefault) {
    WriteFile(kUser,
              "[Account]\n"
              "nDefaultAccount = 2\n"
              "empty=\n"
              "word=abc\n"
              "lead=  -7\n"
              "tail=12abc\n"
              "huge=99999999999\n"
              "hex=0x10\n");
    struct Row {
        const char* file;
        const char* section;
        const char* key;
        int want;
    } rows[] = {
        {kUser, "Account", "nDefaultAccount", 2},
        {kUser, "Account", "missing", 55},
        {kUser, "NoSuchSection", "nDefaultAccount", 55},
        {"/config/user/none.ini", "Account", "nDefaultAccount", 55},
        {"/config/nofolder/x.ini", "Account", "nDefaultAccount", 55},
        {"/etc/passwd", "root", "x", 55},  // refused path
        {kUser, "Account", "empty", 55},
        {kUser, "Account", "word", 55},
        {kUser, "Account", "lead", -7},
        {kUser, "Account", "tail", 12},
        {kUser, "Account", "huge", INT_MAX},
        {kUser, "Account", "hex", 0},               // base 10: the "0" before the x
        {kUser, "account", "nDefaultAccount", 55},  // names are case-sensitive
        {kUser, "Account", "ndefaultaccount", 55},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.want, rirGetRegistryInt(r.file, r.section, r.key, 55))
            << r.file << " [" << r.section << "] " << r.key;
    }
    EXPECT_EQ("dflt", RIR_SubClass::rirGetRegistryString(kUser, "Account", "missing", "dflt"));
    EXPECT_EQ("", RIR_SubClass::rirGetRegistryString(kUser, "Account", "empty", "dflt"));  // present, empty
    EXPECT_EQ("", RIR_SubClass::rirGetRegistryString(kUser, "Account", "missing", nullptr));
}

TEST_F(IniTest, SavingKeepsCommentsUnknownLinesAndLayout) {
    // CR LF, a comment before the first section, stray text, odd spacing,
    // a duplicated section and a duplicated key.
    WriteFile(kUser,
              "; written by provisioning\r\n"
              "[Account]\r\n"
              "nDefaultAccount = 1\r\n"
              "# the next line is not INI\r\n"
              "garbage without equals\r\n"
              "\r\n"
              "; about Message\r\n"
              "[Message]\r\n"
              "VoiceNumber0\t=\t*97\r\n"
              "VoiceNumber0=ignored duplicate\r\n"
              "[Account]\r\n"
              "strExtra=kept\r\n");
    regSection* acc = registryOpen(kUser, "Account");
    ASSERT_NE(nullptr, acc);
    EXPECT_EQ(1, registryGetInt(acc, "nDefaultAccount", -1));
    EXPECT_EQ("kept", RIR_SubClass::registryGetString(acc, "strExtra", ""));  // later duplicate section
    EXPECT_EQ("*97", RIR_SubClass::rirGetRegistryString(kUser, "Message", "VoiceNumber0", ""));  // first wins

    EXPECT_EQ(1, registrySetInt(acc, "nDefaultAccount", 3));
    EXPECT_EQ(1, registrySetString(acc, "strNew", "v"));
    EXPECT_EQ(1, registrySetString(acc, "strExtra", "changed"));
    EXPECT_EQ(1, rirSetRegistryString(kUser, "Message", "VoiceNumber0", "*98"));  // flushes the file
    EXPECT_EQ(1, rirSetRegistryString(kUser, "Zero", "bAutopNow", "1"));
    EXPECT_TRUE(registryFlush(acc));

    EXPECT_EQ(
        "; written by provisioning\r\n"
        "[Account]\r\n"
        "nDefaultAccount = 3\r\n"
        "strNew=v\r\n"
        "# the next line is not INI\r\n"
        "garbage without equals\r\n"
        "\r\n"
        "; about Message\r\n"
        "[Message]\r\n"
        "VoiceNumber0\t=\t*98\r\n"
        "VoiceNumber0=ignored duplicate\r\n"
        "[Account]\r\n"
        "strExtra=changed\r\n"
        "\r\n"
        "[Zero]\r\n"
        "bAutopNow=1\r\n",
        ReadFile(kUser));
}

TEST_F(IniTest, HandlesAreTheModulesAndCreateWhatIsMissingOnFlush) {
    regSection* a = registryOpen(kUser, "DNDAccount0");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, registryOpen(kUser, "DNDAccount0"));
    EXPECT_NE(a, registryOpen(kUser, "DNDAccount1"));
    EXPECT_EQ(nullptr, registryOpen("/config/nofolder/x.ini", "S"));
    EXPECT_EQ(nullptr, registryOpen("/config/../../etc/passwd", "S"));
    EXPECT_EQ(nullptr, registryOpen(kUser, ""));
    EXPECT_EQ(nullptr, registryOpen(kUser, "bad]name"));

    // Reads of the new section give defaults; nothing is written before the flush.
    EXPECT_EQ(0, registryGetInt(a, "DND", 0));
    EXPECT_TRUE(registryFlush(a));
    EXPECT_FALSE(plat_fs::Exists(kUser));
    EXPECT_EQ(1, registrySetInt(a, "DND", 1));
    EXPECT_FALSE(plat_fs::Exists(kUser));
    EXPECT_TRUE(registryFlush(a));
    EXPECT_EQ("[DNDAccount0]\nDND=1\n", ReadFile(kUser));

    EXPECT_EQ(nullptr,
              profileOpen("/config/system/autop_code.cfg"));  // reading a missing file: nothing to read
    RIR_RegistryHelper::regProfile* p = profileOpen(kUser);
    ASSERT_NE(nullptr, p);
    profileClose(p);
    profileClose(nullptr);
}

TEST_F(IniTest, SettersReportChangeAndNoChange) {
    WriteFile(kUser, "[Account]\nnDefaultAccount=1\nstrAllState=2,0\n");
    EXPECT_EQ(0, rirSetRegistryInt(kUser, "Account", "nDefaultAccount", 1));
    EXPECT_EQ(1, rirSetRegistryInt(kUser, "Account", "nDefaultAccount", 2));
    EXPECT_EQ(0, rirSetRegistryString(kUser, "Account", "strAllState", "2,0"));
    EXPECT_EQ(1, rirSetRegistryString(kUser, "Account", "new", ""));  // the key appears, empty
    EXPECT_EQ(0, rirSetRegistryString(kUser, "Account", "new", ""));
    regSection* h = registryOpen(kUser, "Account");
    EXPECT_EQ(0, registrySetString(h, "strAllState", "2,0"));
    EXPECT_EQ(1, registrySetString(h, "strAllState", "2,3"));
    EXPECT_EQ(0, registrySetString(nullptr, "x", "y"));
    EXPECT_EQ(0, registrySetInt(nullptr, "x", 1));

    EXPECT_TRUE(rirSetProfileString("/tmp/tmpAllAccountState", "Account", "strAllState", "2,,0"));
    EXPECT_EQ("[Account]\nstrAllState=2,,0\n", ReadFile("/tmp/tmpAllAccountState"));
    EXPECT_FALSE(rirSetProfileString("/tmp/nofolder/x", "Account", "strAllState", "1"));
}

TEST_F(IniTest, WritesAreRecordedAndPasswordsNeverShown) {
    rirSetRegistryInt(kUser, "Account", "nDefaultAccount", 2);
    rirSetRegistryInt(kUser, "Account", "nDefaultAccount", 2);
    rirSetRegistryString("/config/user/user.ini", "Account", "AccountPassword", "Sup3rSecret");
    rirSetRegistryString(kUser, "autoprovision1", "pwd", "0ther$ecret");
    EXPECT_SEEN("ini /config/user/user.ini section=Account key=nDefaultAccount value=\"2\"");
    EXPECT_EQ(2, host::testkit::CountSeen("ini * key=nDefaultAccount *"));
    EXPECT_SEEN("ini /config/user/user.ini section=Account key=AccountPassword value=***");
    EXPECT_SEEN("ini /config/user/user.ini section=autoprovision1 key=pwd value=***");
    std::string t = host::testkit::Transcript();
    EXPECT_EQ(std::string::npos, t.find("Sup3rSecret")) << t;
    EXPECT_EQ(std::string::npos, t.find("0ther$ecret")) << t;
    int changed = 0;
    for (const host::Event& e : host::Events())
        if (e.kind == host::EvKind::Ini && e.Arg("key") == "nDefaultAccount") changed += e.value;
    EXPECT_EQ(1, changed);  // the second write changed nothing
}

TEST_F(IniTest, ValuesCannotInjectLinesAndBadNamesAreRefused) {
    EXPECT_EQ(1,
              rirSetRegistryString(kUser, "CallMemory", "RedialName", "Bob\n[Account]\r\nnDefaultAccount=5"));
    EXPECT_EQ("Bob [Account]  nDefaultAccount=5",
              RIR_SubClass::rirGetRegistryString(kUser, "CallMemory", "RedialName", ""));
    EXPECT_EQ(-1, rirGetRegistryInt(kUser, "Account", "nDefaultAccount", -1));
    for (const char* key : {"", " lead", "a=b", "[x", ";c", "#c", "line\nbreak"})
        EXPECT_EQ(0, rirSetRegistryString(kUser, "S", key, "v")) << key;
    EXPECT_EQ(0, rirSetRegistryString(kUser, "a]b", "k", "v"));
    EXPECT_EQ("[CallMemory]\nRedialName=Bob [Account]  nDefaultAccount=5\n", ReadFile(kUser));
}

TEST_F(IniTest, AFailedSaveKeepsTheOldFileAndReportsNoChange) {
    const std::string before = "; keep me\n[Account]\nnDefaultAccount=1\n";
    struct Case {
        hostfs::Fault fault;
        long okBytes;
        bool viaFlush;  // registrySet* then registryFlush, or one rirSet*
    } cases[] = {{hostfs::Fault::Rename, 0, false}, {hostfs::Fault::Write, 10, false},
                 {hostfs::Fault::Write, 0, false},  {hostfs::Fault::Close, 0, false},
                 {hostfs::Fault::Open, 0, false},   {hostfs::Fault::Rename, 0, true},
                 {hostfs::Fault::Write, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string((int)c.fault) + (c.viaFlush ? " flush" : ""));
        WriteFile(kUser, before);
        host::ResetPlatform();
        EXPECT_EQ(1, rirGetRegistryInt(kUser, "Account", "nDefaultAccount", -1));  // the file is read first
        // The save's temporary file: a set reads user.ini itself first.
        hostfs::FailNext(c.fault, "user.ini.", c.okBytes);
        if (c.viaFlush) {
            regSection* h = registryOpen(kUser, "Account");
            EXPECT_EQ(1, registrySetInt(h, "nDefaultAccount", 4));  // in memory only
            EXPECT_FALSE(registryFlush(h));
        } else {
            EXPECT_EQ(0, rirSetRegistryInt(kUser, "Account", "nDefaultAccount", 4));
        }
        EXPECT_EQ(before, ReadFile(kUser));
        EXPECT_SEEN("log ini 3 \"saving /config/user/user.ini failed; *\"");
        // The document was dropped: readers see what is stored, nothing is left to save.
        EXPECT_EQ(1, rirGetRegistryInt(kUser, "Account", "nDefaultAccount", -1));
        EXPECT_TRUE(registryFlush(registryOpen(kUser, "Account")));
        EXPECT_EQ(before, ReadFile(kUser));
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user", names);
        for (const std::string& n : names)
            EXPECT_EQ(std::string::npos, n.find("user.ini.")) << "left behind: " << n;
    }
}

TEST_F(IniTest, AFileChangedOutsideIsReadAgain) {
    WriteFile(kUser, "[Account]\nnDefaultAccount=1\n");
    regSection* h = registryOpen(kUser, "Account");
    EXPECT_EQ(1, registryGetInt(h, "nDefaultAccount", -1));
    // Same size, written at once: the file time may not move.
    WriteFile(kUser, "[Account]\nnDefaultAccount=2\n");
    EXPECT_EQ(2, registryGetInt(h, "nDefaultAccount", -1));
    EXPECT_EQ(2, rirGetRegistryInt(kUser, "Account", "nDefaultAccount", -1));
    // Rewrites faster than the file clock ticks: size and times stay equal.
    for (int i = 0; i < 50; ++i) {
        WriteFile(kUser, "[Account]\nnDefaultAccount=" + std::to_string(i % 10) + "\n");
        ASSERT_EQ(i % 10, registryGetInt(h, "nDefaultAccount", -1)) << i;
    }
    WriteFile(kUser, "[Account]\nnDefaultAccount=345\n");
    EXPECT_EQ(345, registryGetInt(h, "nDefaultAccount", -1));
    ASSERT_EQ(0, plat_fs::Remove(kUser));
    EXPECT_EQ(-1, registryGetInt(h, "nDefaultAccount", -1));
    // A write after an outside change keeps the outside change.
    WriteFile(kUser, "[Account]\nnDefaultAccount=6\nother=x\n");
    EXPECT_EQ(1, rirSetRegistryString(kUser, "Account", "more", "y"));
    EXPECT_EQ("[Account]\nnDefaultAccount=6\nother=x\nmore=y\n", ReadFile(kUser));
}

// Moved out whole and linked back: the file keeps its inode, size, times and
// text, so only the path itself shows that it now leads out of the root. The
// files are left past the window in which their times are too new to trust,
// so the module keeps its documents without reading the files again.
TEST_F(IniTest, AFileOrFolderMovedOutOfTheRootAndLinkedBackIsRefused) {
    namespace fs = std::filesystem;
    const std::string outside = root_ + "-outside";
    const char* const kOther = "/config/system/other.ini";
    WriteFile(kUser, "[A]\nk=1\n");
    WriteFile(kOther, "[A]\nk=3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    host::NoteStimulus();
    regSection* h = registryOpen(kUser, "A");
    struct Case {
        const char* swapped;
        int other;  // what the file of another folder reads meanwhile
    } cases[] = {{"/config/user", 3}, {"/config", -1}, {"/config/user/user.ini", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapped);
        fs::remove_all(outside);
        fs::create_directories(outside);
        // Both files looked at in one step, the other one first.
        ASSERT_EQ(3, rirGetRegistryInt(kOther, "A", "k", -1));
        ASSERT_EQ(1, registryGetInt(h, "k", -1));
        const std::string at = root_ + c.swapped, away = outside + "/moved";
        fs::rename(at, away);
        fs::create_symlink(away, at);
        host::NoteStimulus();
        EXPECT_EQ(c.other, rirGetRegistryInt(kOther, "A", "k", -1));
        EXPECT_EQ(-1, registryGetInt(h, "k", -1));
        EXPECT_EQ(-1, rirGetRegistryInt(kUser, "A", "k", -1));
        EXPECT_EQ(0, rirSetRegistryInt(kUser, "A", "k", 2));
        EXPECT_SEEN("log hostfs 3 \"refused path \\\"/config/user/user.ini\\\": leaves the root through a link\"");
        fs::remove(at);
        fs::rename(away, at);
        host::NoteStimulus();
        host::ClearEvents();
    }
    EXPECT_EQ(3, rirGetRegistryInt(kOther, "A", "k", -1));
    EXPECT_EQ(1, registryGetInt(h, "k", -1));
    EXPECT_EQ("[A]\nk=1\n", ReadFile(kUser));
    fs::remove_all(outside);
}

TEST_F(IniTest, LineEndsAreKeptLineByLine) {
    struct Case {
        const char* before;
        const char* after;  // with k=2 set and [New] n=1 added
    } cases[] = {
        // Mixed ends; a lone CR inside a line is text; the last line has no end.
        {"[S]\r\nk=1\nv=a\rb\r\n; end", "[S]\r\nk=2\nv=a\rb\r\n; end\r\n\r\n[New]\r\nn=1\r\n"},
        {"[S]\nk=1\r\n", "[S]\nk=2\r\n\n[New]\nn=1\n"},
        {"[S]\nk=1", "[S]\nk=2\n\n[New]\nn=1\n"},
        // A lone CR ends the last line: a CRLF after it keeps it text.
        {"[S]\nk=1\nv=a\r", "[S]\nk=2\nv=a\r\r\n\n[New]\nn=1\n"},
        {"\xEF\xBB\xBF[S]\r\nk=1\r\n", "\xEF\xBB\xBF[S]\r\nk=2\r\n\r\n[New]\r\nn=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WriteFile(kUser, c.before);
        EXPECT_EQ(1, rirSetRegistryInt(kUser, "S", "k", 2));
        EXPECT_EQ(1, rirSetRegistryInt(kUser, "New", "n", 1));
        EXPECT_EQ(c.after, ReadFile(kUser));
    }
    // A key added after a last line without an end; a lone CR reads back.
    WriteFile(kUser, "[S]\r\nv=a\rb");
    EXPECT_EQ(1, rirSetRegistryString(kUser, "S", "j", "x"));
    EXPECT_EQ("[S]\r\nv=a\rb\r\nj=x\r\n", ReadFile(kUser));
    EXPECT_EQ("a\rb", Fresh(kUser, "S", "v"));
    WriteFile(kUser, "[S]\nv=a\r");
    EXPECT_EQ(1, rirSetRegistryString(kUser, "T", "j", "x"));
    EXPECT_EQ("a\r", Fresh(kUser, "S", "v"));
}

TEST_F(IniTest, ReadsGoThroughTheFileWrappers) {
    WriteFile(kUser, "[A]\nk=1\n");
    hostfs::FailNext(hostfs::Fault::Open, "user.ini");
    EXPECT_EQ(-1, rirGetRegistryInt(kUser, "A", "k", -1));
    EXPECT_EQ(1, rirGetRegistryInt(kUser, "A", "k", -1));  // the failure is not kept

    // A file that cannot be read is never written over.
    WriteFile(kUser, "[A]\nk=1\n");
    hostfs::FailNext(hostfs::Fault::Open, "user.ini");
    EXPECT_EQ(0, rirSetRegistryString(kUser, "A", "j", "2"));
    EXPECT_EQ("[A]\nk=1\n", ReadFile(kUser));
}

TEST_F(IniTest, AFlushKeepsWhatAnotherWriterSaved) {
    WriteFile(kUser, "[A]\nmine=0\ntheirs=0\n");
    regSection* h = registryOpen(kUser, "A");
    EXPECT_EQ(1, registrySetInt(h, "mine", 1));
    EXPECT_EQ(1, registrySetString(h, "added", "x"));
    // Another process rewrites the file while our edits wait for the flush.
    WriteFile(kUser, "; theirs\n[A]\nmine=0\ntheirs=5\n[B]\nb=1\n");
    EXPECT_TRUE(registryFlush(h));
    EXPECT_EQ("; theirs\n[A]\nmine=1\ntheirs=5\nadded=x\n[B]\nb=1\n", ReadFile(kUser));

    // The same within one stimulus: the store has not looked at the file yet.
    EXPECT_EQ(5, rirGetRegistryInt(kUser, "A", "theirs", -1));
    std::ofstream(HostPath(kUser), std::ios::binary) << "[A]\nmine=1\ntheirs=6\n";
    EXPECT_EQ(1, rirSetRegistryInt(kUser, "A", "mine", 2));
    EXPECT_EQ("[A]\nmine=2\ntheirs=6\n", ReadFile(kUser));
}

// Another writer replaces a value within one stimulus: setting the value
// this process last read writes it again instead of counting it as stored.
TEST_F(IniTest, ASetComparesWithTheFileAsAnotherWriterLeftIt) {
    auto writeBehind = [&](const char* text) { std::ofstream(HostPath(kUser), std::ios::binary) << text; };
    WriteFile(kUser, "[A]\nk=1\nj=1\n");
    EXPECT_EQ(1, rirGetRegistryInt(kUser, "A", "k", -1));
    writeBehind("[A]\nk=2\nj=1\n");
    EXPECT_EQ(1, rirSetRegistryInt(kUser, "A", "k", 1));
    EXPECT_EQ("[A]\nk=1\nj=1\n", ReadFile(kUser));
    EXPECT_EQ(0, rirSetRegistryInt(kUser, "A", "k", 1));

    // The same while other edits of the document wait for the flush.
    regSection* h = registryOpen(kUser, "A");
    EXPECT_EQ(1, registrySetInt(h, "j", 2));
    writeBehind("[A]\nk=3\nj=1\n");
    EXPECT_EQ(1, registrySetString(h, "k", "1"));
    EXPECT_TRUE(registryFlush(h));
    EXPECT_EQ("[A]\nk=1\nj=2\n", ReadFile(kUser));
}

// The same with another process of the platform, which saves its own value
// (a new file renamed over this one) between two of our events.
TEST_F(IniTest, ASetComparesWithTheFileAsAnotherProcessSavedIt) {
    WriteFile(kUser, "[A]\nk=1\nj=2\n");
    EXPECT_EQ(1, rirGetRegistryInt(kUser, "A", "k", -1));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) _exit(rirSetRegistryInt(kUser, "A", "k", 4) == 1 ? 0 : 1);
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(1, rirSetRegistryInt(kUser, "A", "k", 1));
    EXPECT_EQ("[A]\nk=1\nj=2\n", ReadFile(kUser));
}

TEST_F(IniTest, PasswordTextsReadOrWrittenAreScrubbedEverywhere) {
    WriteFile(kUser, "[A]\nSipPwd=pr0vided-pw\nPasswordPin=1\n");
    char buf[32];
    rirGetRegistryString(kUser, "A", "SipPwd", buf, sizeof buf, "");
    EXPECT_EQ("pr0vided-pw", RIR_SubClass::registryGetString(registryOpen(kUser, "A"), "SipPwd", ""));
    EXPECT_EQ(1, rirSetRegistryString(kUser, "A", "AdminPassword", "wr1tten-pw"));
    regSection* h = registryOpen(kUser, "A");
    EXPECT_EQ(1, registrySetString(h, "UserPassword", "h4ndle-pw"));
    // A number under a password name is no secret: it would scrub every "1".
    EXPECT_EQ(1, rirGetRegistryInt(kUser, "A", "PasswordPin", 0));
    app_log(11, 6, "pw pr0vided-pw wr1tten-pw h4ndle-pw w=1\n");
    EXPECT_SEEN("log 11 6 \"pw *** *** *** w=1\"");
}

TEST_F(IniTest, BufferReadsCutAndAlwaysTerminate) {
    WriteFile(kUser, "[Message]\nVoiceNumber0=123456789\n");
    struct Row {
        int size;
        const char* want;
        bool cut;
    } rows[] = {{10, "123456789", false}, {9, "12345678", true}, {4, "123", true}, {1, "", true}};
    for (const Row& r : rows) {
        host::ClearEvents();
        char buf[16];
        memset(buf, 'X', sizeof buf);
        EXPECT_EQ((int)strlen(r.want),
                  rirGetRegistryString(kUser, "Message", "VoiceNumber0", buf, r.size, ""));
        EXPECT_STREQ(r.want, buf);
        EXPECT_EQ('X', buf[r.size]) << "wrote past the buffer";
        EXPECT_EQ(r.cut, host::testkit::Seen("log ini 4 *cut*")) << r.size;
    }
    char buf[8];
    memset(buf, 'X', sizeof buf);
    regSection* h = registryOpen(kUser, "Message");
    registryGetString(h, "missing", buf, 4, "defaultlong");
    EXPECT_STREQ("def", buf);
    rirGetProfileString(kUser, "Message", "VoiceNumber0", buf, (int)sizeof buf, "");
    EXPECT_STREQ("1234567", buf);
    registryGetString(nullptr, "x", buf, (int)sizeof buf, "d");
    EXPECT_STREQ("d", buf);
    EXPECT_EQ(0, rirGetRegistryString(kUser, "Message", "VoiceNumber0", nullptr, 8, ""));
}

}  // namespace
