/*
 * Checks that logical phone paths are turned into host paths below one root folder and that the
 * plat_fs wrappers keep to that limit. Map gives the host path, or an empty string for a path it
 * refuses, and the wrappers then fail without touching the host. The tests change the root, plant
 * links and inject faults, then look at the result through the fixture's own helpers or the
 * standard library. Later tests cover atomic replacement through temporary files and the stamps
 * that tell whether a file has changed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host_test.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

using host::testkit::HostTest;
using namespace std::string_literals;

namespace {

class HostFsTest : public HostTest {};

TEST_F(HostFsTest, PhonePathsMapUnderTheRoot) {
    // Dot segments are resolved before the decision: /phone/./resource/../factory/x stays below
    // /phone and is accepted, while /config/../../root climbs past the root and is refused. A path
    // must also be absolute and start with a folder the phone knows, so /etc and /dev are refused.
    struct Row {
        const char* logical;
        const char* mapped;  // relative to the root; nullptr = refused
    } rows[] = {
        {"/config/user/user.ini", "/config/user/user.ini"},
        {"/tmp//openvpn_status ", "/tmp/openvpn_status "},  // the trailing blank is part of the name
        {"/config/data//bluetoothconfig.xml", "/config/data/bluetoothconfig.xml"},
        {"/phone/./resource/../factory/x", "/phone/factory/x"},
        {"/data/userdata/sound/", "/data/userdata/sound"},
        {"/boot/bin/autoServer.exx", "/boot/bin/autoServer.exx"},
        {"/tmp/../../etc/passwd", nullptr},
        {"/config/../../root", nullptr},
        {"/etc/passwd", nullptr},
        {"/dev/keypad0", nullptr},
        {"config/user.ini", nullptr},
        {"", nullptr},
        {"/", nullptr},
    };
    for (const Row& r : rows) {
        std::string got = hostfs::Map(r.logical);
        if (r.mapped)
            EXPECT_EQ(root_ + r.mapped, got) << r.logical;
        else
            EXPECT_EQ("", got) << r.logical;
    }
    EXPECT_SEEN("log hostfs 3 \"refused path \\\"/tmp/../../etc/passwd\\\": climbs above the root\"");
}

TEST_F(HostFsTest, WithoutARootEveryAccessIsRefused) {
    for (const char* r : {"", "/"}) {
        hostfs::SetRoot(r);
        EXPECT_EQ("", hostfs::Map("/config/user/user.ini")) << "root " << r;
        EXPECT_FALSE(plat_fs::Exists("/config"));
        EXPECT_FALSE(plat_fs::WriteFile("/tmp/x", "a", 1));
    }
    // The loop leaves no usable root, so the fixture's own one is put back.
    hostfs::SetRoot(root_);
}

TEST_F(HostFsTest, ARootResolvingToSlashOrNotAFolderIsRefused) {
    WriteFile("/tmp/plain", "x");
    std::string deep = root_ + "/tmp";
    // At / a further .. stays at /, so surplus steps do no harm: the path resolves to / however
    // deep the root folder lies.
    for (int i = 0; i < 40; ++i) deep += "/..";
    // The last entry needs the s suffix: a plain literal would end at the NUL and leave root_
    // itself, which is a good root.
    const std::string bad[] = {"/", "/.", "/tmp/..", "//", deep, root_ + "/tmp/plain", root_ + "/missing",
                               root_ + "\0/"s};
    for (const std::string& r : bad) {
        // A good root is set before each bad one, so the checks below prove that a refusal clears
        // the root in force and does not just leave it in place.
        hostfs::SetRoot(root_);
        std::string why;
        EXPECT_FALSE(hostfs::SetRoot(r, &why)) << r;
        EXPECT_FALSE(why.empty()) << r;
        // Never the previous root either.
        EXPECT_EQ("", hostfs::Root()) << r;
        EXPECT_EQ("", hostfs::Map("/tmp/x")) << r;
        EXPECT_FALSE(plat_fs::WriteFile("/tmp/x", "a", 1)) << r;
    }
    EXPECT_SEEN("log hostfs 3 \"refused root \\\"/tmp/..\\\": resolves to /\"");

    // Spelled any other way, a good root is kept canonical.
    std::string link = root_ + "-link";
    ASSERT_EQ(0, symlink(root_.c_str(), link.c_str()));
    for (const std::string& r : {root_ + "/", root_ + "/tmp/../.", link}) {
        EXPECT_TRUE(hostfs::SetRoot(r)) << r;
        EXPECT_EQ(root_, hostfs::Root()) << r;
        EXPECT_EQ(root_ + "/tmp/x", hostfs::Map("/tmp/x")) << r;
    }
    unlink(link.c_str());
}

TEST_F(HostFsTest, APathHoldingANulIsRefused) {
    WriteFile("/config/user/user.ini", "[a]\n");
    // Both reached user.ini before: the host call stops at the NUL.
    for (const std::string& p : {"/config/user/user.ini\0.bak"s, "/tmp/x\0/../../config/user/user.ini"s})
        EXPECT_EQ("", hostfs::Map(p)) << p.c_str();
    // The path is quoted inside a text that is itself quoted. The NUL is first written as \0, then
    // its backslash is doubled, and the inner quotes get a backslash of their own.
    EXPECT_SEEN("log hostfs 3 \"refused path \\\"/config/user/user.ini\\\\0.bak\\\": holds a NUL character\"");
}

TEST_F(HostFsTest, LinksLeadingOutOfTheRootAreRefused) {
    namespace fs = std::filesystem;
    // A sibling of the root whose name begins with the root's full name, so a bare comparison of
    // string prefixes would take it for a path inside. It does not lie under the root, hence the
    // separate removal at the end.
    std::string outside = root_ + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/secret") << "outside";
    ASSERT_EQ(0, symlink(outside.c_str(), HostPath("/tmp/out").c_str()));
    // The target does not exist, so following the link reports a missing file, yet opening it for
    // writing would create that file outside the root.
    ASSERT_EQ(0, symlink((outside + "/missing").c_str(), HostPath("/tmp/dangling").c_str()));
    ASSERT_EQ(0, symlink("/", HostPath("/config/slash").c_str()));
    // A link that stays inside the root is fine.
    ASSERT_EQ(0, symlink("../config", HostPath("/tmp/cfg").c_str()));
    WriteFile("/config/inside.txt", "inside");

    std::string data;
    std::vector<std::string> names;
    EXPECT_FALSE(plat_fs::Exists("/tmp/out/secret"));
    EXPECT_FALSE(plat_fs::ReadFile("/tmp/out/secret", data));
    EXPECT_FALSE(plat_fs::ListDir("/tmp/out", names));
    EXPECT_FALSE(plat_fs::Exists("/config/slash/etc/passwd"));
    EXPECT_FALSE(plat_fs::WriteFile("/tmp/out/new", "x", 1));
    EXPECT_FALSE(plat_fs::WriteFileAtomic("/tmp/out/new", "x"));
    EXPECT_FALSE(plat_fs::MakeDirs("/tmp/out/a/b"));
    EXPECT_FALSE(plat_fs::WriteFile("/tmp/dangling", "x", 1));
    EXPECT_FALSE(plat_fs::MakeDirs("/tmp/dangling/a"));
    EXPECT_NE(0, plat_fs::Rename("/config/inside.txt", "/tmp/out/moved"));
    EXPECT_NE(0, plat_fs::Remove("/tmp/out/secret"));
    // Reads the outside folder with the standard library, past the wrappers under test. Finding
    // just "secret" proves three things at once: nothing was created there, nothing was moved in
    // and the remove had no effect.
    EXPECT_EQ((std::vector<std::string>{"secret"}), [&] {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(outside)) v.push_back(e.path().filename().string());
        return v;
    }());
    EXPECT_SEEN("log hostfs 3 \"refused path \\\"/tmp/out/new\\\": leaves the root through a link\"");
    EXPECT_SEEN("log hostfs 3 \"refused path \\\"/tmp/dangling\\\": a link to nowhere\"");

    // The link's target is relative to the folder holding the link, so ../config seen from tmp is
    // config under the root, and both reads and writes through it must work.
    EXPECT_TRUE(plat_fs::ReadFile("/tmp/cfg/inside.txt", data));
    EXPECT_EQ("inside", data);
    EXPECT_TRUE(plat_fs::WriteFile("/tmp/cfg/new.txt", "n", 1));
    EXPECT_EQ("n", ReadFile("/config/new.txt"));
    fs::remove_all(outside);
}

TEST_F(HostFsTest, AtomicWriteKeepsTheOldFileWhenAnyStepFails) {
    ASSERT_TRUE(plat_fs::WriteFileAtomic("/config/user/a.ini", "old contents\n"));
    // One entry per step that can fail, with Write tried at two values of okBytes. Whichever step
    // fails, the old contents must survive whole and no temporary file may remain.
    struct {
        hostfs::Fault kind;
        long okBytes;
    } faults[] = {{hostfs::Fault::Write, 3}, {hostfs::Fault::Write, 0}, {hostfs::Fault::Close, 0},
                  {hostfs::Fault::Rename, 0}, {hostfs::Fault::Open, 0}};
    for (auto& f : faults) {
        hostfs::FailNext(f.kind, "a.ini", f.okBytes);
        EXPECT_FALSE(plat_fs::WriteFileAtomic("/config/user/a.ini", "new contents that are longer\n"));
        EXPECT_EQ("old contents\n", ReadFile("/config/user/a.ini"));
        std::vector<std::string> names;
        ASSERT_TRUE(plat_fs::ListDir("/config/user", names));
        // A temporary file is named after its target plus a dot and more, so the prefix "a.ini."
        // finds leftovers while a.ini itself does not match.
        for (const std::string& n : names) EXPECT_TRUE(n.rfind("a.ini.", 0) != 0) << "left behind: " << n;
    }
    // The faults were used up by the calls above, so a plain write goes through again.
    EXPECT_TRUE(plat_fs::WriteFileAtomic("/config/user/a.ini", "new\n"));
    EXPECT_EQ("new\n", ReadFile("/config/user/a.ini"));
}

TEST_F(HostFsTest, TwoTemporaryFilesOfOnePathNeverShareAName) {
    ASSERT_TRUE(plat_fs::WriteFileAtomic("/config/user/b.xml", "old"));
    // Both are open on the same target at once. With a shared name, the second would write into
    // the file of the first, and one commit would take the other's data.
    plat_fs::TempFile first("/config/user/b.xml"), second("/config/user/b.xml");
    ASSERT_NE(nullptr, first.File());
    ASSERT_NE(nullptr, second.File());
    EXPECT_NE(first.Name(), second.Name());
    EXPECT_EQ(0u, first.Name().rfind("/config/user/b.xml.", 0)) << first.Name();
    ASSERT_TRUE(first.Write("first", 5));
    ASSERT_TRUE(second.Write("second", 6));
    EXPECT_EQ("old", ReadFile("/config/user/b.xml"));  // nothing shows before a commit
    // Committed in the reverse order of creation: the file ends as "first" because the last commit
    // wins, not the last file opened.
    EXPECT_TRUE(second.Commit());
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ("first", ReadFile("/config/user/b.xml"));
    {
        // Goes out of scope without a commit, so its temporary file must vanish and the target
        // must keep its contents.
        plat_fs::TempFile dropped("/config/user/b.xml");
        ASSERT_TRUE(dropped.Write("never", 5));
    }
    EXPECT_EQ("first", ReadFile("/config/user/b.xml"));
    std::vector<std::string> names;
    ASSERT_TRUE(plat_fs::ListDir("/config/user", names));
    for (const std::string& n : names) EXPECT_NE(0u, n.rfind("b.xml.", 0)) << "left behind: " << n;
    // A refused path creates nothing.
    plat_fs::TempFile refused("/etc/b.xml");
    EXPECT_EQ(nullptr, refused.File());
    EXPECT_FALSE(refused.Commit());
}

TEST_F(HostFsTest, WrappersWorkOnLogicalPaths) {
    ASSERT_TRUE(plat_fs::MakeDirs("/config/user/voip"));
    for (const char* n : {"sipAccount1.cfg", "sipAccount0.cfg", "other.txt"})
        ASSERT_TRUE(plat_fs::WriteFile((std::string("/config/user/voip/") + n).c_str(), "x", 1));
    std::vector<std::string> names;
    ASSERT_TRUE(plat_fs::ListDir("/config/user/voip/", names));
    // The files were made in the order 1, 0, other; ListDir returns them sorted by name.
    EXPECT_EQ((std::vector<std::string>{"other.txt", "sipAccount0.cfg", "sipAccount1.cfg"}), names);

    EXPECT_TRUE(RIR_MiscHelper::pathFileExist("/config/user/voip/other.txt"));
    EXPECT_EQ(0, plat_fs::Rename("/config/user/voip/other.txt", "/tmp/moved.txt"));
    // The destination comes first: this copies /tmp/moved.txt to /tmp/copy.txt.
    EXPECT_TRUE(rirCopyFile("/tmp/copy.txt", "/tmp/moved.txt"));
    EXPECT_EQ("x", ReadFile("/tmp/copy.txt"));
    // A length of 0 still creates the file.
    EXPECT_TRUE(rirWriteBinFile("/tmp/empty", "", 0));
    EXPECT_TRUE(plat_fs::Exists("/tmp/empty"));
    EXPECT_EQ(0, plat_fs::Remove("/tmp/empty"));
    EXPECT_FALSE(plat_fs::Exists("/tmp/empty"));
    EXPECT_SEEN_IN_ORDER("file rename /config/user/voip/other.txt to=/tmp/moved.txt", "file remove /tmp/empty");
}

// Puts a file's modification time back, as cp -p or touch -r do.
void SetMtime(const std::string& host, long long ns) {
    // The first entry is the access time, which UTIME_OMIT leaves alone. The second splits the
    // nanoseconds: 1500000000 becomes 1 second and 500000000 nanoseconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {(time_t)(ns / 1000000000), (long)(ns % 1000000000)}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, host.c_str(), times, 0));
}

TEST_F(HostFsTest, AFileStampSettlesAndEveryChangeGivesAnother) {
    const char* path = "/tmp/stamped";
    WriteFile(path, "abcd");
    bool settled = true;
    const plat_fs::Stamp fresh = plat_fs::StampOf(path, &settled);
    EXPECT_TRUE(fresh.exists);
    EXPECT_EQ(4, fresh.size);
    // The file was written a moment ago, so a caller may not yet rely on an equal stamp meaning
    // equal contents.
    EXPECT_FALSE(settled) << "a change within the same timestamp step could keep it";

    // Each change hides from a simple check: the first keeps size and modification time, the
    // second keeps size and contents. "removed" stands last so that the path is missing for the
    // loop at the end of the test.
    struct Change {
        const char* what;
        std::function<void(const plat_fs::Stamp&)> make;
    } changes[] = {
        {"rewritten in place, same size, old time put back",
         [&](const plat_fs::Stamp& old) {
             std::ofstream(HostPath(path), std::ios::binary) << "wxyz";
             SetMtime(HostPath(path), old.mtimeNs);
         }},
        {"replaced by a rename", [&](const plat_fs::Stamp&) { plat_fs::WriteFileAtomic(path, "abcd"); }},
        {"removed", [&](const plat_fs::Stamp&) { plat_fs::Remove(path); }},
    };
    for (const Change& c : changes) {
        WriteFile(path, "abcd");
        // Waits until the timestamp step of the write has passed; without it the stamp would not
        // count as settled.
        usleep(60 * 1000);
        const plat_fs::Stamp old = plat_fs::StampOf(path, &settled);
        EXPECT_TRUE(settled) << c.what;
        // Two stamps of an untouched file must be equal, or the inequality after the change would
        // prove nothing.
        EXPECT_EQ(old, plat_fs::StampOf(path)) << c.what;
        c.make(old);
        EXPECT_NE(old, plat_fs::StampOf(path)) << c.what;
    }
    // No regular file, or a refused path: nothing to stamp.
    for (const char* none : {"/tmp/stamped", "/tmp", "/etc/passwd"})
        EXPECT_FALSE(plat_fs::StampOf(none).exists) << none;
}

}  // namespace
