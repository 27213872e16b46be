// The alias table and its two conversions.
#include "PathHider.h"

#include "CommonUnits/common_units_api.h"

namespace NS_CU {

namespace {

// One row holds for one file type only, because the same alias stands for a different folder with
// each type.
struct stTemp {
    PHFileType type;
    const char* alias;
    const char* folder;  // always ends in "/"
};

// Photos have no default folder.
const stTemp kAliases[] = {
    {PHFILE_CONTACT_IMAGE, "Resource:", "/phone/resource/sysdata/contact-image/"},
    {PHFILE_CONTACT_IMAGE, "Booked:", "/phone/resource/vardata/contact-image/"},
    {PHFILE_CONTACT_IMAGE, "Config:", "/data/userdata/contact-image/"},
    {PHFILE_CONTACT_IMAGE, "Default:", "/phone/resource/default/"},
    {PHFILE_PHOTO, "Resource:", "/phone/resource/sysdata/ePhoto/"},
    {PHFILE_PHOTO, "Booked:", "/phone/resource/vardata/ePhoto/"},
    {PHFILE_PHOTO, "Config:", "/data/userdata/ePhoto/"},
    {PHFILE_RING, "Resource:", "/phone/resource/sysdata/sound/"},
    {PHFILE_RING, "Booked:", "/phone/resource/vardata/sound/"},
    {PHFILE_RING, "Config:", "/data/userdata/sound/"},
    {PHFILE_RING, "Default:", "/phone/resource/sys-res/sound/"},
    {PHFILE_WALLPAPER, "Resource:", "/phone/resource/sysdata/wallpaper/"},
    {PHFILE_WALLPAPER, "Booked:", "/phone/resource/vardata/wallpaper/"},
    {PHFILE_WALLPAPER, "Config:", "/data/userdata/wallpaper/"},
    {PHFILE_WALLPAPER, "Default:", "/phone/resource/sys-res/image/"},
};

// A name that stays inside its folder.
bool PlainName(const std::string& name) { return name.find('/') == std::string::npos && name != ".."; }

// 48 is the character "0", so type 2 with "Config:" gives "Config:__2". One character is enough
// only for types 0 to 9.
std::string Key(const std::string& word, int type) { return word + "__" + (char)(48 + type); }

}  // namespace

// Both directions come from the same rows, so they stay inverse to each other as long as no type
// lists an alias or a folder twice. The set keeps each alias once although several types use it.
void FillAliasMaps(AliasMaps& maps) {
    for (const stTemp& row : kAliases) {
        maps.hide2Real[Key(row.alias, row.type)] = row.folder;
        maps.real2Hide[Key(row.folder, row.type)] = row.alias;
        maps.aliases.insert(row.alias);
    }
}

// The path is split behind its last "/", so only files directly in a table folder get an alias.
// "/data/userdata/sound/sub/a.wav" has the folder ".../sound/sub/", which is no row, and comes
// back unchanged.
std::string PathToHide(const AliasMaps& maps, const std::string& path, int type) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    auto it = maps.real2Hide.find(Key(path.substr(0, slash + 1), type));
    std::string name = path.substr(slash + 1);
    // The name cannot hold a "/" after the split, so the check matters here for "..".
    return it != maps.real2Hide.end() && PlainName(name) ? it->second + name : path;
}

std::string PathToReal(const AliasMaps& maps, const std::string& path, int type) {
    for (const std::string& alias : maps.aliases) {
        if (path.compare(0, alias.size(), alias) != 0) continue;
        // No alias begins another, so the first that matches is the only one.
        auto it = maps.hide2Real.find(Key(alias, type));
        std::string name = path.substr(alias.size());
        // An alias without a folder for this type leaves the path as it was, as with "Default:"
        // for a photo. So does "Config:sub/a.wav", while "Config:a.wav" of a ring becomes
        // "/data/userdata/sound/a.wav".
        return it != maps.hide2Real.end() && PlainName(name) ? it->second + name : path;
    }
    return path;
}

CPathHider* CPathHider::m_pInst = nullptr;

CPathHider& CPathHider::GetInstance() {
    if (!m_pInst) {
        m_pInst = new CPathHider();
        m_pInst->MyInit();
    }
    return *m_pInst;
}

// References obtained from GetInstance end here. A later GetInstance makes a new object and fills
// its maps again.
void CPathHider::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

int CPathHider::MyInit() {
    FillAliasMaps(m_maps);
    return 1;
}

// The caller's string is overwritten with the result, and a copy of it is returned as well.
std::string CPathHider::ToHide(std::string& path, int type) {
    path = PathToHide(m_maps, path, type);
    return path;
}

std::string CPathHider::ToReal(std::string& path, int type) {
    path = PathToReal(m_maps, path, type);
    return path;
}

}  // namespace NS_CU

// A type outside the range gives the path back untouched and does not create the instance.
// Otherwise the caller's string is changed too, not just the result.
std::string CommonUnits_Real2Hide(std::string& path, PHFileType type) {
    if (type < PHFILE_CONTACT_IMAGE || type > PHFILE_WALLPAPER) return path;
    return NS_CU::CPathHider::GetInstance().ToHide(path, type);
}

// The same type check as in the other direction; a path that cannot be resolved stays in its alias
// form, in the string and in the result.
std::string CommonUnits_Hide2Real(std::string& path, PHFileType type) {
    if (type < PHFILE_CONTACT_IMAGE || type > PHFILE_WALLPAPER) return path;
    return NS_CU::CPathHider::GetInstance().ToReal(path, type);
}
