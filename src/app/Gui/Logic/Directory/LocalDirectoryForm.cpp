#include "LocalDirectoryForm.h"

#include "CommonUnits/common_units_api.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item) {
    CommonUnits_Hide2Real(item.m_strRing, PHFILE_RING);
    CommonUnits_Hide2Real(item.m_strPhoto, PHFILE_CONTACT_IMAGE);
    item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
}

void ToModelForm(LocalGroupData& group) { CommonUnits_Hide2Real(group.m_strRing, PHFILE_RING); }

LocalItemData ToFileForm(const LocalItemData& item) {
    LocalItemData copy = item;
    CommonUnits_Real2Hide(copy.m_strRing, PHFILE_RING);
    CommonUnits_Real2Hide(copy.m_strPhoto, PHFILE_CONTACT_IMAGE);
    return copy;
}

LocalGroupData ToFileForm(const LocalGroupData& group) {
    LocalGroupData copy = group;
    CommonUnits_Real2Hide(copy.m_strRing, PHFILE_RING);
    return copy;
}

}  // namespace NS_DIRECTORY
