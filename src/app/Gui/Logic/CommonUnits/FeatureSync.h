// Feature-key synchronisation: the server is the master of DND and forward.
// Its CSTA events arrive from the SIP stack (0xA0022 subscription result,
// 0xA0023 event body) and the phone's requests leave as SIP_MSG_CSTA_SYNC to
// the account's SIP client thread. Switched by "BroadsoftFeatureKeySync".
#pragma once

#include <string>

#include <pugixml.hpp>

#include "FeatureSyncParser.h"
#include "rir/rir_msg.h"

namespace NS_CU {

// Processor of one CSTA element: applies an incoming event, builds the
// outgoing request.
class CSyncProcessBase {
public:
    virtual ~CSyncProcessBase() = default;
    // Applies an event read from the server's body; false when refused.
    virtual bool ProcessSyncEvent(const FeatureSyncEvent& event, int account) = 0;
    virtual bool AddSyncDataToXml(pugi::xml_document& doc) const = 0;

    void SetSyncType(int type) { m_iSyncType = type; }
    // The request body: the declaration and the element on one line; "" when
    // the element cannot be built.
    std::string GetXmlSyncData(int account);

protected:
    int m_iSyncType = 0;
    int m_iAccountId = -1;
};

class CSyncDndProcess : public CSyncProcessBase {
public:
    CSyncDndProcess() { SetSyncType(1); }
    bool ProcessSyncEvent(const FeatureSyncEvent& event, int account) override;
    bool AddSyncDataToXml(pugi::xml_document& doc) const override;
};

class CSyncForwardProcess : public CSyncProcessBase {
public:
    explicit CSyncForwardProcess(unsigned type) : m_uForwardType(type) { SetSyncType(5); }
    bool ProcessSyncEvent(const FeatureSyncEvent& event, int account) override;
    bool AddSyncDataToXml(pugi::xml_document& doc) const override;
    virtual void SetForwardType(unsigned type) { m_uForwardType = type; }
    unsigned GetForwardType() const { return m_uForwardType; }

private:
    unsigned m_uForwardType;
};

class CSyncAcdProcess : public CSyncProcessBase {
public:
    bool ProcessSyncEvent(const FeatureSyncEvent& event, int account) override;
    bool AddSyncDataToXml(pugi::xml_document&) const override { return true; }
};

// 2 busy, 4 no answer, anything else always.
int TransForwardType(unsigned type);

class CSyncProcessFactory {
public:
    static CSyncProcessBase* ConstructByString(const std::string& name);
    // 1 DND; 5 forward of the kind data points to (always without data).
    static CSyncProcessBase* ConstructByEume(int type, void* data);
    static void Destruct(CSyncProcessBase* process);
};

class CFeatureSyncManager {
public:
    static CFeatureSyncManager* GetInstance();
    static void ReleaseInstance();
    int PostSyncMessageToServer(int type, int account, void* data);
    int OnConfigChange(msgObject& msg);
    int OnSipMessage(msgObject& msg);

private:
    void MyInit();
    void MyFinal();
    static CFeatureSyncManager* m_pInst;
};

}  // namespace NS_CU
