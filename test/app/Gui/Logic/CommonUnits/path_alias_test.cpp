// Media paths between their real and their alias form.
#include <list>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "gui/common_api.h"
#include "host_test.h"

namespace {

class PathAliasTest : public host::testkit::HostTest {};

// type is a plain int that Check casts to PHFileType, so a row can also hold 0 and 5, for which
// both converters are expected to leave the text as it is.
struct AliasRow {
    const char* path;
    int type;
    const char* result;  // also the argument after the call
};

// Both converters rewrite their argument and return the result as well, so each row is checked
// twice: on the returned string and on arg. arg is a local copy because convert takes a non-const
// reference.
void Check(const AliasRow& r, std::string (*convert)(std::string&, PHFileType)) {
    SCOPED_TRACE(testing::Message() << r.path << " type " << r.type);
    std::string arg = r.path;
    EXPECT_EQ(r.result, convert(arg, (PHFileType)r.type));
    EXPECT_EQ(r.result, arg);
}

TEST_F(PathAliasTest, ToTheAliasForm) {
    // The type decides which folders count: "/data/userdata/sound/a.wav" becomes "Config:a.wav" as
    // type 3 but stays whole as type 4. "Default:" means another folder for each type that has
    // one, such as /phone/resource/default/ for type 1 and /phone/resource/sys-res/image/ for type
    // 4.
    const AliasRow rows[] = {
        {"/phone/resource/sysdata/sound/a.wav", 3, "Resource:a.wav"},
        {"/phone/resource/vardata/sound/a.wav", 3, "Booked:a.wav"},
        {"/data/userdata/sound/a.wav", 3, "Config:a.wav"},
        {"/phone/resource/sys-res/sound/a.wav", 3, "Default:a.wav"},
        {"/phone/resource/default/c.png", 1, "Default:c.png"},
        {"/phone/resource/default/c.png", 4, "/phone/resource/default/c.png"},  // not a wallpaper folder
        {"/data/userdata/ePhoto/p.jpg", 2, "Config:p.jpg"},
        {"/phone/resource/sys-res/image/Default.jpg", 4, "Default:Default.jpg"},
        {"/data/userdata/sound/sub/a.wav", 3, "/data/userdata/sound/sub/a.wav"},  // a sub-folder
        {"/data/userdata/sound/a.wav", 4, "/data/userdata/sound/a.wav"},          // another type's folder
        {"Config:a.wav", 3, "Config:a.wav"},                                      // no "/"
        // Only the leading folder: a name holding the folder's words stays.
        {"/data/userdata/wallpaper/data/userdata/wallpaper/", 4, "/data/userdata/wallpaper/data/userdata/wallpaper/"},
        {"/data/userdata/wallpaper/Config:x.jpg", 4, "Config:Config:x.jpg"},
        {"/data/userdata/sound/..", 3, "/data/userdata/sound/.."},  // never made into an escape
        {"/data/userdata/sound/a.wav", 0, "/data/userdata/sound/a.wav"},
        {"/data/userdata/sound/a.wav", 5, "/data/userdata/sound/a.wav"},
        {"", 3, ""},
    };
    for (const AliasRow& r : rows) Check(r, CommonUnits_Real2Hide);
}

TEST_F(PathAliasTest, ToTheRealFormOnlyInsideTheAliasFolder) {
    // An alias is replaced only where it begins the text, in its exact case, and a plain name
    // follows: "Config:b.jpg" as type 4 gives "/data/userdata/wallpaper/b.jpg". A rest that is
    // ".." or holds a "/" leaves the text unchanged, while an empty rest gives the bare folder.
    const AliasRow rows[] = {
        {"Config:b.jpg", 4, "/data/userdata/wallpaper/b.jpg"},
        {"Resource:Ring5.wav", 3, "/phone/resource/sysdata/sound/Ring5.wav"},
        {"Booked:c.png", 1, "/phone/resource/vardata/contact-image/c.png"},
        {"Default:x.wav", 3, "/phone/resource/sys-res/sound/x.wav"},
        {"Default:x.jpg", 2, "Default:x.jpg"},  // photos have no default folder
        {"Config:Config:x.jpg", 4, "/data/userdata/wallpaper/Config:x.jpg"},  // only the leading alias
        {"Resource:", 3, "/phone/resource/sysdata/sound/"},
        {"x Config:b.jpg", 4, "x Config:b.jpg"},
        {"config:b.jpg", 4, "config:b.jpg"},
        // Escapes and sub-paths are left as they are.
        {"Config:../x", 4, "Config:../x"},
        {"Config:..", 4, "Config:.."},
        {"Config:../../../config/system/system.ini", 3, "Config:../../../config/system/system.ini"},
        {"Config:sub/b.jpg", 4, "Config:sub/b.jpg"},
        {"Config:/etc/passwd", 4, "Config:/etc/passwd"},
        {"Config:b.jpg", 0, "Config:b.jpg"},
        {"Config:b.jpg", 5, "Config:b.jpg"},
        {"/data/userdata/wallpaper/b.jpg", 4, "/data/userdata/wallpaper/b.jpg"},
    };
    for (const AliasRow& r : rows) Check(r, CommonUnits_Hide2Real);
}

TEST_F(PathAliasTest, EveryFileOfTheAliasFoldersComesBack) {
    const struct {
        int type;
        const char* folder;
    } folders[] = {
        {1, "/phone/resource/sysdata/contact-image/"}, {1, "/phone/resource/vardata/contact-image/"},
        {1, "/data/userdata/contact-image/"},          {1, "/phone/resource/default/"},
        {2, "/phone/resource/sysdata/ePhoto/"},        {2, "/phone/resource/vardata/ePhoto/"},
        {2, "/data/userdata/ePhoto/"},                 {3, "/phone/resource/sysdata/sound/"},
        {3, "/phone/resource/vardata/sound/"},         {3, "/data/userdata/sound/"},
        {3, "/phone/resource/sys-res/sound/"},         {4, "/phone/resource/sysdata/wallpaper/"},
        {4, "/phone/resource/vardata/wallpaper/"},     {4, "/data/userdata/wallpaper/"},
        {4, "/phone/resource/sys-res/image/"},
    };
    // Two of the names look like aliases themselves. In /data/userdata/sound/ the name
    // "Config:x.jpg" becomes "Config:Config:x.jpg", and only the outer alias may come off on the
    // way back.
    for (const auto& f : folders)
        for (const char* name : {"a.wav", "Config:x.jpg", "Resource:Default:y", ".hidden", "sp ace.png"})
            WriteFile(std::string(f.folder) + name, "x");
    int files = 0;
    for (const auto& f : folders) {
        std::list<std::string> paths;
        ASSERT_TRUE(CommonAPI_FindFilesInDirectory(paths, f.folder, "", true, false)) << f.folder;
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            // Real2Hide overwrites its argument, and path is still needed for the comparisons
            // below.
            std::string alias = path;
            CommonUnits_Real2Hide(alias, (PHFileType)f.type);
            // Without this check a path that was never converted would pass the round trip, since
            // Hide2Real returns a real path as it is.
            EXPECT_NE(path, alias);
            EXPECT_EQ(std::string::npos, alias.find('/'));
            EXPECT_EQ(path, CommonUnits_Hide2Real(alias, (PHFileType)f.type));
            ++files;
        }
    }
    // 15 folders times 5 names plus the 2 seeded files make 77. The total also catches listings
    // that come back empty or short, for which the loop above would check too little.
    EXPECT_EQ(15 * 5 + 2, files);  // the seeded Ring1.wav and Default.jpg too
}

}  // namespace
