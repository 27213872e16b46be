/*
 * Puts the groups and contacts held in memory into one XML export, at a default data path when the
 * caller gives none. Each contact also carries its group's name, which stays empty if its group is
 * not listed.
 */
#include "ContactGeneralModel.h"
#include "ContactXportFile.h"
#include "plat/plat_fs.h"

namespace NS_DIRECTORY {

bool CContactGeneralModel::ExportContactAndGroup(std::string path) {
    if (path.empty()) path = DataPath("contact_xported.xml");
    XportFile file;
    for (const GroupData* g : m_listGroup) file.m_groups.push_back({g->m_strDisplayName, g->m_strRing});
    file.m_contacts.reserve(m_listContact.size());
    for (const ItemData* c : m_listContact) {
        XportContact x;
        x.m_item = *c;
        x.m_strGroupName = MyGId2Name(c->m_nGroupId);
        file.m_contacts.push_back(std::move(x));
    }
    return plat_fs::WriteFileAtomic(path.c_str(), RenderXportV50(file));
}

}  // namespace NS_DIRECTORY
