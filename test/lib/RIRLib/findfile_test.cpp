// rirFindFile over the test root.
#include <string>
#include <vector>

#include "host_test.h"
#include "rir/rir_findfile.h"
#include "rirlib_test_support.h"

using Str = RIR_StringHelper::chReferenceStringT<char>;
using FileList = RIR_ListHelper::chObjList_dynamic<Str, 16>;

namespace {

std::vector<std::string> Paths(const FileList& l) {
    std::vector<std::string> out;
    for (FileList::iterator it = l.begin(); it != l.end(); ++it) out.push_back(static_cast<const char*>(*it));
    return out;
}

class rirlibFindFileTest : public host::testkit::HostTest {};

}  // namespace

TEST_F(rirlibFindFileTest, AppendsMatchingFilesSortedByName) {
    // The files are written out of order, so the expected order cannot come from creation order.
    WriteFile("/config/user/voip/sipAccount3.cfg", "[account]\n");
    WriteFile("/config/user/voip/sipAccount0.cfg", "[account]\n");
    WriteFile("/config/user/voip/sipAccount10.cfg", "[account]\n");
    WriteFile("/config/user/voip/other.cfg", "");
    // The pattern has to cover the whole name; a matching start is not enough.
    WriteFile("/config/user/voip/sipAccount9.cfg.bak", "");
    // Writing a file below it makes a folder whose own name matches the pattern. Folders must not
    // be listed.
    WriteFile("/config/user/voip/sipAccountDir.cfg/inner", "");

    FileList out;
    // An entry that is already there must stay in front, since results are appended.
    out.push_back(Str("earlier"));
    EXPECT_TRUE(rirFindFile("/config/user/voip/", "sipAccount*.cfg", out));
    // Names sort by character, not by number: "10" comes before "3" because '1' is less than '3'.
    EXPECT_EQ(Paths(out), (std::vector<std::string>{"earlier", "/config/user/voip/sipAccount0.cfg",
                                                    "/config/user/voip/sipAccount10.cfg",
                                                    "/config/user/voip/sipAccount3.cfg"}));

    FileList again;
    // Without the slash at the end of the folder, the path still gets exactly one.
    EXPECT_TRUE(rirFindFile("/config/user/voip", "sipAccount1*.cfg", again));
    EXPECT_EQ(Paths(again), (std::vector<std::string>{"/config/user/voip/sipAccount10.cfg"}));
}

TEST_F(rirlibFindFileTest, FalseWhenNothingMatchesOrTheFolderIsMissing) {
    WriteFile("/config/user/voip/other.cfg", "");
    FileList out;
    EXPECT_FALSE(rirFindFile("/config/user/voip/", "sipAccount*.cfg", out));
    EXPECT_FALSE(rirFindFile("/config/user/missing/", "*", out));
    EXPECT_FALSE(rirFindFile(nullptr, "*", out));
    // None of the three failed searches may add an entry.
    EXPECT_EQ(out.size(), 0);
}
