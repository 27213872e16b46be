// The expansion-module driver: owns "/dev/ravo0", counts and identifies the
// modules, runs the key-scan thread and, on "app_Dalmor", takes modules in and
// out, refreshes them and tells a short key press from a long one.
#pragma once

#include <atomic>

#include "device/ravo_dev.h"
#include "dsskey_types.h"
#include "rir/rir_msg.h"


class CRavoHelper {
public:
    CRavoHelper();

    void InitRavo();
    int GetRavoModuleNum() const { return m_iRavoModuleNum.load(); }
    static DSSKEY_MODULE_TYPE GetCurrentRavoType() { return (DSSKEY_MODULE_TYPE)m_eCurrentRavoType.load(); }
    int GetRavoHandle() const { return m_iRavoHandle.load(); }
    void SetRavoHandle(int fd) { m_iRavoHandle = fd; }
    bool IsRavo52OnLine(int index) const;
    DSSKEY_MODULE_TYPE GetRavoTypeFromDriver(int module);

    void OnRavoInsert(int index, DSSKEY_MODULE_TYPE kind);
    void OnRavoRemove(int index, DSSKEY_MODULE_TYPE kind);
    bool OnTimer(UINT_PTR id);
    void On_RavoKeyPress(int key);
    bool On_RavoKeyRelease(DSSKEYINFO key);

    static int MapRavoKeyCode(DSSKEY_MODULE_TYPE kind, int module, int code);
    static DSSKEY_MODULE_TYPE Translate(int driverKind);
    static void* RavoKeyScan(void*);
    // What the key-scan thread posts to "app_Dalmor": a pulled module and the EHS key.
    static int OnScanMessage(msgObject& msg);

    // One device command with a block the caller zeroed and filled; -14 while
    // the device is closed (descriptor 0 is a valid one).
    int Command(int nr, ravo_dev::CmdBlock& block);
    // A command that sets only the module (and the page).
    int ModuleCommand(int nr, int module, int page = 0);
    // The raw page request of the driver kind 1: the value in place of a block.
    int RawPage(int value);

private:
    int ReadCount();
    void ScanEvent(int module, int event, int row, int column);

    std::atomic<int> m_iRavoModuleNum{0};
    std::atomic<int> m_iRavoHandle{-1};
    int m_iRefreshInterval = 1500;  // its address is the refresh timer's id
    static std::atomic<int> m_eCurrentRavoType;
};

CRavoHelper* GetRavoHelperInstance();
