// The element classes: screens on the stack and the window-less objects.
#pragma once

#include <map>

#include "XmlBrowserManager.h"

// Gives an element its data record as type T instead of the untyped pointer from GetData(). T must
// be default-constructible and have an m_attr with an m_bBeep flag.
template <typename T>
class CElementTyped : public CElementHaveUIBase {
protected:
    // Without a record a default-built one stands in, so callers can dereference the result
    // without a null test. That static is shared by every element with the same T, so a write to
    // it would show up in the others. The cast is unchecked: GetData() must really point to a T.
    T* _GetXData() {
        static T s_stData;
        T* d = static_cast<T*>(GetData());
        return d ? d : &s_stData;
    }

public:
    void BeforeDestroy() override {}
    // An element without data takes the flag from the default record.
    bool IsNeedPlayBeep() override { return _GetXData()->m_attr.m_bBeep; }
};

class CElementTextMenu : public CElementTyped<XBTextMenuData> {
public:
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    void UpdateURI(std::string& uri, int index) override;
    MenuItem* GetItem(int index);
};

class CElementTextScreen : public CElementTyped<XBTextScreenData> {
public:
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    // Every key gets the same answer, and refresh is written so that the caller never reads an
    // unset flag.
    bool ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& refresh) override {
        refresh = false;
        return false;
    }
};

class CElementInputScreen : public CElementTyped<XBInputData> {
public:
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    bool Submit(const std::map<int, std::string>* values);
};

class CElementDirectory : public CElementTyped<XBDirectoryData> {
public:
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    DirMenuItem* GetItem(int index);
};

class CElementImageScreen : public CElementTyped<XBImageScreenData> {
public:
    bool AfterCreate() override;
    void BeforeDestroy() override;
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    bool ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& refresh) override {
        refresh = false;
        return false;
    }

private:
    ImageItem* GetImageItem();
    bool DownloadImage();
    bool OnDownloadDone(const char* path);
    bool CompressImage(CompressImgParam* param);
    bool OnCompressDone(CompressImgParam* param);
    bool m_bCopied = false;
};

class CElementFormattedText : public CElementTyped<XBFormattedTextData> {
public:
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
};

// Derives from CElementBase directly, so it has no _GetXData() fallback and must answer
// IsNeedPlayBeep() itself.
class CElementExecute : public CElementBase {
public:
    bool AfterCreate() override;
    void BeforeDestroy() override {}
    bool IsNeedPlayBeep() override;
};

class CElementStatus : public CElementBase {
public:
    bool AfterCreate() override;
    void BeforeDestroy() override {}
    bool IsNeedPlayBeep() override;
    // This and the next three are static, so they run without a status element at hand.
    static bool ReceiveStatusData(XBStatusData* data);
    static void UpdateStatusView();
    static bool OnTimer(UINT_PTR id);
    static void ReleaseStatusList();
};

class CElementConfig : public CElementBase {
public:
    bool AfterCreate() override;
    void BeforeDestroy() override {}
    bool IsNeedPlayBeep() override;
    void ModifyConfig();
};
