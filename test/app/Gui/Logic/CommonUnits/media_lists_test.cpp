// The media file lists: their list files, order, add positions, deletes,
// re-scans and the current wallpaper.
#include <functional>
#include <list>
#include <string>

#include "ActionUR/action_url_api.h"
#include "CommonUnits/common_units_api.h"
#include "DssKey/DssKeyManager.h"
#include "config/hostcfg.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;

namespace {

// Tests the lists of rings, wallpapers, photos and contact images through the CommonUnits_
// functions and the host's file system. A test writes the list files, which name the folders, and
// the media files before the first access, because a loaded list does not notice later files until
// it is scanned again. After CommonUnits_Init(), configuration change 53 re-scans the rings, 86
// with lParam 1 the wallpapers and 88 the contact images. Index positions, delete codes,
// notifications and the stored wallpaper setting then show the state of a list.
const std::string kSound = "/phone/resource/sysdata/sound/";
const std::string kBookedSound = "/phone/resource/vardata/sound/";
const std::string kUserSound = "/data/userdata/sound/";
const std::string kUserWallpaper = "/data/userdata/wallpaper/";
const std::string kUserPhoto = "/data/userdata/ePhoto/";
const std::string kUserImage = "/data/userdata/contact-image/";
const std::string kDefaultWallpaper = "/phone/resource/sys-res/image/Default.jpg";

// A folder item; "" leaves the attribute out.
std::string Item(const std::string& path, const std::string& read, const std::string& write,
                 const char* element = "Item") {
    std::string item = std::string("<") + element + " path=\"" + path + "\"";
    if (!read.empty()) item += " can_read=\"" + read + "\"";
    if (!write.empty()) item += " can_write=\"" + write + "\"";
    return item + " short_name=\"x\"/>";
}

class MediaListTest : public host::testkit::HostTest {
protected:
    // Builds a list file with a single Folder element. Its filter names .wav and .WAV separately,
    // so C.WAV is listed while notes.txt stays out.
    void ListFile(const std::string& file, const std::string& root, const std::string& items,
                  const std::string& after = "") {
        WriteFile("/phone/resource/mediafile/" + file,
                  "<" + root + "><Folder filter=\".wav,.WAV,.jpg,.png\">" + items + "</Folder>" + after + "</" +
                      root + ">");
    }
    void Touch(std::initializer_list<std::string> paths) {
        for (const std::string& p : paths) WriteFile(p, "x");
    }
    // Returns when the host is idle, so a re-scan caused by the change is finished by then.
    static void Change(int type, int lParam = 0) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, type, lParam);
        host::RunUntilIdle();
    }
    // Asking for the list is enough to load it; the first test does so without CommonUnits_Init().
    static std::list<std::string> Rings() {
        RingFileListData list;
        EXPECT_EQ(1, CommonUnits_GetRingFileList(&list));
        return list.m_listRing;
    }
    static std::list<std::string> Wallpapers() {
        WallPaperListData list;
        EXPECT_EQ(1, CommonUnits_GetWallpaperList(&list));
        return list.m_listWallpaper;
    }
    // `from` counts the default entry as index 0. A page that runs past the end is shortened: from
    // 4 with a count of 3, six entries give two.
    static std::list<std::string> Page(int from, int count, int* result = nullptr) {
        ContactImageListData page;
        page.m_nIndexFrom = from;
        page.m_nCount = count;
        int r = CommonUnits_GetContactImageList(&page);
        if (result) *result = r;
        return page.m_listImage;
    }
    // Counts only notices that carry this very path, so a notice about another picture does not
    // satisfy a test.
    static size_t Wallpaper527(const std::string& path, uint64_t since) {
        return Find(EventMatch::Notified(SETTING_WALLPAPER_CHANGED).W(0).L(0).ExtraText(path), since).size();
    }
};

TEST_F(MediaListTest, FolderByFolderInByteOrderAndAddPositions) {
    // The system folder is found although "Resource:" stands in the middle of the path, so the
    // word does not have to open it.
    ListFile("ring_file_list.xml", "RootRing",
             Item("my Resource: folder", "1", "0") + Item("Booked:", "1", "0") + Item("Config:", "1", "1"));
    Touch({kSound + "b.wav", kSound + "A.wav", kBookedSound + "c.wav", kBookedSound + "C.WAV", kUserSound + "a.wav",
           kUserSound + "B.wav", kUserSound + "notes.txt"});
    // The folders keep the order of the list file, and names are sorted by byte value only within
    // their folder. Capitals come first, since 'A' is 0x41 and 'b' is 0x62, so C.WAV precedes
    // c.wav. Ring1.wav is not touched here; the host's file system already has it.
    EXPECT_EQ((std::list<std::string>{kSound + "A.wav", kSound + "Ring1.wav", kSound + "b.wav",
                                      kBookedSound + "C.WAV", kBookedSound + "c.wav", kUserSound + "B.wav",
                                      kUserSound + "a.wav"}),
              Rings());
    EXPECT_EQ(7, CommonUnits_AddRing("/tmp/z.wav"));  // in no folder: last
    // The answer is the insert position. "0.wav" sorts ahead of B.wav, the first user ring at
    // index 5, and takes its place; everything behind moves up by one, so /tmp/z.wav goes from 7
    // to 8.
    EXPECT_EQ(5, CommonUnits_AddRing(kUserSound + "0.wav"));
    // A path already listed, an empty one, and one with ".." or a doubled slash are all refused
    // with -1, and the list stays as it is.
    EXPECT_EQ(-1, CommonUnits_AddRing(kUserSound + "a.wav"));
    EXPECT_EQ(-1, CommonUnits_AddRing(""));
    EXPECT_EQ(-1, CommonUnits_AddRing(kUserSound + "../x.wav"));
    EXPECT_EQ(-1, CommonUnits_AddRing(kUserSound + "/x.wav"));
    EXPECT_EQ("/tmp/z.wav", CommonUnits_GetRingFileByIndex(8));
    // Nine entries give the indexes 0 to 8. An index on either side of that range yields an empty
    // string.
    EXPECT_EQ("", CommonUnits_GetRingFileByIndex(9));
    EXPECT_EQ("", CommonUnits_GetRingFileByIndex(-1));
    EXPECT_EQ(9u, Rings().size());

    // The seeded photo list over empty folders; contact images answer 0 for a
    // listed path, behind the default entry.
    EXPECT_EQ(0, CommonUnits_AddPhoto(kUserPhoto + "p.jpg"));
    EXPECT_EQ(-1, CommonUnits_AddPhoto(kUserPhoto + "p.jpg"));
    EXPECT_EQ(kUserPhoto + "p.jpg", CommonUnits_GetPhotoPathByIndex(0));
    EXPECT_EQ(1, CommonUnits_AddContactImage(kUserImage + "c.png"));
    EXPECT_EQ(0, CommonUnits_AddContactImage(kUserImage + "c.png"));
    EXPECT_EQ(-1, CommonUnits_AddContactImage(""));
    EXPECT_EQ((std::list<std::string>{"", kUserImage + "c.png"}), Page(0, 5));

    // The folder family of any path, no list asked.
    const std::pair<const char*, int> families[] = {{"", 0},
                                                    {"/phone/resource/sysdata/wallpaper/a.jpg", 1},
                                                    {"/phone/resource/vardata/sound/a.wav", 2},
                                                    {"/data/userdata/ePhoto/a.jpg", 3},
                                                    {"/phone/resource/default/a.png", 0}};
    // The families are 1 for sysdata, 2 for vardata and 3 for userdata; a path in none of these
    // folders gives 0.
    for (const auto& f : families) EXPECT_EQ(f.second, CommonUnits_GetImageType(f.first)) << f.first;
}

TEST_F(MediaListTest, DeletesAcrossTheFourLists) {
    // The four lists each get one folder that forbids deletes and one that allows them, so both
    // answers can be tested on the same list.
    const std::string ro = Item("Resource:", "1", "0"), rw = Item("Config:", "1", "1");
    ListFile("ring_file_list.xml", "RootRing", ro + rw);
    // The default picture's own folder is made writable, which leaves its being the default as the
    // only reason to refuse the delete.
    ListFile("wallpaper_file_list.xml", "RootWallpaper", ro + rw + Item("phone/resource/sys-res/image/", "1", "1"));
    ListFile("photo_file_list.xml", "RootPhoto", ro + rw);
    ListFile("contact_image_file_list.xml", "RootContactImage", ro + rw);
    // The escape paths below lead to this file. Its content is read back after the loop to show
    // that it was neither deleted nor changed.
    WriteFile("/config/system/system.ini", "[Kept]\nline=1\n");
    Touch({kSound + "ro.wav", kUserSound + "a.wav", kUserSound + "def.wav", kUserSound + "f.wav",
           "/phone/resource/sysdata/wallpaper/ro.jpg", kUserWallpaper + "a.jpg", kUserWallpaper + "f.jpg",
           "/phone/resource/sysdata/ePhoto/ro.jpg", kUserPhoto + "a.jpg", kUserPhoto + "f.jpg",
           "/phone/resource/sysdata/contact-image/ro.png", kUserImage + "a.png", kUserImage + "f.png",
           kUserImage + "default.png"});
    // Has to come before CommonUnits_Init(), which reads the icon once at the start.
    CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, kUserImage + "default.png");
    CommonUnits_Init();
    // The rings are Ring1.wav, ro.wav, a.wav, def.wav and f.wav in this order, so index 3 selects
    // def.wav.
    CommonUnits_SetDefaultRingPath(3);
    ASSERT_EQ(kUserSound + "def.wav", CommonUnits_GetDefaultRingPath());
    for (const char* outside : {"/tmp/out.wav", "/tmp/out.jpg", "/tmp/out.png"}) WriteFile(outside, "x");
    ASSERT_EQ(5, CommonUnits_AddRing("/tmp/out.wav"));
    // A default in a scanned folder is listed twice: first, and in its folder.
    ASSERT_EQ(5, CommonUnits_AddWallpaper("/tmp/out.jpg"));
    // Photos have no default entry, so ro.jpg, a.jpg and f.jpg fill 0 to 2 and the new path gets
    // 3.
    ASSERT_EQ(3, CommonUnits_AddPhoto("/tmp/out.jpg"));
    ASSERT_EQ(5, CommonUnits_AddContactImage("/tmp/out.png"));
    Touch({kUserSound + "late.wav"});  // on disk, not listed

    const std::string escape = "../../../config/system/system.ini";
    struct Row {
        // The four remove functions share this signature, so one table can drive them all.
        int (*remove)(const std::string&);
        std::string path;
        // 0 means removed, 1 refused, 2 that the file could not be removed from disk, and 3 that
        // the path lies in no folder of the list. An empty path gives 1 for rings and contact
        // images but 3 for wallpapers and photos.
        int code;
        // For paths with "..", "./" or a doubled slash this names the file they resolve to, so a
        // delete that got through by such a spelling would be noticed.
        std::string file;  // on disk afterwards unless removed
        // failRemove makes the next removal of the row's path fail on disk, which is how code 2 is
        // reached.
        bool removed, failRemove;
    };
    const Row rows[] = {
        {CommonUnits_RemoveRing, "", 1, "", false, false},
        {CommonUnits_RemoveRing, kUserSound + "def.wav", 1, kUserSound + "def.wav", false, false},
        {CommonUnits_RemoveRing, kSound + "ro.wav", 1, kSound + "ro.wav", false, false},
        {CommonUnits_RemoveRing, "/tmp/out.wav", 3, "/tmp/out.wav", false, false},
        {CommonUnits_RemoveRing, kUserSound + "late.wav", 1, kUserSound + "late.wav", false, false},
        {CommonUnits_RemoveRing, kUserSound + "f.wav", 2, kUserSound + "f.wav", false, true},
        {CommonUnits_RemoveRing, kUserSound + escape, 1, "/config/system/system.ini", false, false},
        {CommonUnits_RemoveRing, "/data/userdata/sound//a.wav", 1, kUserSound + "a.wav", false, false},
        {CommonUnits_RemoveRing, "/data/userdata/sound/./a.wav", 1, kUserSound + "a.wav", false, false},
        {CommonUnits_RemoveRing, kUserSound + "a.wav", 0, kUserSound + "a.wav", true, false},
        {CommonUnits_RemoveWallpaper, "", 3, "", false, false},
        {CommonUnits_RemoveWallpaper, kDefaultWallpaper, 1, kDefaultWallpaper, false, false},
        {CommonUnits_RemoveWallpaper, "/phone/resource/sysdata/wallpaper/ro.jpg", 1,
         "/phone/resource/sysdata/wallpaper/ro.jpg", false, false},
        {CommonUnits_RemoveWallpaper, "/tmp/out.jpg", 3, "/tmp/out.jpg", false, false},
        {CommonUnits_RemoveWallpaper, kUserWallpaper + "f.jpg", 2, kUserWallpaper + "f.jpg", false, true},
        {CommonUnits_RemoveWallpaper, kUserWallpaper + escape, 1, "/config/system/system.ini", false, false},
        {CommonUnits_RemoveWallpaper, kUserWallpaper + "a.jpg", 0, kUserWallpaper + "a.jpg", true, false},
        {CommonUnits_RemovePhoto, "", 3, "", false, false},
        {CommonUnits_RemovePhoto, "/phone/resource/sysdata/ePhoto/ro.jpg", 1, "/phone/resource/sysdata/ePhoto/ro.jpg",
         false, false},
        {CommonUnits_RemovePhoto, "/tmp/out.jpg", 3, "/tmp/out.jpg", false, false},
        {CommonUnits_RemovePhoto, kUserPhoto + "f.jpg", 2, kUserPhoto + "f.jpg", false, true},
        {CommonUnits_RemovePhoto, "/data/userdata//ePhoto/a.jpg", 1, kUserPhoto + "a.jpg", false, false},
        {CommonUnits_RemovePhoto, kUserPhoto + "a.jpg", 0, kUserPhoto + "a.jpg", true, false},
        {CommonUnits_RemoveContactImage, "", 1, "", false, false},
        {CommonUnits_RemoveContactImage, kUserImage + "default.png", 1, kUserImage + "default.png", false, false},
        {CommonUnits_RemoveContactImage, "/phone/resource/sysdata/contact-image/ro.png", 1,
         "/phone/resource/sysdata/contact-image/ro.png", false, false},
        {CommonUnits_RemoveContactImage, "/tmp/out.png", 3, "/tmp/out.png", false, false},
        {CommonUnits_RemoveContactImage, kUserImage + "f.png", 2, kUserImage + "f.png", false, true},
        {CommonUnits_RemoveContactImage, kUserImage + escape, 1, "/config/system/system.ini", false, false},
        {CommonUnits_RemoveContactImage, kUserImage + "a.png", 0, kUserImage + "a.png", true, false},
    };
    // The order of the rows matters: a.wav is first tried under two other spellings and must
    // survive them, and only then is it deleted by its plain path.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        if (r.failRemove) hostfs::FailNext(hostfs::Fault::Remove, r.path);
        EXPECT_EQ(r.code, r.remove(r.path));
        if (!r.file.empty()) {
            EXPECT_EQ(!r.removed, plat_fs::Exists(r.file.c_str()));
        }
    }
    EXPECT_EQ("[Kept]\nline=1\n", ReadFile("/config/system/system.ini"));
    // A failed remove keeps the entry; a done one drops it.
    EXPECT_TRUE(CommonUnits_IsRingExist(kUserSound + "f.wav"));
    EXPECT_FALSE(CommonUnits_IsRingExist(kUserSound + "a.wav"));
    // The injected failure was good for one removal only, so the entry that was kept can now be
    // deleted.
    EXPECT_EQ(0, CommonUnits_RemoveRing(kUserSound + "f.wav"));

    // May it be deleted: not the default, not a read-only folder; a path in
    // no folder says yes though its delete answers 3.
    EXPECT_FALSE(CommonUnits_IsRingCanRemove(kUserSound + "def.wav"));
    EXPECT_FALSE(CommonUnits_IsRingCanRemove(kSound + "ro.wav"));
    EXPECT_TRUE(CommonUnits_IsRingCanRemove("/tmp/out.wav"));
    EXPECT_FALSE(CommonUnits_IsWallpaperCanRemove(kDefaultWallpaper));
    EXPECT_FALSE(CommonUnits_IsContactImageCanRemove(kUserImage + "default.png"));
    EXPECT_TRUE(CommonUnits_IsContactImageCanRemove(kUserImage + "f.png"));
    CommonUnits_Final();
}

TEST_F(MediaListTest, DegenerateListFiles) {
    // Three ways for a list file to offer nothing to scan: this one breaks off inside a tag, the
    // wallpaper file holds just a comment, and the photo file has a folder without items. The
    // media files exist on disk all the same, so an empty list comes from the list file and not
    // from missing files.
    const std::string broken = "<RootRing><Folder filter=\".wav\"><Item path=\"Config:\" can_read=\"1\"";
    WriteFile("/phone/resource/mediafile/ring_file_list.xml", broken);
    WriteFile("/phone/resource/mediafile/wallpaper_file_list.xml", "<!-- nothing -->");
    ListFile("photo_file_list.xml", "RootPhoto", "");
    // Two items name one folder; the third (not an "Item", no "can_read") is
    // not scanned.
    ListFile("contact_image_file_list.xml", "RootContactImage",
             Item("Config:", "1", "1") + Item("data/userdata/contact-image/", "1", "1") +
                 Item("Resource:", "", "1", "Other"));
    Touch({kUserSound + "a.wav", kUserWallpaper + "a.jpg", kUserPhoto + "a.jpg", kUserImage + "a.png",
           kUserImage + "b.png", "/phone/resource/sysdata/contact-image/s.png"});
    CommonUnits_Init();

    EXPECT_TRUE(Rings().empty());
    EXPECT_EQ(1, CountSeen("log 22 4 *ring_file_list.xml*"));
    EXPECT_TRUE(Wallpapers().empty()) << "not even the default";
    PhotoListData photos;
    CommonUnits_GetPhotoList(&photos);
    EXPECT_TRUE(photos.m_listPhoto.empty());
    // Each file appears once although two items name its folder, and s.png is absent because its
    // folder was not scanned.
    EXPECT_EQ((std::list<std::string>{"", kUserImage + "a.png", kUserImage + "b.png"}), Page(0, 10));
    EXPECT_EQ(3, CommonUnits_AddContactImage("/tmp/t.png"));
    // Although its folder was not scanned, s.png is placed ahead of /tmp/t.png, which lies in no
    // listed folder. It takes index 3, and t.png moves on to 4.
    EXPECT_EQ(3, CommonUnits_AddContactImage("/phone/resource/sysdata/contact-image/s.png")) << "sorts with C_";

    // A re-scan has no folders to scan; the wallpaper list gets its default.
    Change(53);
    Change(86, 1);
    EXPECT_TRUE(Rings().empty());
    EXPECT_EQ((std::list<std::string>{kDefaultWallpaper}), Wallpapers());
    // The broken file is left as it was; loading and re-scanning neither repair it nor replace it.
    EXPECT_EQ(broken, ReadFile("/phone/resource/mediafile/ring_file_list.xml"));
    CommonUnits_Final();
}

TEST_F(MediaListTest, DefaultRingAndFolders) {
    ListFile("ring_file_list.xml", "RootRing", Item("Resource:", "1", "1") + Item("Config:", "1", "1"));
    Touch({kSound + "A.wav", kUserSound + "a.wav", kUserSound + "b.wav"});
    // Until a ring is chosen the default is Ring1.wav, even though A.wav comes before it in the
    // list.
    EXPECT_EQ(kSound + "Ring1.wav", CommonUnits_GetDefaultRingPath());
    // A negative index is treated as 0, so -3 selects the first ring.
    CommonUnits_SetDefaultRingPath(-3);
    EXPECT_EQ(kSound + "A.wav", CommonUnits_GetDefaultRingPath());
    // The list is A.wav, Ring1.wav, a.wav, b.wav. The last valid index is 3, so 4 is one too many.
    CommonUnits_SetDefaultRingPath(4);
    EXPECT_EQ(kSound + "A.wav", CommonUnits_GetDefaultRingPath()) << "past the end: unchanged";
    CommonUnits_SetDefaultRingPath(2);
    EXPECT_EQ(kUserSound + "a.wav", CommonUnits_GetDefaultRingPath());
    EXPECT_EQ(CommonUnits_GetRingFileByIndex(2), CommonUnits_GetDefaultRingPath());
    // The default folder is the one that may not be written to. The seeded list in the next test
    // has such a folder; here both items allow writing, so there is none to name.
    EXPECT_EQ("", CommonUnits_GetDefaultRingFolder()) << "every folder writable";
    EXPECT_EQ("/", CommonUnits_GetUserUploadRingFolder()) << "no Import";
}

TEST_F(MediaListTest, RingListRescansOnlyOnItsOwnChange) {
    CommonUnits_Init();
    Touch({kUserSound + "x.wav"});
    Change(53);  // creates and loads the list before any ring function
    // The file goes from the disk, yet index 1 still names it below: the answer comes from the
    // list loaded by the change and not from a new look at the folder.
    ASSERT_EQ(0, plat_fs::Remove((kUserSound + "x.wav").c_str()));
    EXPECT_EQ(kUserSound + "x.wav", CommonUnits_GetRingFileByIndex(1));
    Touch({kUserSound + "y.wav"});
    // These two changes belong to the wallpapers and the contact images. The ring list must keep
    // x.wav, which is no longer on disk, and must not pick up y.wav.
    Change(86, 1);
    Change(88);
    EXPECT_EQ((std::list<std::string>{kSound + "Ring1.wav", kUserSound + "x.wav"}), Rings());
    Change(53);
    EXPECT_EQ((std::list<std::string>{kSound + "Ring1.wav", kUserSound + "y.wav"}), Rings());
    // The seeded list: the factory folder is read-only, uploads go to the user's.
    EXPECT_EQ(kSound, CommonUnits_GetDefaultRingFolder());
    EXPECT_EQ(kUserSound, CommonUnits_GetUserUploadRingFolder());
    CommonUnits_Final();
}

TEST_F(MediaListTest, TheCurrentWallpaperStaysListed) {
    // The setting names a picture that is not on disk, so the first load has to fall back to the
    // default.
    hostcfg::Set("CurrentWallpaper", std::string("Config:gone.jpg"));
    Touch({kUserWallpaper + "mine.jpg"});
    // A negative index is answered without loading the list: the fallback and its notice are
    // expected only after the mark taken next.
    EXPECT_EQ("", CommonUnits_GetWallpaperByIndex(-1));
    uint64_t mark = host::Mark();
    EXPECT_EQ(kDefaultWallpaper, CommonUnits_GetWallpaperByIndex(0));
    // The setting stores a folder word and a file name instead of the full path; "Default:" stands
    // for the folder of the default picture.
    EXPECT_EQ("Default:Default.jpg", hostcfg::GetString("CurrentWallpaper"));
    EXPECT_EQ(1u, Wallpaper527(kDefaultWallpaper, mark)) << Transcript(mark);
    hostcfg::Reset();  // as after a restart
    EXPECT_EQ("Default:Default.jpg", hostcfg::GetString("CurrentWallpaper"));

    // A second load changes nothing and says nothing.
    CommonUnits_Init();
    Touch({kUserWallpaper + "new.jpg"});
    mark = host::Mark();
    // The setting now names the default, which is listed, so this scan has nothing to correct and
    // sends no notice.
    Change(86, 1);
    EXPECT_EQ(0u, Find(EventMatch::Notified(SETTING_WALLPAPER_CHANGED), mark).size());
    EXPECT_EQ((std::list<std::string>{kDefaultWallpaper, kUserWallpaper + "mine.jpg", kUserWallpaper + "new.jpg"}),
              Wallpapers());
    // lParam 0 tells the GUI again and scans nothing.
    Touch({kUserWallpaper + "other.jpg"});
    mark = host::Mark();
    Change(86, 0);
    EXPECT_EQ(1u, Wallpaper527(kDefaultWallpaper, mark));
    EXPECT_EQ(3u, Wallpapers().size());

    // Deleting the wallpaper on the screen shows the default.
    hostcfg::Set("CurrentWallpaper", std::string("Config:mine.jpg"));
    mark = host::Mark();
    EXPECT_EQ(0, CommonUnits_RemoveWallpaper(kUserWallpaper + "mine.jpg"));
    EXPECT_EQ("Default:Default.jpg", hostcfg::GetString("CurrentWallpaper"));
    EXPECT_EQ(1u, Wallpaper527(kDefaultWallpaper, mark));
    // A delete request for a path not listed checks it too.
    hostcfg::Set("CurrentWallpaper", std::string("Config:none.jpg"));
    EXPECT_EQ(1, CommonUnits_RemoveWallpaper(kUserWallpaper + "none.jpg"));
    EXPECT_EQ("Default:Default.jpg", hostcfg::GetString("CurrentWallpaper"));

    // The seeded list names no folder of the default: 3, and the file stays.
    EXPECT_EQ(3, CommonUnits_RemoveWallpaper(kDefaultWallpaper));
    EXPECT_TRUE(plat_fs::Exists(kDefaultWallpaper.c_str()));
    // A path in no folder otherwise counts as deletable, so the answer here comes from its being
    // the default.
    EXPECT_FALSE(CommonUnits_IsWallpaperCanRemove(kDefaultWallpaper));
    EXPECT_EQ(kDefaultWallpaper, CommonUnits_GetDefaultWallpaper());
    CommonUnits_Final();
}

TEST_F(MediaListTest, ContactImagesByPageFromTheCommonUnitsStart) {
    const std::string icon = "/phone/resource/default/contact.png";
    Touch({kUserImage + "5.png", kUserImage + "1.png", kUserImage + "3.png", kUserImage + "2.png",
           kUserImage + "4.png"});
    CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, icon);
    // Forward and DND light their keys through the key manager, which starts
    // the task-action service on first use.
    GetDsskeyManagerInstance();
    // Their events start the action URL on first use as well.
    ActionUr_Init();
    // Taken after the key manager and the action URL have started, so their handlers do not enter
    // the difference checked at the end.
    size_t handlers = host::HandlerRegistrationCount();
    CommonUnits_Init();
    CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, "/later.png");  // read once, at the start

    uint64_t mark = host::Mark();
    // The icon takes index 0, so a page of three from the start holds the icon and two files.
    EXPECT_EQ((std::list<std::string>{icon, kUserImage + "1.png", kUserImage + "2.png"}), Page(0, 3));
    // One line is logged for each entry handed out, the icon included.
    EXPECT_EQ(3, CountSeen("log 22 6 \"Contact image: path with mask is *\"", mark));
    // The icon and five files make six entries. A page from 4 gets the last two, and one from 6 is
    // empty and answers 0.
    EXPECT_EQ((std::list<std::string>{kUserImage + "4.png", kUserImage + "5.png"}), Page(4, 3));
    int result = -1;
    EXPECT_TRUE(Page(6, 1, &result).empty());
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, CommonUnits_GetContactImageList(nullptr));
    // Index 0 belongs to the default entry, whose path is not given out here;
    // CommonUnits_GetDefaultContactImage() returns it.
    EXPECT_EQ("", CommonUnits_GetImagePathByIndex(0));
    EXPECT_EQ(kUserImage + "1.png", CommonUnits_GetImagePathByIndex(1));
    EXPECT_EQ("", CommonUnits_GetImagePathByIndex(6));
    EXPECT_EQ(icon, CommonUnits_GetDefaultContactImage());
    EXPECT_TRUE(CommonUnits_IsContactImageExist(kUserImage + "3.png"));
    EXPECT_FALSE(CommonUnits_IsContactImageExist(icon)) << "listed, but no such file";
    // The default is refused with 1 even though there is no file behind it.
    EXPECT_EQ(1, CommonUnits_RemoveContactImage(icon));

    // Its own handler re-scans on 88.
    Touch({kUserImage + "6.png"});
    Change(88);
    EXPECT_EQ(kUserImage + "6.png", CommonUnits_GetImagePathByIndex(6));

    CommonUnits_Final();
    // Forward and DND keep their six for the life of the process.
    EXPECT_EQ(handlers + 6, host::HandlerRegistrationCount());
    Change(88);  // reaches no list
}

TEST_F(MediaListTest, NoDefaultIconBeforeTheStart) {
    Touch({kUserImage + "1.png"});
    CommonUnits_Init();
    // No icon was set before the start, so the default entry is an empty string. It still takes
    // index 0, and the files begin at 1.
    EXPECT_EQ("", CommonUnits_GetDefaultContactImage());
    EXPECT_EQ((std::list<std::string>{"", kUserImage + "1.png"}), Page(0, 2));
    CommonUnits_Final();
}

}  // namespace
