// The keys that open a screen: directory groups, LDAP, the directory menu,
// the XML browser, zero touch, hot desking, the key guard and retrieve park.
// None has a lamp or a timer.
#pragma once

#include "dsskey_api.h"

namespace pugi {
class xml_node;
}

#define DSSKEY_SCREEN_KEY(Name)                                              \
    class __attribute__((visibility("default"))) Name : public CDssKey {    \
    public:                                                                  \
        Name();                                                              \
        bool OnKeyPress() override;                                          \
        void GetDataForUI(DssKeyLogicData* data) override;                   \
    }

DSSKEY_SCREEN_KEY(CDssKeyXMLBrowser);
DSSKEY_SCREEN_KEY(CDssKeyHotDesking);
DSSKEY_SCREEN_KEY(CDssKeyLDAP);
DSSKEY_SCREEN_KEY(CDssKeyZero);
DSSKEY_SCREEN_KEY(CDssKeyFavorites);
#undef DSSKEY_SCREEN_KEY

class __attribute__((visibility("default"))) CDssKeyKeyGuard : public CDssKey {
public:
    CDssKeyKeyGuard();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    // The element's "label" attribute becomes the key's label.
    virtual void LoadFromFile(const pugi::xml_node* element);
};

// A group of a directory; the key file's "line" holds the group index.
class __attribute__((visibility("default"))) CDssKeyGroupBase : public CDssKey {
public:
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    void GetDataForUI(DssKeyLogicData* data) override;

protected:
    // The directory's name of the group; "" when it has none.
    virtual std::string GroupName() = 0;
    virtual const char* DefaultLabel() const = 0;
    int m_iSelectedIndex = -1;
};

class __attribute__((visibility("default"))) CDssKeyXMLGroup : public CDssKeyGroupBase {
public:
    CDssKeyXMLGroup();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;

protected:
    std::string GroupName() override;
    const char* DefaultLabel() const override { return "XML Group"; }
};

class __attribute__((visibility("default"))) CDssKeyLocalGroup : public CDssKeyGroupBase {
public:
    CDssKeyLocalGroup();
    bool OnKeyPress() override;

protected:
    std::string GroupName() override;
    const char* DefaultLabel() const override { return "Local Group"; }
};

class __attribute__((visibility("default"))) CDssKeyBSGroup : public CDssKeyGroupBase {
public:
    CDssKeyBSGroup();
    bool OnKeyPress() override;

protected:
    std::string GroupName() override;
    const char* DefaultLabel() const override { return "BroadSoft Group"; }
};

class __attribute__((visibility("default"))) CDssKeyRetrievePark : public CDssKey {
public:
    CDssKeyRetrievePark();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    virtual void OnLangChange();

private:
    int m_iLine = -1;
};
