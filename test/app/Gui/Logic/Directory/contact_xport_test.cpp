// Import and export of the whole local directory through the configuration
// change 46, the three file kinds, and files that must change nothing.
#include <string>
#include <vector>

#include "CommonUnits/ImageFileManager.h"
#include "CommonUnits/RingFileManager.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/ContactImport.h"
#include "Directory/ContactXportFile.h"
#include "Directory/directory_api.h"
#include "directory_fixture.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

// The alias forms in the test files resolve to these paths: "Resource:Ring2.wav" must come out as
// kRing and "Config:Up.wav" as kUpRing. Moving one means changing the aliases used in the tables
// below too.
const std::string kRing = "/phone/resource/sysdata/sound/Ring2.wav";
const std::string kUpRing = "/data/userdata/sound/Up.wav";
const std::string kImageA = "/phone/resource/sysdata/contact-image/a.png";
const std::string kImageB = "/phone/resource/sysdata/contact-image/b.png";
const std::string kDefaultImage = "/phone/resource/sysdata/contact-image/default.png";
// One path serves both directions: an export writes this file and the import requests read it, so
// a test imports by writing here and then calling Xport.
const char* const kXported = "/config/data/contact_xported.xml";
const char* const kContactFile = "/config/data/contact_list.xml";
const char* const kGroupFile = "/config/data/contact_group_list.xml";

// Gives each test the same small directory: Ann in Work with every attribute set and marked
// favourite, Bob with just a mobile number, and Spam in the blacklist. The tests send requests
// through Xport, then look at the model, the saved files and the recorded host events.
class ContactXportTest : public dirtest::DirectoryTest {
protected:
    void SetUp() override {
        dirtest::DirectoryTest::SetUp();
        // Lists both places a ring may come from, so rings under Resource: and Config: are
        // accepted. A path outside them, such as /etc/passwd, is expected to import as an empty
        // ring.
        WriteFile("/phone/resource/mediafile/ring_file_list.xml",
                  "<RootRing><Folder filter=\".wav\"><Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                  "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/></Folder>"
                  "<Import filter=\".wav\"><Item path=\"Config:\"/></Import></RootRing>");
        // Pictures come from the resource folder alone. The imports below also select them by
        // number: 1 must give a.png and 2 must give b.png.
        WriteFile("/phone/resource/mediafile/contact_image_file_list.xml",
                  "<RootContactImage><Folder filter=\".png\"><Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                  "</Folder></RootContactImage>");
        // One byte is enough, because the tests compare paths and not contents.
        for (const std::string& f : {kRing, kUpRing, kImageA, kImageB, kDefaultImage}) WriteFile(f, "x");
        CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, kDefaultImage);
        // Ids 0 and 1 are the built-in groups and 2 and 3 are ordinary ones, four in total. The
        // contact file below refers to them by id, whereas an exported file uses names.
        WriteFile(kGroupFile,
                  "<root_group><group id_name=\"0\" display_name=\"All Contacts\" read_only=\"1\"/>"
                  "<group id_name=\"2\" display_name=\"Work\" ring=\"" + kRing + "\"/>"
                  "<group id_name=\"3\" display_name=\"Family\"/>"
                  "<group id_name=\"1\" display_name=\"Blacklist\" read_only=\"1\"/></root_group>");
        WriteFile(kContactFile,
                  "<root_contact>"
                  "<contact display_name=\"Ann\" office_number=\"5271\" mobile_number=\"100\" line=\"2\" ring=\"" +
                      kRing + "\" default_photo=\"" + kImageA + "\" group_id_name=\"2\" is_favorate=\"1\"/>"
                  "<contact display_name=\"Bob\" mobile_number=\"200\" group_id_name=\"0\"/>"
                  "<contact display_name=\"Spam\" other_number=\"666\" group_id_name=\"1\"/>"
                  "</root_contact>");
        // The files have to be in place before the preload, which fills the model from them.
        // ASSERT stops the test here, as no later check means anything without a loaded directory.
        ASSERT_TRUE(Directory_RegisterMessage());
        ASSERT_TRUE(Directory_PreLoadConfigureFile());
    }
    void TearDown() override {
        // The media lists are read once; the next test has another root.
        NS_CU::CRingFileManager::ReleaseInstance();
        NS_CU::CContactImageManager::ReleaseInstance();
        dirtest::DirectoryTest::TearDown();
    }
    static CContactGeneralModel* Model() { return CContactGeneralModel::GetInstance(); }
    // The reply of the request, and the 0x6B8 it caused in *changed.
    static int Xport(long l, int* changed = nullptr) {
        // Events carry increasing sequence numbers, so a mark taken before the send separates this
        // request's notifications from those of earlier steps.
        const uint64_t mark = host::Mark();
        host::SendResult res = host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, 46, l);
        // A gtest ASSERT needs a function returning void, so this helper can use just EXPECT; an
        // unanswered request fails the test but still returns a value.
        EXPECT_TRUE(res.answered);
        if (changed) {
            *changed = 0;
            // The count starts again from zero on each call, which lets a test reuse one variable
            // for several requests.
            for (const host::Event& e : host::Events())
                if (e.seq > mark && e.kind == host::EvKind::Notify && e.id == DIRECTORY_LOCAL_CHANGED) ++*changed;
        }
        return res.value;
    }
    // Matches any part of a log text recorded after the given mark, so an equal line from an
    // earlier table row does not count.
    static bool Logged(const std::string& words, uint64_t since) {
        for (const host::Event& e : host::Events())
            if (e.seq > since && e.kind == host::EvKind::Log && e.text.find(words) != std::string::npos) return true;
        return false;
    }
    // The contact's group by name; "" when there is no such contact.
    static std::string GroupOf(const std::string& name) {
        const CContactGeneralModel::ItemData* c = Model()->MyFindContact(name);
        return c ? Model()->MyGId2Name(c->m_nGroupId) : std::string();
    }
};

TEST_F(ContactXportTest, ExportThenImportGivesTheDirectoryBack) {
    int changed = 0;
    // An export leaves the directory as it was, yet it is still expected to announce one change.
    ASSERT_EQ(0, Xport(1, &changed));
    EXPECT_EQ(1, changed);
    const std::string text = ReadFile(kXported);
    EXPECT_NE(std::string::npos, text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // Ann was loaded with group_id_name="2"; the export writes the group's display name in the
    // same attribute.
    EXPECT_NE(std::string::npos, text.find("group_id_name=\"Work\""));
    // The flag goes out in the export but is not taken back in: after the import below Ann is no
    // favourite and the favourite count is 0.
    EXPECT_NE(std::string::npos, text.find("is_favorate=\"1\""));
    EXPECT_NE(std::string::npos, text.find("ring=\"" + kRing + "\""));  // real paths, not the alias form

    // Changes after the export are undone by the import.
    CContactGeneralModel* m = Model();
    // One removal and one addition show both sides of a replacing import: Ann has to return and
    // Zed has to vanish.
    ASSERT_TRUE(m->RemoveContact("Ann"));
    ContactGeneralItemData zed;
    zed.m_strDisplayName = "Zed";
    zed.m_strGroupName = "All Contacts";
    zed.m_strOfficeNumber = "9";
    // AddContact reports failure with a negative value, so 0 is a valid result.
    ASSERT_GE(m->AddContact(zed), 0);

    ASSERT_EQ(0, Xport(0, &changed));
    // A lower bound, since an import may announce more than one change, unlike the export above
    // with exactly one.
    EXPECT_GE(changed, 1);
    // Looked up again after the import rather than kept from before, because the import replaces
    // the contacts.
    const CContactGeneralModel::ItemData* ann = m->MyFindContact("Ann");
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ("5271", ann->m_strOfficeNumber);
    EXPECT_EQ("100", ann->m_strMobileNumber);
    EXPECT_EQ(kRing, ann->m_strRing);
    EXPECT_EQ(kImageA, ann->m_strPhoto);
    EXPECT_EQ(2, ann->m_nLine);
    EXPECT_FALSE(ann->m_bFavorite);
    EXPECT_EQ(0, m->GetCurrentFavorateCount());
    EXPECT_EQ("Work", GroupOf("Ann"));
    EXPECT_EQ("", m->MyFindContact("Bob")->m_strPhoto);  // no photo: image 0
    EXPECT_EQ("Blacklist", GroupOf("Spam"));
    EXPECT_EQ(nullptr, m->MyFindContact("Zed"));
    EXPECT_EQ(4, m->GetCurrentGroupCount());  // the built-in groups not doubled
    const CContactGeneralModel::GroupData* work = m->MyFindGroupByDisplayName("Work");
    ASSERT_NE(nullptr, work);
    EXPECT_EQ(kRing, work->m_strRing);
    // The lookup by number has to find the restored contact as well, not just the lookup by name.
    EXPECT_EQ("Ann", Directory_GetContactNameByNumber("5271"));
    // Ann must also be in the saved contact list, not only in the model.
    EXPECT_NE(std::string::npos, ReadFile(kContactFile).find("display_name=\"Ann\""));
}

// Imports four layouts one after another with request 0. No reset is needed between rows, because
// each import replaces what the previous one left.
TEST_F(ContactXportTest, TheThreeKindsOfFile) {
    // Names, ring prefixes and ring names of 1000 characters check that long values are neither
    // cut nor mistaken for a valid ring.
    const std::string longName(1000, 'n');
    const std::string longPrefix(1000, 'p');
    // Some results differ from the text in the file. Eli's group "New" is in no group list and is
    // created on the way. In V40 "Anonymous" becomes All Contacts and "Black List" becomes
    // Blacklist. A missing photo stays empty in V50 and V40, but K5S gives the default image, as
    // does Cid's path outside the image list. In K5S the contact in the second group element is
    // not read, so "Second" is expected to be absent.
    const struct {
        const char* kind;
        std::string file;
        // Expected contacts: name, group ("" absent), ring, photo; a name that
        // differs only in case ("eli", "kA") is skipped, so the count shows it.
        std::vector<std::vector<std::string>> contacts;
    } rows[] = {
        {"V50 inside brenta_contact",
         "<brenta_contact><root_group><group display_name=\"Club\" ring=\"" + kRing +
             "\"/><group display_name=\"work\"/></root_group><root_contact>"
             "<contact display_name=\"Cy\" office_number=\"1\" group_id_name=\"Club\" selected_photo=\"2\"/>"
             "<contact display_name=\"Dee\" office_number=\"2\" default_photo=\"" + kImageB + "\"/>"
             "<contact display_name=\"Eli\" group_id_name=\"New\" ring=\"Resource:Ring2.wav\"/>"
             "<contact display_name=\"eli\" office_number=\"3\"/>"
             "</root_contact></brenta_contact>",
         {{"Cy", "Club", "", kImageB}, {"Dee", "All Contacts", "", kImageB}, {"Eli", "New", kRing, ""}}},
        {"V50 at the top",
         "<?xml version=\"1.0\"?><root_contact><contact display_name=\"Cy\" group_id_name=\"Blacklist\"/>"
         "<contact display_name=\"" + longName + "\" office_number=\"" + std::string(500, '5') + "\"/>"
         "</root_contact>",
         {{"Cy", "Blacklist", "", ""}, {longName, "All Contacts", "", ""}}},
        {"V40",
         "<contactData><group sGroupName=\"Anonymous\"><contact sLocalRename=\"Al\" sOfficeNumber=\"1\"/></group>"
         "<group sGroupName=\"Pals\" sGroupRing=\"" + kRing + "\"><contact sLocalRename=\"Bo\" sMobilNumber=\"2\""
         " sRingFile=\"" + kUpRing + "\" sImagePath=\"" + kImageB + "\"/>"
         "<contact sLocalRename=\"Cid\" sImagePath=\"/etc/passwd\" sRingFile=\"/etc/passwd\"/></group>"
         "<group sGroupName=\"Black List\"><contact sLocalRename=\"Xx\" sOtherNumber=\"9\"/></group></contactData>",
         {{"Al", "All Contacts", "", ""}, {"Bo", "Pals", kUpRing, kImageB}, {"Cid", "Pals", "", kDefaultImage},
          {"Xx", "Blacklist", "", ""}}},
        {"K5S",
         "<contactData><groupinfo><group name=\"Kin\" Ring=\"\"/></groupinfo><group>"
         "<contact sDisplayName=\"Ka\" sOfficeNumber=\"1\" sRing=\"Config:Up.wav\" photoSelect=\"1\" group=\"Kin\"/>"
         "<contact sDisplayName=\"kA\" sOfficeNumber=\"2\"/>"
         "<contact sDisplayName=\"Kb\" sRing=\"Resource:Ring2.wav\" group=\"\"/>"
         "<contact sDisplayName=\"Kc\" sRing=\"Config:../../etc/x\"/>"
         "<contact sDisplayName=\"Kd\" sRing=\"" + kRing + "\"/>"
         "<contact sDisplayName=\"Ke\" sRing=\"/etc/passwd\"/>"
         "<contact sDisplayName=\"Kf\" sRing=\"" + longPrefix + ":Up.wav\"/>"
         "<contact sDisplayName=\"Kg\" sRing=\"Config:" + longPrefix + "\"/>"
         "</group><group><contact sDisplayName=\"Second\"/></group></contactData>",
         {{"Ka", "Kin", kUpRing, kImageA}, {"Kb", "All Contacts", kRing, kDefaultImage},
          {"Kc", "All Contacts", "", kDefaultImage}, {"Kd", "All Contacts", kRing, kDefaultImage},
          {"Ke", "All Contacts", "", kDefaultImage}, {"Kf", "All Contacts", "", kDefaultImage},
          {"Kg", "All Contacts", "", kDefaultImage}, {"Second", "", "", ""}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        WriteFile(kXported, r.file);
        ASSERT_EQ(0, Xport(0));
        // Bob is in none of the files, so finding him would mean the import had added to the old
        // directory instead of replacing it.
        EXPECT_EQ(nullptr, Model()->MyFindContact("Bob"));
        int present = 0;
        for (const std::vector<std::string>& c : r.contacts) {
            // Cut to 20 characters to keep the 1000-character name out of failure messages.
            SCOPED_TRACE(c[0].substr(0, 20));
            // An absent contact gives "", which is how the row for "Second" passes. A contact that
            // should be there but is missing fails here, before the skip below.
            EXPECT_EQ(c[1], GroupOf(c[0]));
            const CContactGeneralModel::ItemData* item = Model()->MyFindContact(c[0]);
            if (!item) continue;
            ++present;
            EXPECT_EQ(c[2], item->m_strRing);
            EXPECT_EQ(c[3], item->m_strPhoto);
            EXPECT_FALSE(item->m_bFavorite);
        }
        // Catches contacts the table does not list. The two counts are separate: in the V40 row
        // Al, Bo and Cid are contacts and Xx is a blacklist entry, 3 + 1 = 4. Had "eli" been
        // imported beside "Eli", the sum would be one higher than present.
        EXPECT_EQ(present, Model()->GetCurrentContactCount() + Model()->GetCurrentBlackCount());
        // Finds a contact in the second row only; the other files have no such name.
        if (const CContactGeneralModel::ItemData* l = Model()->MyFindContact(longName)) {
            EXPECT_EQ(std::string(500, '5'), l->m_strOfficeNumber);  // kept whole
        }
    }
}

// Entries beyond a limit are dropped without failing the request: the reply is still 0 in both
// halves.
TEST_F(ContactXportTest, LimitsDuringAnImport) {
    // The blacklist fills up to its 30 entries; the rest is skipped.
    std::string v40 = "<contactData><group sGroupName=\"Black List\">";
    for (int i = 0; i < 35; ++i) v40 += "<contact sLocalRename=\"B" + std::to_string(i) + "\"/>";
    WriteFile(kXported, v40 + "</group></contactData>");
    ASSERT_EQ(0, Xport(0));
    EXPECT_EQ(30, Model()->GetCurrentBlackCount());

    // Append to 995 contacts: 5 of the file's 10 fit.
    std::vector<NS_DIRECTORY::LocalItemData> many(995);
    // Filling through the contact file avoids 995 separate additions. Group 0 is All Contacts, so
    // these count as contacts and not as blacklist entries.
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].m_strDisplayName = "Old " + std::to_string(i);
        many[i].m_nGroupId = 0;
    }
    WriteFile(kContactFile, NS_DIRECTORY::RenderContactFile(many));
    // Brings the rewritten file into the model; without it the append would start from the
    // previous import.
    ASSERT_TRUE(Model()->ReloadContactXml());
    std::string v50 = "<root_contact>";
    for (int i = 0; i < 10; ++i) v50 += "<contact display_name=\"New " + std::to_string(i) + "\"/>";
    WriteFile(kXported, v50 + "</root_contact>");
    // Request 2 keeps what is there: 995 old contacts plus New 0 to New 4 make 1000, and New 5 to
    // New 9 are skipped in file order.
    ASSERT_EQ(0, Xport(2));
    EXPECT_EQ(1000, Model()->GetCurrentContactCount());
    EXPECT_NE(nullptr, Model()->MyFindContact("Old 994"));
    // New 4 is the last that fits and New 5 the first that does not, so an error of one in the
    // limit shows up here.
    EXPECT_NE(nullptr, Model()->MyFindContact("New 4"));
    EXPECT_EQ(nullptr, Model()->MyFindContact("New 5"));
}

// Sends every request value in the table against the same starting directory and the same file
// holding only Fay. Bob tells whether the old contacts survived, Fay whether the file was read.
TEST_F(ContactXportTest, EachRequest) {
    const std::string file = "<root_contact><contact display_name=\"Fay\" office_number=\"7\"/></root_contact>";
    const struct {
        long l;
        int reply;
        const char* log;
        // Both true means appended, Bob gone means replaced, and Fay missing means the file was
        // not imported, as with the export and with the unknown request 7.
        bool bobKept, fayThere;
    } rows[] = {
        {0, 0, "imported result (0)", false, true},
        {1, 0, "exported result (0)", true, false},
        {2, 0, "append csv result (0)", true, true},
        {3, 0, "insert csv result (0)", false, true},
        {4, 0, "imported result (0)", false, true},
        {7, 1, "unknown xport request (7)", true, false},
    };
    // Copied before the first request, because the imports rewrite these files and each row has to
    // start from the originals.
    const std::string contacts = ReadFile(kContactFile), groups = ReadFile(kGroupFile);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.l);
        WriteFile(kContactFile, contacts);
        WriteFile(kGroupFile, groups);
        // Groups are loaded before contacts, since the contacts refer to them by id.
        ASSERT_TRUE(Model()->ReloadGroupXml());
        ASSERT_TRUE(Model()->ReloadContactXml());
        WriteFile(kXported, file);
        // Taken after the reloads, so that whatever they log is not credited to the request.
        const uint64_t mark = host::Mark();
        int changed = 0;
        EXPECT_EQ(r.reply, Xport(r.l, &changed));
        EXPECT_TRUE(Logged(r.log, mark));
        // Compares two truth values, so it fails both when a successful request announces nothing
        // and when a refused one announces something.
        EXPECT_EQ(r.reply == 0, changed > 0);
        EXPECT_EQ(r.bobKept, Model()->MyFindContact("Bob") != nullptr);
        EXPECT_EQ(r.fayThere, Model()->MyFindContact("Fay") != nullptr);
        if (r.l == 1) {
            // The file held only Fay before the request, so finding Bob proves that the export
            // overwrote it.
            EXPECT_NE(std::string::npos, ReadFile(kXported).find("display_name=\"Bob\""));
        }
    }
}

// A request that arrives while a reload is pending is refused with reply 12, not queued.
TEST_F(ContactXportTest, BusyDuringAReload) {
    WriteFile(kXported, "<root_contact><contact display_name=\"Fay\"/></root_contact>");
    // Starts the reload but does not run it to the end; the assertion below makes sure it is still
    // pending when the import is sent. Running the host loop before Xport would defeat the test.
    host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, 8, 0);
    ASSERT_TRUE(Model()->IsReloadGroupAndItemByHttp());
    int changed = 0;
    EXPECT_EQ(12, Xport(0, &changed));
    EXPECT_EQ(0, changed);
    // Lets the reload finish, then checks that the refused import was not carried out late.
    host::RunUntilIdle();
    EXPECT_EQ(nullptr, Model()->MyFindContact("Fay"));
}

TEST_F(ContactXportTest, ABadFileChangesNothing) {
    // Kept as whole texts, so the comparison in the loop notices any rewriting of the two files,
    // not just a lost contact.
    const std::string contacts = ReadFile(kContactFile);
    const std::string groups = ReadFile(kGroupFile);
    // Nested entities, each level repeating the one below ten times: &lol3; would expand to 10 *
    // 10 * 10 = 1000 copies of "lol". The import must fail with reply 1 like the other unreadable
    // files.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE root_contact [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<lolz>&lol3;</lolz>";
    std::string over = "<root_contact>";
    // Four contacts against the maximum of three set below. Request 4 checks the capacity first
    // and answers 3 without loading anything.
    for (int i = 0; i < 4; ++i) over += "<contact display_name=\"C" + std::to_string(i) + "\"/>";
    over += "</root_contact>";
    const struct {
        const char* what;
        std::string file;  // "" no file
        long l;
        int reply;
    } rows[] = {
        {"truncated V50", "<root_group><group display_name=\"A\"/></root_group><root_contact><contact display_", 0, 1},
        {"V40 without contactData", "<contactdata><group sGroupName=\"Pals\"/></contactdata>", 0, 1},
        {"no list of the kind", "<?xml version=\"1.0\"?><brenta_contact/>", 0, 1},
        {"billion laughs", laughs, 0, 1},
        {"no file", "", 0, 1},
        {"over the capacity", over, 4, 3},
    };
    // Set after the fixture has loaded, and it stays in force for the request 0 that follows the
    // loop.
    Model()->SetMaxContactCount(3);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The previous row left its file behind, so the "no file" case has to delete it.
        if (r.file.empty())
            plat_fs::Remove(kXported);
        else
            WriteFile(kXported, r.file);
        const uint64_t mark = host::Mark();
        int changed = 0;
        EXPECT_EQ(r.reply, Xport(r.l, &changed));
        EXPECT_EQ(0, changed);
        // The files and the model staying the same is not enough: the refusal must also be logged,
        // whichever reply the row expects.
        EXPECT_TRUE(Logged("nothing imported", mark));
        EXPECT_EQ(contacts, ReadFile(kContactFile));
        EXPECT_EQ(groups, ReadFile(kGroupFile));
        EXPECT_NE(nullptr, Model()->MyFindContact("Bob"));
    }
    // The same file without the capacity check loads what fits.
    EXPECT_EQ(0, Xport(0));
    EXPECT_EQ(3, Model()->GetCurrentContactCount());

    // An export that cannot be saved is a failure, with nothing announced.
    hostfs::FailNext(hostfs::Fault::Write, "contact_xported");
    int changed = 0;
    EXPECT_EQ(1, Xport(1, &changed));
    EXPECT_EQ(0, changed);
}

// These two functions look at a file before it is imported: one tells its kind, the other whether
// it fits. As expected here, the kinds are 2 for V50, 1 for V40, 0 for K5S and -1 for anything
// unrecognised.
TEST_F(ContactXportTest, TheGuiChecksOfAFile) {
    const struct {
        const char* file;
        int type;
        // 0 means it fits, 1 unreadable, 2 too many groups, 3 too many contacts, 4 too many
        // blacklist entries. Names differing only in case count once, so a, A and b fit a limit of
        // 2. G1 to G3 plus the two built-in groups make 5, over the limit of 4; that file also has
        // three contacts, so the group limit is reported first.
        int fits;  // limits 4 groups, 2 contacts, 1 blacklist entry
    } rows[] = {
        {"<root_group/>", 2, 0},
        {"<brenta_contact><root_contact/></brenta_contact>", 2, 0},
        {"<root_contact><contact display_name=\"a\"/><contact display_name=\"A\"/><contact display_name=\"b\"/>"
         "</root_contact>", 2, 0},
        {"<root_contact><contact display_name=\"a\" group_id_name=\"G1\"/><contact display_name=\"b\" "
         "group_id_name=\"G2\"/><contact display_name=\"c\" group_id_name=\"G3\"/></root_contact>", 2, 2},
        {"<contactData><groupinfo/><group><contact sDisplayName=\"a\" group=\"Blacklist\"/>"
         "<contact sDisplayName=\"b\" group=\"Blacklist\"/></group></contactData>", 0, 4},
        {"<contactData><group sGroupName=\"Anonymous\"><contact sLocalRename=\"a\"/><contact sLocalRename=\"b\"/>"
         "<contact sLocalRename=\"c\"/></group></contactData>", 1, 3},
        {"<contactData/>", -1, 1},
        {"<root_group>", -1, 1},
        {"plain text", -1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        WriteFile("/tmp/c.xml", r.file);
        EXPECT_EQ(r.type, CommonAPI_ParseContactFileType("/tmp/c.xml"));
        EXPECT_EQ(r.fits, CommonAPI_CanContactFileImported("/tmp/c.xml", 4, 2, 1));
    }
    // A missing file gives the same answers as one that cannot be parsed.
    EXPECT_EQ(-1, CommonAPI_ParseContactFileType("/tmp/none.xml"));
    EXPECT_EQ(1, CommonAPI_CanContactFileImported("/tmp/none.xml", 4, 2, 1));
}

// Calls the readers directly on text in memory, so it needs neither the fixture nor a loaded
// directory.
TEST(ContactXportFile, ReadersExpandNoEntityAndSplitRings) {
    NS_DIRECTORY::XportFile out;
    // One entity is defined inline and the other points to a file, so both forms are covered.
    const std::string doc =
        "<!DOCTYPE contactData [<!ENTITY x \"boom\"><!ENTITY y SYSTEM \"file:///etc/passwd\">]>"
        "<contactData><group sGroupName=\"Anonymous\"><contact sLocalRename=\"&x;&y;\"/></group></contactData>";
    ASSERT_TRUE(NS_DIRECTORY::ReadXportV40(doc.data(), doc.size(), out));
    // ASSERT guards the index 0 used in the next check.
    ASSERT_EQ(1u, out.m_contacts.size());
    // The references stay in the name as written: neither "boom" nor the contents of a file takes
    // their place.
    EXPECT_EQ("&x;&y;", out.m_contacts[0].m_item.m_strDisplayName);

    // The split is at the first colon, so "a:b:c" gives "a" and "b:c". In "Resource: a b" the
    // blank after the colon is skipped and the name ends at the next one, leaving "a". An empty
    // part on either side, or no colon at all, is refused.
    const struct {
        const char* text;
        bool split;
        const char* prefix;
        const char* name;
    } rings[] = {
        {"Config:Up.wav", true, "Config", "Up.wav"}, {"Resource: a b", true, "Resource", "a"},
        {":Up.wav", false, "", ""},                  {"Config:", false, "", ""},
        {"Up.wav", false, "", ""},                   {"a:b:c", true, "a", "b:c"},
    };
    for (const auto& r : rings) {
        SCOPED_TRACE(r.text);
        std::string prefix, name;
        EXPECT_EQ(r.split, NS_DIRECTORY::SplitK5SRing(r.text, &prefix, &name));
        // After a refusal the two output strings are not checked, so callers should not rely on
        // what they hold.
        if (!r.split) continue;
        EXPECT_EQ(r.prefix, prefix);
        EXPECT_EQ(r.name, name);
    }
}

}  // namespace
