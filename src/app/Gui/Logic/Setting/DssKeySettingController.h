// The key settings page: one line, memory or expansion-module key at a time,
// read through the DSS keys and written into their key-set file and its INI
// copy.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "PageController.h"

// The GUI's record of one key as the screen shows it.
struct DssKeyData {
    int type;       // key-list index; 1 means a key event, see keyEvent
    int line;       // account
    int index;      // selected index; -1 none
    int keyEvent;   // key-event list index when type is 1
    std::string value;
    std::string extension;
    std::string label;
    int lockType;   // a Line key's value

    DssKeyData() { Reset(); }
    DssKeyData(const DssKeyData&) = default;
    DssKeyData& operator=(const DssKeyData&) = default;
    ~DssKeyData() = default;
    void Reset() {
        type = 0;
        line = -1;
        index = -1;
        keyEvent = 0;
        value.clear();
        extension.clear();
        label.clear();
        lockType = 0;
    }
};

namespace NS_SETTING {

class CDssKeyController : public CPageController<CDssKeyController, NoModel> {
public:
    bool GetDssKeyDataByClickAction(DssKeyData* out, const std::string& action, int moduleIndex);
    void SetDssKeyDataByClickAction(const DssKeyData& data, const std::string& action, int moduleIndex);
    // What dsskey_GetDataForUI answered; out holds the mapped record either way.
    bool GetDssKeyDataById(DssKeyData* out, int key, int moduleType, int moduleIndex) const;
    // True once the key-set file is saved and the change announced; false
    // (nothing written, nothing sent) for a refused key or a failed load or save.
    bool SetDssKeyDataById(const DssKeyData& data, int key, int moduleType, int moduleIndex);

    // True: listIndex is in the key-event list; false: in the key list.
    bool MapDssKeyTypeToUI(int type, int& listIndex) const;
    std::string GetDssKeyNameByType(int listIndex, bool keyEvent) const;
    // 0 for a name the table lacks.
    int GetDssKeyType(const std::string& name) const;
    bool BeSameDsskeyData(const DssKeyData& a, const DssKeyData& b) const;

    bool SaveConfigToINI(int key, pugi::xml_node item, int moduleType, int moduleIndex);
    void CopyXMLConfigToINI(pugi::xml_node root, int moduleType, int moduleIndex);

    bool IsAutoBlfListEnable() const;
    int GetUsableAccountId() const;
    int GetAccountNum() const;

private:
    // growFile false: a key past the file's last item is left alone.
    bool WriteKey(const DssKeyData& data, int key, int moduleType, int moduleIndex, bool growFile);
};

}  // namespace NS_SETTING
