#include "SCAStatusManager.h"

#include "SCACallInfo.h"
#include "rir/rir_misc.h"

namespace sca {

namespace {

constexpr int kLogModule = 53;
constexpr int kStep = 25;

struct StatusRow {
    BLF_STATUS_CODE status;
    int priority;
    int lightType;
};
constexpr StatusRow kRows[] = {
    {CN_BLA_STATUS_IDLE, 1000, 0},        {CN_BLA_STATUS_SEIZED, 1, 2},       {CN_BLA_STATUS_PROGRESSING, 8, 2},
    {CN_BLA_STATUS_ALERTING, 2, 5},       {CN_BLA_STATUS_ACTIVE, 7, 2},       {CN_BLA_STATUS_HELD, 6, 7},
    {CN_BLA_STATUS_HELD_PRIVATE, 5, 7},    {CN_BLA_STATUS_BRIDGE_ACTIVE, 3, 2}, {CN_BLA_STATUS_BRIDGE_HELD, 4, 15},
};

const StatusRow* Row(int status) {
    for (const StatusRow& r : kRows)
        if (r.status == status) return &r;
    return nullptr;
}

bool Listable(int status) { return status >= CN_BLA_STATUS_ALERTING && status <= CN_BLA_STATUS_BRIDGE_HELD; }

}  // namespace

int SCAStatusPriority(int status) {
    const StatusRow* r = Row(status);
    return r ? r->priority : 1000;
}

int SCAStatusLightType(int status) {
    const StatusRow* r = Row(status);
    return r ? r->lightType : 0;
}

CSCAStatusManager::~CSCAStatusManager() {
    ClearListed();
    delete[] m_peAppearanceStatus;
}

void CSCAStatusManager::ClearListed() {
    for (SCA_Info* info : m_listScaInfo) delete info;
    m_listScaInfo.clear();
}

void CSCAStatusManager::InitBSSCAManager(int account) {
    m_iAccount = account;
    delete[] m_peAppearanceStatus;
    m_iAppearanceNum = kStep;
    m_peAppearanceStatus = new BLF_STATUS_CODE[kStep];
    for (int i = 0; i < kStep; ++i) m_peAppearanceStatus[i] = CN_BLA_STATUS_UNKOWN;
    ClearListed();
}

void CSCAStatusManager::Grow() {
    BLF_STATUS_CODE* grown = new BLF_STATUS_CODE[m_iAppearanceNum + kStep];
    for (int i = 0; i < m_iAppearanceNum + kStep; ++i)
        grown[i] = i < m_iAppearanceNum ? m_peAppearanceStatus[i] : CN_BLA_STATUS_IDLE;
    delete[] m_peAppearanceStatus;
    m_peAppearanceStatus = grown;
    m_iAppearanceNum += kStep;
}

void CSCAStatusManager::SetStatus2Array(int index, BLF_STATUS_CODE status) {
    app_log(kLogModule, 6, "CSCAStatusManager::SetStatus2Array index(%d) m_iAppearanceNum(%d)\n", index,
            m_iAppearanceNum);
    // The reader bounds the index, so growth is bounded too.
    if (index < 1 || index > kMaxAppearanceIndex) return;
    while (index > m_iAppearanceNum) Grow();
    m_peAppearanceStatus[index - 1] = status;
}

bool CSCAStatusManager::ParseSCANotify(const char* text, size_t size) {
    if (!text || !size || !*text) return false;
    ClearListed();
    for (int i = 0; i < m_iAppearanceNum; ++i) m_peAppearanceStatus[i] = CN_BLA_STATUS_IDLE;
    for (const CallInfoAppearance& a : ReadCallInfo(text, size)) {
        SetStatus2Array(a.index, a.status);
        if (!Listable(a.status)) continue;
        SCA_Info* info = new SCA_Info;
        info->index = a.index;
        info->display = a.display.c_str();
        info->uri = a.uri.c_str();
        info->status = a.status;
        m_listScaInfo.push_back(info);
        app_log(kLogModule, 6, "[SCA] Add ScaInfo: index[%d] status[%d] display[%s] uri[%s]\n", a.index, a.status,
                a.display.c_str(), a.uri.c_str());
    }
    return true;
}

BLF_STATUS_CODE CSCAStatusManager::GetStatusByIndex(int index) const {
    for (int i = 0; i < m_iAppearanceNum; ++i)
        app_log(kLogModule, 7, "m_peAppearanceStatus[%d] = [%d]\n", i, m_peAppearanceStatus[i]);
    app_log(kLogModule, 6, "CSCAStatusManager::GetStatusByIndex(%d) m_iAppearanceNum(%d)\n", index, m_iAppearanceNum);
    return index >= 1 && index <= m_iAppearanceNum ? m_peAppearanceStatus[index - 1] : CN_BLA_STATUS_UNKOWN;
}

int CSCAStatusManager::GetFirstFreeIndex() {
    for (int i = 0; i < m_iAppearanceNum; ++i)
        app_log(kLogModule, 7, "m_peAppearanceStatus[%d] = [%d]\n", i, m_peAppearanceStatus[i]);
    if (!m_peAppearanceStatus || m_peAppearanceStatus[0] == CN_BLA_STATUS_UNKOWN) return 0;
    for (int i = 0; i < m_iAppearanceNum; ++i)
        if (m_peAppearanceStatus[i] == CN_BLA_STATUS_IDLE) return i + 1;
    const int next = m_iAppearanceNum + 1;
    Grow();
    return next;
}

void CSCAStatusManager::SetFreeIndex(int index) {
    if (index >= 1 && index <= m_iAppearanceNum) m_peAppearanceStatus[index - 1] = CN_BLA_STATUS_IDLE;
}

BLF_STATUS_CODE CSCAStatusManager::GetHighSCAStatus() const {
    BLF_STATUS_CODE high = CN_BLA_STATUS_IDLE;
    for (int i = 0; i < m_iAppearanceNum; ++i)
        if (SCAStatusPriority(m_peAppearanceStatus[i]) < SCAStatusPriority(high)) high = m_peAppearanceStatus[i];
    return high;
}

bool CSCAStatusManager::BeShowSharedCalls() const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->status != CN_BLA_STATUS_HELD_PRIVATE) return true;
    return false;
}

const SCA_Info* CSCAStatusManager::GetScaInfoByIndex(int index) const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->index == index) return info;
    return nullptr;
}

const SCA_Info* CSCAStatusManager::GetFirstInfoByStatus(BLF_STATUS_CODE status) const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->status == status) return info;
    return nullptr;
}

}  // namespace sca
