// Writing the local directory's files, the update mark and the records' two forms.
#include <string>
#include <vector>

#include "Directory/LocalDirectoryForm.h"
#include "Directory/LocalDirectoryStore.h"
#include "host_test.h"
#include "rir/rir_registry.h"

namespace {

class LocalStoreTest : public host::testkit::HostTest {
protected:
    const std::string path_ = "/config/data/contact_list.xml";

    // A listing of the whole folder, so that a leftover file shows up whatever its name.
    std::vector<std::string> Folder() {
        std::vector<std::string> names;
        plat_fs::ListDir("/config/data", names);
        return names;
    }
    // Looks through all log events so far for the words, wherever they stand in the text.
    bool Logged(const std::string& words) {
        for (const host::Event& e : host::Events())
            if (e.kind == host::EvKind::Log && e.text.find(words) != std::string::npos) return true;
        return false;
    }
};

// The three faults hit the stages of a replacement one after the other: writing the new text,
// closing it and renaming it over the old file. At each stage the old content must still be
// readable.
TEST_F(LocalStoreTest, AFailedWriteKeepsTheOldFileWholeAndSaysSo) {
    const struct {
        hostfs::Fault kind;
        long okBytes;
    } faults[] = {{hostfs::Fault::Write, 10}, {hostfs::Fault::Close, 0}, {hostfs::Fault::Rename, 0}};
    WriteFile(path_, "<root_contact>old</root_contact>");
    // Taken once the old file exists, so an equal listing later means that file and nothing new.
    const std::vector<std::string> before = Folder();
    NS_DIRECTORY::CLocalFileStore store;
    for (const auto& f : faults) {
        SCOPED_TRACE((int)f.kind);
        hostfs::FailNext(f.kind, "contact_list", f.okBytes);
        EXPECT_FALSE(store.Write(path_, std::string(70 * 1024, 'n')));
        EXPECT_EQ("<root_contact>old</root_contact>", ReadFile(path_));
        EXPECT_EQ(before, Folder());  // no temporary file left
    }
    EXPECT_TRUE(Logged("cannot write /config/data/contact_list.xml"));
    // The same store object is used again, so a failed write must not leave it unable to write.
    EXPECT_TRUE(store.Write(path_, "<root_contact/>"));
    EXPECT_EQ("<root_contact/>", ReadFile(path_));
}

TEST_F(LocalStoreTest, AnUnreadableFileIsCopiedAsideBeforeTheFirstWriteOverIt) {
    WriteFile(path_, "<root_contact><contact display_name=\"Bob\"");
    NS_DIRECTORY::CLocalFileStore store;
    // This call arms the copy; the file's content is not judged by Write itself.
    store.NoteUnreadable(path_);
    const std::string backup = NS_DIRECTORY::CLocalFileStore::BackupName(path_);

    // A copy that fails keeps the unreadable file where it is.
    hostfs::FailNext(hostfs::Fault::Rename, "unreadable");
    // Without the copy the write is refused as a whole, since going on would destroy the only
    // version of the unreadable text. The mark has to survive the failure, because the next Write
    // must try the copy again.
    EXPECT_FALSE(store.Write(path_, "<root_contact/>"));
    EXPECT_EQ("<root_contact><contact display_name=\"Bob\"", ReadFile(path_));
    EXPECT_FALSE(plat_fs::Exists(backup.c_str()));

    EXPECT_TRUE(store.Write(path_, "<root_contact/>"));
    EXPECT_EQ("<root_contact><contact display_name=\"Bob\"", ReadFile(backup));
    // One copy: later writes leave it alone.
    EXPECT_TRUE(store.Write(path_, "<root_contact>2</root_contact>"));
    // Had the copy been made again, it would now hold "<root_contact/>" and the unreadable text
    // would be gone.
    EXPECT_EQ("<root_contact><contact display_name=\"Bob\"", ReadFile(backup));
    EXPECT_EQ("<root_contact>2</root_contact>", ReadFile(path_));
}

TEST_F(LocalStoreTest, UpdateMarksAreOredIn) {
    NS_DIRECTORY::SetContactUpdateMark(1);
    EXPECT_EQ(1, registryGetInt(registryOpen("/tmp/contact_update_mark.ini", "update"), "type", 0));
    NS_DIRECTORY::SetContactUpdateMark(2);
    // Setting 2 twice tells OR from addition: 1 | 2 | 2 is 3, while the sum would be 5.
    NS_DIRECTORY::SetContactUpdateMark(2);
    // Reads the file's text and not the registry, so the mark must have reached the file.
    EXPECT_NE(std::string::npos, ReadFile("/tmp/contact_update_mark.ini").find("type=3"));
}

}  // namespace

namespace {

class LocalFormTest : public host::testkit::HostTest {};

TEST_F(LocalFormTest, PathsAndKeyBetweenTheFileAndTheModel) {
    NS_DIRECTORY::LocalItemData item;
    item.m_strDisplayName = "Bob Smith-2";
    item.m_strRing = "Config:a.wav";
    item.m_strPhoto = "Default:c.png";
    item.m_strNameIndex = "stale";
    NS_DIRECTORY::ToModelForm(item);
    // Each alias prefix stands for its own folder: "Config:a.wav" goes to the user's sound folder,
    // "Default:c.png" to the default pictures.
    EXPECT_EQ("/data/userdata/sound/a.wav", item.m_strRing);
    EXPECT_EQ("/phone/resource/default/c.png", item.m_strPhoto);
    // Letters become keypad digits, the blank becomes 0 and other characters stay: Bob is 262,
    // Smith is 76484, and "-2" is kept as it is.
    EXPECT_EQ("262076484-2", item.m_strNameIndex);  // computed again, never read
    // ToFileForm returns a new record, unlike ToModelForm, which changes its argument in place.
    NS_DIRECTORY::LocalItemData file = NS_DIRECTORY::ToFileForm(item);
    EXPECT_EQ("Config:a.wav", file.m_strRing);
    EXPECT_EQ("Default:c.png", file.m_strPhoto);
    EXPECT_EQ("/data/userdata/sound/a.wav", item.m_strRing);  // the record keeps its real path

    NS_DIRECTORY::LocalGroupData group;
    group.m_strRing = "Resource:Ring1.wav";
    NS_DIRECTORY::ToModelForm(group);
    EXPECT_EQ("/phone/resource/sysdata/sound/Ring1.wav", group.m_strRing);
    // The way back must pick the alias from the folder, so this path returns as "Resource:" and
    // not as "Config:".
    EXPECT_EQ("Resource:Ring1.wav", NS_DIRECTORY::ToFileForm(group).m_strRing);
}

}  // namespace
