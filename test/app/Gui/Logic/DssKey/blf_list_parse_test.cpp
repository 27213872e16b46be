// The BLF-list body parser over whole NOTIFY bodies: the members of the
// resource list, the statuses and remote parties of the dialog parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BLFListParse.h"
#include "dsskey_types.h"

namespace {

// Wraps a list document in the headers of one body part. The parts are plain text with no closing
// boundary, so a test body is made by joining the results of Rlmi and Dialog with +, the resource
// list first.
std::string Rlmi(const std::string& list) {
    return "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n" + list + "\r\n";
}
std::string Dialog(const std::string& info) {
    return "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n" + info + "\r\n";
}
// The full argument is pasted directly behind the version attribute, so it must start with a
// space. An empty string leaves fullState out altogether, which the table expects to be read as a
// partial list.
std::string List(const std::string& full, const std::string& resources) {
    return "<list xmlns=\"urn:ietf:params:xml:ns:rlmi\" uri=\"sip:rl@x\" version=\"1\"" + full + ">" + resources +
           "</list>";
}
// A null name leaves the name element out, which is not the same as an empty one; the table
// expects such a member to be called "BLF List".
std::string Res(const std::string& uri, const char* name) {
    std::string r = "<resource uri=\"" + uri + "\">";
    if (name) r += std::string("<name>") + name + "</name>";
    return r + "</resource>";
}
// Like full in List, extraNs is raw attribute text and needs its leading space. The entity may be
// empty, and then only a local identity inside a dialog can tie the part to a member.
std::string Info(const std::string& entity, const std::string& dialogs, const std::string& extraNs = "") {
    return "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\"" + extraNs + " version=\"1\" state=\"full\" entity=\"" +
           entity + "\">" + dialogs + "</dialog-info>";
}
// Every dialog gets the id 1, so two of them in one part differ only by their attributes, state
// and remote party. The more argument is placed before the state element.
std::string Dlg(const std::string& state, const std::string& attrs = "", const std::string& more = "") {
    return "<dialog id=\"1\"" + attrs + ">" + more + "<state>" + state + "</state></dialog>";
}

// The expected fields of one parsed entry. A status of 3 with empty remote fields is what a member
// keeps when no dialog part speaks of it.
struct Member {
    std::string name, user, ext;
    int status;
    std::string remoteDisplay, remoteUser;
};

// One row of the table: result is what Parse returns, full what IfFullList says afterwards. A
// refused body expects result 0, no members and full still 1.
struct Case {
    const char* what;
    std::string body;
    int result;
    int full;
    std::vector<Member> members;
};

// Binds the bw prefix that the callpark elements use. The leading space is needed because Info
// adds the text straight after the default namespace.
const std::string kPark = std::string(" xmlns:bw=\"") + kBlfListCallParkNamespace + "\"";
// Two identities of the same user, of which only the second carries ";ext=17". The extension must
// be found there while the user stays 3001.
const std::string kLocal = "<local><identity>sip:3001@x</identity><identity>sip:3001@x;ext=17</identity></local>";

// In the call park row, the part for 3002 has a parked identity and no local one, so Bob becomes
// 21 with Pat and 4000 as the remote party. The second part has an empty entity, yet its local
// identity leads to 3001, so Alice becomes 2 with extension 17.
std::vector<Case> Cases() {
    const std::string two = Res("sip:3001@x", "Alice") + Res("sip:3002@x", "Bob");
    // The last row shows how the scan recovers: the unclosed document for 3002 is dropped and Bob
    // stays 3, the complete part behind it still turns Alice to 2, and the final marker adds
    // nothing. Members are expected in the order of the resource list, not of the dialog parts.
    return {
        {"no resource list: nothing, even with dialog parts", Dialog(Info("sip:3001@x", Dlg("confirmed"))), 0, 1, {}},
        {"a truncated list is refused", Rlmi("<list fullState=\"true\"><resource uri=\"sip:1@x\"/>"), 0, 1, {}},
        {"a list that does not load is refused", Rlmi("<list fullState=\"true\"><resource uri='x></list>"), 0, 1, {}},
        {"fullState true", Rlmi(List(" fullState=\"true\"", two)), 1, 1,
         {{"Alice", "3001", "", 3, "", ""}, {"Bob", "3002", "", 3, "", ""}}},
        {"fullState TRUE is partial", Rlmi(List(" fullState=\"TRUE\"", two)), 1, 0,
         {{"Alice", "3001", "", 3, "", ""}, {"Bob", "3002", "", 3, "", ""}}},
        {"fullState absent is partial", Rlmi(List("", Res("sip:3001@x", "Alice"))), 1, 0, {{"Alice", "3001", "", 3, "", ""}}},
        {"no name, the list form of the user, no sip:, a non-resource sibling ignored",
         Rlmi(List(" fullState=\"true\"", Res("sip:~~rl~F~3003@x", nullptr) + "<other uri=\"sip:9@x\"/>" +
                                              Res("tel:3004", "Tel") + Res("sip:3005", "NoHost"))),
         1, 1,
         {{"BLF List", "~~rl~F~3003", "", 3, "", ""}, {"Tel", "", "", 3, "", ""}, {"NoHost", "3005", "", 3, "", ""}}},
        {"an over-long user is bounded", Rlmi(List(" fullState=\"true\"", Res("sip:" + std::string(300, '7') + "@x", "L"))),
         1, 1, {{"L", std::string(kBlfListMaxUser, '7'), "", 3, "", ""}}},
        {"early as initiator 20, trying 2, early 1, unknown 3, a stranger ignored",
         Rlmi(List(" fullState=\"true\"", two + Res("sip:3003@x", "C") + Res("sip:3004@x", "D"))) +
             Dialog(Info("sip:3001@x", Dlg("early", " direction=\"initiator\""))) +
             Dialog(Info("sip:3002@x", Dlg("trying"))) + Dialog(Info("sip:3003@x", Dlg("early", " direction=\"recipient\""))) +
             Dialog(Info("sip:3004@x", Dlg("bogus"))) + Dialog(Info("sip:9999@x", Dlg("confirmed"))),
         1, 1,
         {{"Alice", "3001", "", 20, "", ""}, {"Bob", "3002", "", 2, "", ""}, {"C", "3003", "", 1, "", ""},
          {"D", "3004", "", 3, "", ""}}},
        {"call park: parked without a local identity, talking with one; the extension",
         Rlmi(List(" fullState=\"true\"", two)) +
             Dialog(Info("sip:3002@x",
                         Dlg("confirmed", "", "<bw:callpark><bw:parked><identity display=\"Pat\">sip:4000@x</identity>"
                                               "</bw:parked></bw:callpark>"),
                         kPark)) +
             Dialog(Info("", Dlg("confirmed", "", kLocal), kPark)),
         1, 1, {{"Alice", "3001", "17", 2, "", ""}, {"Bob", "3002", "", 21, "Pat", "4000"}}},
        {"two remote displays make two members",
         Rlmi(List(" fullState=\"true\"", Res("sip:3001@x", "Alice"))) +
             Dialog(Info("sip:3001@x",
                         Dlg("early", "", "<remote><identity display=\"A\">sip:5001@x</identity></remote>") +
                             Dlg("confirmed", "", "<remote><identity display=\"B\">sip:5002@x</identity></remote>"))),
         1, 1, {{"Alice", "3001", "", 1, "A", "5001"}, {"Alice", "3001", "", 2, "B", "5002"}}},
        {"a truncated dialog part is skipped, a marker without a document ends the scan",
         Rlmi(List(" fullState=\"true\"", two)) + "application/dialog-info+xml <?xml <dialog-info entity=\"sip:3002@x\">" +
             Dialog(Info("sip:3001@x", Dlg("confirmed"))) + "application/dialog-info+xml no document",
         1, 1, {{"Alice", "3001", "", 2, "", ""}, {"Bob", "3002", "", 3, "", ""}}},
    };
}

TEST(BlfListParse, BodiesTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Parse is handed a writable buffer, so it works on a copy that can be compared with the
        // original afterwards.
        std::string copy = c.body;
        CBLFListParse p;
        EXPECT_EQ(c.result, p.Parse(copy.data(), copy.size()));
        EXPECT_EQ(c.body, copy) << "the body is not changed";
        EXPECT_EQ(c.full, p.IfFullList());
        // A wrong count has to stop here, since the loop below indexes the parser by the expected
        // members.
        ASSERT_EQ((int)c.members.size(), p.GetCount());
        for (size_t i = 0; i < c.members.size(); ++i) {
            const BLF_DATE* m = p.GetInfo((int)i);
            ASSERT_NE(nullptr, m);
            EXPECT_EQ(c.members[i].name, m->strName) << i;
            EXPECT_EQ(c.members[i].user, m->strUser) << i;
            EXPECT_EQ(c.members[i].ext, m->strExt) << i;
            EXPECT_EQ(c.members[i].status, m->nStatus) << i;
            EXPECT_EQ(c.members[i].remoteDisplay, m->strRemoteDisplay) << i;
            EXPECT_EQ(c.members[i].remoteUser, m->strRemoteUser) << i;
        }
        // Both ends of the range are tried: -1 and the count itself, which is index 0 when the
        // list was refused.
        EXPECT_EQ(nullptr, p.GetInfo(-1));
        EXPECT_EQ(nullptr, p.GetInfo(p.GetCount()));
    }
}

// First the folding of several entries of one user into a single status, then the ranking behind
// it, tested directly through Adjust.
TEST(BlfListParse, FoldingAndLevels) {
    CBLFListParse p;
    std::string body =
        Rlmi(List(" fullState=\"true\"", Res("sip:3001@x", "Alice"))) +
        Dialog(Info("sip:3001@x", Dlg("early", "", "<remote><identity display=\"A\">sip:5001@x</identity></remote>") +
                                      Dlg("confirmed", "", "<remote><identity display=\"B\">sip:5002@x</identity></remote>")));
    ASSERT_EQ(1, p.Parse(body.c_str()));
    // User 3001 has two entries here, ringing towards A and talking to B; asking by user gives the
    // stronger one, talking.
    EXPECT_EQ(CN_BLF_STATUS_TALKING, p.GetStatus("3001"));
    EXPECT_EQ(CN_BLF_STATUS_UNKOWN, p.GetStatus("9999"));
    EXPECT_EQ(p.End(), p.GetElement("9999"));
    // talking < ringing = early out < parked < idle < unknown < others; equal levels keep the first.
    const char order[] = {CN_BLF_STATUS_TALKING, CN_BLF_STATUS_RINGING, CN_BLF_STATUS_PARKED, CN_BLF_STATUS_IDLE,
                          CN_BLF_STATUS_UNKOWN, 7};
    // The elements are chars, so sizeof is their count: 6 values, 5 neighbouring pairs. In the
    // first pass current starts as ringing, talking replaces it, and offering ringing again must
    // not bring it back.
    for (size_t i = 0; i + 1 < sizeof order; ++i) {
        char current = order[i + 1];
        Adjust(order[i], current);
        EXPECT_EQ(order[i], current) << i;
        Adjust(order[i + 1], current);
        EXPECT_EQ(order[i], current) << i;
    }
    // Ringing and calling out share a level, so the value already held stays.
    char current = CN_BLF_STATUS_RINGING;
    Adjust(CN_BLF_STATUS_CALLOUT, current);
    EXPECT_EQ(CN_BLF_STATUS_RINGING, current);
}

}  // namespace
