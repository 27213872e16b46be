/*
 * Gathers seeded groups and contacts in memory and writes both directory files out in full after
 * each addition, then has an existing model read them again. BroadSoft Personal entries take
 * another path: they are kept as XML text and loaded through a temporary file into a newly made
 * model. The gathered data lasts across calls until a host reset clears it.
 */
#include "directory_seed.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "Directory/ContactBroadSoftModel.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/DirectoryNetwork.h"
#include "Directory/LocalDirectoryFile.h"
#include "Directory/LocalDirectoryLoad.h"
#include "config/config_parser.h"
#include "host/device_state.h"
#include "host/host.h"
#include "plat/plat_fs.h"

namespace dirtest {

namespace {
// Groups start from the defaults, so the group file holds them even when a test seeds contacts
// only.
struct Seeds {
    std::vector<NS_DIRECTORY::LocalGroupData> groups = NS_DIRECTORY::DefaultGroups();
    std::vector<NS_DIRECTORY::LocalItemData> contacts;
    std::string personal;  // the entries of the BroadSoft Personal answer
};
Seeds& S() {
    static Seeds seeds;
    // The static initializer registers the hook once, on first use; every later reset then empties
    // the seeds, so that one test's data doesn't reach the next.
    static const bool hooked = (host::AddResetHook([] { seeds = Seeds(); }), true);
    (void)hooked;
    return seeds;
}

void Put(const std::string& logical, const std::string& text) {
    const std::string p = hostfs::Map(logical);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone reads it.
    std::ofstream(p, std::ios::binary) << text;
}

void Write() {
    Put("/config/data/contact_group_list.xml", NS_DIRECTORY::RenderGroupFile(S().groups));
    Put("/config/data/contact_list.xml", NS_DIRECTORY::RenderContactFile(S().contacts));
    // Asking for the instance would create the model, so a test that has not made one yet keeps
    // control of when that happens.
    if (!NS_DIRECTORY::CContactGeneralModel::HasInstance()) return;
    NS_DIRECTORY::CContactGeneralModel* m = NS_DIRECTORY::CContactGeneralModel::GetInstance();
    // Groups go first because contacts refer to them by id.
    m->ReloadGroupXml();
    m->ReloadContactXml();
}
// Works on one source character at a time, so the ampersand of an entity it has just written isn't
// escaped again: "A&B<" gives "A&amp;B&lt;". Quotes stay as they are, which suits element text but
// not attributes.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

std::string Account0(const char* key) {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, 0).c_str());
}
// Fills in a key only when it is empty, so a value set by the test stays.
void SetAccount0(const char* key, const char* value) {
    if (Account0(key).empty()) configParser_SetConfigString(configParser_GetAccountConfigName(key, 0).c_str(), value);
}
}  // namespace

void SeedBroadSoftPersonal(const std::string& number, const std::string& name) {
    using NS_DIRECTORY::CContactBroadSoftModel;
    // The model is made anew on each call, so earlier entries must be supplied again together with
    // the new one.
    S().personal += "<entry><name>" + Escape(name) + "</name><number>" + Escape(number) + "</number></entry>";
    const bool network = NS_DIRECTORY::IsNetworkConnected();
    const int active = configParser_GetConfigInt("BSFTActive");
    SetAccount0("AccountBroadsoftXSIServerType", "http");
    SetAccount0("AccountBroadsoftXSIHostAddr", "xsi.invalid");
    SetAccount0("AccountBroadsoftXSIUserID", "seed");
    configParser_SetConfigInt("BSFTActive", 1);
    configParser_SetConfigInt("BsftPersonal", 1);
    // Without network the new model downloads nothing.
    host::device::SetNetworkReady(false);
    // The old model is released only after the keys are set, so that the new one starts with them.
    CContactBroadSoftModel::ReleaseInstance();
    CContactBroadSoftModel* m = CContactBroadSoftModel::GetInstance();
    std::list<std::string> urls;
    m->GetConfigureUrlList(&urls);
    for (const std::string& url : urls) {
        if (!CContactBroadSoftModel::IsPersonal(url)) continue;
        m->MyMakeReadyForDownload(url);
        const std::string file = "/tmp/bsft_seed.xml";
        Put(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Personal>" + S().personal + "</Personal>");
        m->MyLoadDataFromFile(url, file);
        plat_fs::Remove(file.c_str());
        // No download completes here to mark the list as loaded, so the status is set by hand.
        m->MyFindItemData(url)->m_nStatus = CContactBroadSoftModel::LIST_LOADED;
    }
    // Only this key and the network state go back to their former values; "BsftPersonal" and the
    // account keys stay set.
    configParser_SetConfigInt("BSFTActive", active);
    host::device::SetNetworkReady(network);
}

// Nothing looks for duplicates: seeding the same name twice writes two contacts.
void SeedContact(const Contact& c) {
    NS_DIRECTORY::LocalItemData d;
    d.m_strDisplayName = c.name;
    d.m_strOfficeNumber = c.office;
    d.m_strMobileNumber = c.mobile;
    d.m_strOtherNumber = c.other;
    d.m_strRing = c.ring;
    d.m_strPhoto = c.photo;
    d.m_nGroupId = c.group;
    S().contacts.push_back(d);
    Write();
}

// The number goes into the office field alone, and the name is built from it, so different numbers
// give different names.
void SeedBlackContact(const std::string& number) {
    Contact c;
    c.name = "Blocked " + number;
    c.office = number;
    c.group = 1;
    SeedContact(c);
}

void SeedGroup(int id, const std::string& name, const std::string& ring) {
    NS_DIRECTORY::LocalGroupData g;
    g.m_nGroupId = id;
    g.m_strDisplayName = name;
    g.m_strRing = ring;
    S().groups.push_back(g);
    Write();
}

}  // namespace dirtest
