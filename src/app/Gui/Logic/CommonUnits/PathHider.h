// Media paths between their real form ("/data/userdata/sound/a.wav") and the
// alias form configuration values keep ("Config:a.wav"), per file type.
#pragma once

#include <map>
#include <set>
#include <string>

namespace NS_CU {

// Look-ups built from the alias table: alias + "__" + type digit to folder,
// folder + "__" + type digit to alias, and the aliases in byte order.
struct AliasMaps {
    std::map<std::string, std::string> hide2Real;
    std::map<std::string, std::string> real2Hide;
    std::set<std::string> aliases;
};
void FillAliasMaps(AliasMaps& maps);

// The conversions over a copy. Only the leading alias or the leading folder
// is replaced, and a name part that holds "/" or is ".." is never made nor
// resolved: alias values come from outside (configuration, provisioning,
// imported contacts) and the result is played, shown or deleted, so it never
// leaves its alias's folder.
std::string PathToHide(const AliasMaps& maps, const std::string& path, int type);
std::string PathToReal(const AliasMaps& maps, const std::string& path, int type);

class CPathHider {
public:
    static CPathHider& GetInstance();
    static void ReleaseInstance();

    std::string ToHide(std::string& path, int type);
    std::string ToReal(std::string& path, int type);

private:
    CPathHider() = default;
    int MyInit();
    int MyFinal() { return 1; }

    AliasMaps m_maps;

    static CPathHider* m_pInst;
};

}  // namespace NS_CU
