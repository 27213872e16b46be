/*
 * Keeps the state of the expansion-module chain in step with the device. InitRavo opens the
 * device, starts the reader thread and takes a first census; RavoKeyScan then decodes one event
 * per read and passes it to ScanEvent, which posts messages and leaves the GUI work to their
 * receiver. OnRavoInsert sets a new module's contrast and backlight, raises the count and leaves
 * the redraw to OnTimer, while OnRavoRemove asks the driver for the count again. Handle, module
 * count and chain type are used from more than one thread and are therefore atomics.
 */
#include "RavoHelper.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DssKeyManager.h"
#include "DssKeyModule.h"
#include "RavoDrawThread.h"
#include "RavoRecords.h"
#include "Setting/setting_api.h"
#include "VoiceChannel/voice_api.h"
#include "device/backlight.h"
#include "device/devio.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/app_hooks.h"
#include "gui/dsskey_ui.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"

namespace {
constexpr int kNotOpen = -14;
constexpr int kLongPressMs = 3000;
constexpr unsigned kReadBackOffMs = 100;

void PostToDalmor(UINT id, int w, int l) {
    msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), id, RIR_WPARAM_OF(w), (LPARAM)(l));
}
void PostCount(int count) {
    msgPostMsgToThread(msgGetThreadByName("app_sipServer"), SIP_MSG_RAVO_COUNT, RIR_WPARAM_OF(count), 0);
}
// A range test, so it relies on the three key-module types being neighbours in the enum; a type
// added between them would pass as a key module too.
bool IsKeyModule(int kind) { return kind >= DMT_RAVO38_MODULE && kind <= DMT_RAVO40_MODULE; }
}  // namespace

// One type stands for the whole chain. The reader thread sets it in ScanEvent, while InitRavo,
// OnScanMessage and the reset hook write it as well.
std::atomic<int> CRavoHelper::m_eCurrentRavoType{DMT_NON};

CRavoHelper* GetRavoHelperInstance() {
    static CRavoHelper helper;
    return &helper;
}

CRavoHelper::CRavoHelper() {
    // A re-created platform has no device open: the key-scan thread ended
    // with its descriptor.
    host::AddResetHook([this] {
        // A negative handle sends the next InitRavo through its open branch again, which is also
        // the only place that starts a new reader thread.
        m_iRavoHandle = -1;
        m_iRavoModuleNum = 0;
        m_eCurrentRavoType = DMT_NON;
    });
}

DSSKEY_MODULE_TYPE CRavoHelper::Translate(int driverKind) { return (DSSKEY_MODULE_TYPE)ravo::TranslateKind(driverKind); }

int CRavoHelper::MapRavoKeyCode(DSSKEY_MODULE_TYPE kind, int module, int code) {
    return ravo::MapKeyCode(kind, module, code);
}

// Modules are numbered from 0 without gaps, so an index is on line exactly when it is below the
// count; with a count of 2, indexes 0 and 1 are.
bool CRavoHelper::IsRavo52OnLine(int index) const {
    return index >= 0 && index < ravo::kMaxModules && index < GetRavoModuleNum();
}

int CRavoHelper::Command(int nr, ravo_dev::CmdBlock& block) {
    int fd = GetRavoHandle();
    if (fd < 0) return kNotOpen;
    return devio_ioctl(fd, ravo_dev::Request(nr), &block);
}

int CRavoHelper::ModuleCommand(int nr, int module, int page) {
    ravo_dev::CmdBlock b{};
    b.module = (uint16_t)module;
    b.page = (uint16_t)page;
    return Command(nr, b);
}

int CRavoHelper::RawPage(int value) {
    int fd = GetRavoHandle();
    if (fd < 0) return kNotOpen;
    // The integer itself travels in the pointer argument, with no memory behind it. Going through
    // intptr_t keeps the conversion well-formed where pointers are wider than int.
    return devio_ioctl(fd, ravo_dev::kRawPageRequest, (void*)(intptr_t)value);
}

int CRavoHelper::ReadCount() {
    ravo_dev::CmdBlock b{};
    // A closed device and a failed command both read as 0 modules, so callers see an empty chain
    // and need no error path.
    return Command(ravo_dev::CMD_COUNT, b) < 0 ? 0 : (int)b.value;
}

DSSKEY_MODULE_TYPE CRavoHelper::GetRavoTypeFromDriver(int module) {
    ravo_dev::CmdBlock b{};
    b.module = (uint16_t)module;
    printf("------------------ %d -------%d \n", GetRavoHandle(), module);
    // Stays 0 when the command fails, so a failed query translates like driver kind 0.
    int driverKind = 0;
    if (Command(ravo_dev::CMD_KIND, b) >= 0) {
        driverKind = (int)b.value;
        printf("------------------ %d \n", driverKind);
    }
    DSSKEY_MODULE_TYPE type = Translate(driverKind);
    DSSKEY_INFO("GetRavoTypeFromDriver: TYPE [%d]->%d\n", driverKind, (int)type);
    return type;
}

void CRavoHelper::InitRavo() {
    // Static because the thread goes on using the object after InitRavo has returned.
    static CRavoDrawThread draw;
    // Launched again after a platform reset; a running one stays.
    rirGetProcessLocal()->LaunchLocalThread(&draw);
    if (GetRavoHandle() < 0) {
        int fd = devio_open("/dev/ravo0", O_RDWR);
        DSSKEY_INFO("[DSSKEY] open /dev/ravo0 [%d]\n", fd);
        if (fd < 0) {
            DSSKEY_WARN("[DSSKEY] open /dev/ravo0 err\n");
            return;
        }
        // The handle must be stored before the thread starts, since RavoKeyScan fetches it for its
        // very first read.
        SetRavoHandle(fd);
        chCreateThread(RavoKeyScan, nullptr, -1);
        DSSKEY_INFO("[DSSKEY][InitRavo]\n");
    }
    // Reached on every successful call, also when the device was already open, so calling InitRavo
    // again takes a new census without a second reader thread.
    int count = ReadCount();
    int chainKind = -1, lastKind = -1;
    for (int i = 0; i < count; ++i) {
        ModuleCommand(ravo_dev::CMD_INIT, i);
        ModuleCommand(ravo_dev::CMD_PAGE, i, 0);
        ravo_dev::CmdBlock b{};
        b.module = (uint16_t)i;
        int driverKind = Command(ravo_dev::CMD_KIND, b) < 0 ? 0 : (int)b.value;
        lastKind = driverKind;
        if (driverKind == 2) {
            PostToDalmor(PHONE_MSG_EHS_INSERT, i, 0);
            if (chainKind < 0) chainKind = driverKind;
            // The adapter ends the walk: nothing behind it is initialised or compared with the
            // chain's kind.
            break;
        }
        if (chainKind < 0) {
            chainKind = driverKind;
        } else if (driverKind != chainKind) {
            // A chain holds a single kind, and the first module that differs cuts it off. With
            // driver kinds 0, 0, 1 the loop stops at i = 2 and the count becomes 2.
            count = i;
            break;
        }
    }
    m_eCurrentRavoType = chainKind < 0 ? (int)DMT_NON : (int)Translate(chainKind);
    m_iRavoModuleNum = count;
    PostCount(count);
    if (count > 0) msgBroadpostThreadMsg(BROAD_MSG_RAVO_STATUS, RIR_WPARAM_OF(lastKind), (LPARAM)(count));
}

void* CRavoHelper::RavoKeyScan(void*) {
    CRavoHelper* self = GetRavoHelperInstance();
    // Without "app_Dalmor" there is nobody to post to and the thread ends at once, so that thread
    // has to exist before InitRavo opens the device.
    if (!msgGetThreadByName("app_Dalmor")) return nullptr;
    for (;;) {
        unsigned char buf[ravo_dev::kEventSize];
        // The handle is fetched anew on each pass instead of being kept in a local, so a changed
        // descriptor is seen at the next read.
        ssize_t n = devio_read(self->GetRavoHandle(), buf, sizeof buf);
        // The descriptor is gone (closed under the reader): the driver stops.
        if (n < 0 && errno == EBADF) return nullptr;
        ravo::DeviceEvent e;
        if (!ravo::DecodeDeviceEvent(buf, (long)n, e)) {
            DSSKEY_WARN("[RavoHelper] bad read [%d]\n", (int)n);
            // Other read errors land here too, because a size of -1 fails the decoder's length
            // test. The pause keeps a read that fails again and again from spinning the thread.
            plat_time::RealTimeWait(kReadBackOffMs);
            continue;
        }
        self->ScanEvent(e.module, e.event, e.row, e.column);
    }
}

void CRavoHelper::ScanEvent(int module, int event, int row, int column) {
    // Indexes of 6 and above are dropped for the events that address a module. A removal passes,
    // as OnScanMessage compares its index with the EHS index and the module count before using it.
    if (module >= ravo::kMaxModules && (event == ravo_dev::EV_READY || event == ravo_dev::EV_KEY_DOWN ||
                                        event == ravo_dev::EV_KEY_UP)) {
        DSSKEY_WARN("[RavoHelper]ravo %d out of range, event %d ignored\n", module, event);
        return;
    }
    switch (event) {
        case ravo_dev::EV_REMOVED:
            DSSKEY_INFO("[RavoHelper]ravo %d plug out...\n", module);
            // The EHS-port test runs on "app_Dalmor", beside the voice channel.
            PostToDalmor(DSSKEY_MSG_RAVO_PULLED, module, GetCurrentRavoType());
            break;
        case ravo_dev::EV_PLUGGED:
            DSSKEY_INFO("[RavoHelper]ravo %d plug in...\n", module);
            break;
        case ravo_dev::EV_KEY_DOWN:
        case ravo_dev::EV_KEY_UP: {
            DSSKEY_INFO("[RavoHelper]ravo %d key press...[%d]\n", module, GetRavoModuleNum());
            // Keys count only once the module has been taken in, that is, when InitRavo or
            // OnRavoInsert has raised the count above its index.
            if (module >= GetRavoModuleNum()) break;
            // The form MapKeyCode expects: row 2, column 1 gives 513, which it splits back into 2
            // and 1 and turns into key 5 of the module.
            int code = row * 256 + column;
            bool up = event == ravo_dev::EV_KEY_UP;
            DSSKEY_INFO("[DSSKEY] [eType:%d][hop:%d][row:%d][col:%d][index:%d] [%s]\n", (int)GetCurrentRavoType(),
                        module, row, column, code, up ? "UP" : "Down");
            PostToDalmor(PHONE_MSG_RAVO_KEY, MapRavoKeyCode(GetCurrentRavoType(), module, code), up ? 1 : 0);
            break;
        }
        case ravo_dev::EV_READY: {
            DSSKEY_INFO("[RavoHelper]ravo %d ready...\n", module);
            ModuleCommand(ravo_dev::CMD_INIT, module);
            // A running test keeps whatever page it has put on the display; OnTimer makes the same
            // exception.
            if (!TestMode_IsTestRunning()) ModuleCommand(ravo_dev::CMD_PAGE, module, 0);
            DSSKEY_MODULE_TYPE kind = GetRavoTypeFromDriver(module);
            // The adapter reports ready like a module but has no keys, so it leaves through its
            // own message before it can influence the chain type.
            if ((int)kind == ravo::kEhsAdapterType) {
                PostToDalmor(PHONE_MSG_EHS_INSERT, module, 0);
                break;
            }
            int none = DMT_NON;
            // Sets the type only while it is still DMT_NON, in one atomic step. The expected value
            // needs a variable of its own, because a failed exchange overwrites it with the type
            // found.
            m_eCurrentRavoType.compare_exchange_strong(none, (int)kind);
            // A later module of another kind is logged and not announced, which keeps one type
            // valid for every module in the count.
            if (module != 0 && kind != GetCurrentRavoType()) {
                DSSKEY_INFO("Current RavoType:%d, New RavoType:%d\n", (int)GetCurrentRavoType(), (int)kind);
                break;
            }
            PostToDalmor(PHONE_MSG_RAVO_INSERT, module, kind);
            break;
        }
        case ravo_dev::EV_EHS_KEY:
            PostToDalmor(DSSKEY_MSG_EHS_KEY, module, 0);
            break;
        default:
            break;
    }
}

// Returns 1 for the two messages it consumes and 0 for others, so the caller can pass those on.
int CRavoHelper::OnScanMessage(msgObject& msg) {
    CRavoHelper* self = GetRavoHelperInstance();
    int index = (int)msg.wParam;
    if (msg.message == DSSKEY_MSG_EHS_KEY) {
        voice_EHSOnKeyPressed();
        return 1;
    }
    if (msg.message != DSSKEY_MSG_RAVO_PULLED) return 0;
    // The adapter shares the index space of the modules, so it has to be ruled out before the
    // index is treated as a key module.
    if (index == voice_GetEHSIndex()) {
        PostToDalmor(PHONE_MSG_EHS_REMOVE, index, 0);
        return 1;
    }
    if (index < self->GetRavoModuleNum()) PostToDalmor(PHONE_MSG_RAVO_REMOVE, index, (int)msg.lParam);
    // Without module 0 the chain is gone; clearing the type lets the next module that reports
    // ready decide it afresh.
    if (index == 0) m_eCurrentRavoType = DMT_NON;
    return 1;
}

void CRavoHelper::OnRavoInsert(int index, DSSKEY_MODULE_TYPE kind) {
    if (!IsKeyModule(kind)) return;
    DSSKEY_INFO("[DSSKEY][OnRavoInsert] Ravo[%d] INSERT!\n", index);
    if (index < 0 || index >= ravo::kMaxModules) return;
    // An index below the count was already taken in, by InitRavo for instance, and is not set up a
    // second time.
    if (IsRavo52OnLine(index)) {
        DSSKEY_INFO("TalkLogic: Ravo52[%d] is inserted!\n", index);
        return;
    }
    RIR_MsgQueueHelper::chThreadBase* draw = msgGetThreadByName(CRavoDrawThread::kName);
    // Index and level as two ints make up the 8-byte record that DecodeDrawRequest demands for
    // contrast and backlight. Contrast level 6 is sent as 60.
    int contrast[2] = {index, Setting_GetCurrentContrastLevel() * 10};
    msgPostMsgToThreadEx(draw, RAVO_MSG_DRAW, ravo::OP_CONTRAST, 0, (int)sizeof contrast, contrast);
    int light[2] = {index, BackLightManager::GetRavoLightValueByLevel(Setting_GetCurrentBacklightLevel())};
    msgPostMsgToThreadEx(draw, RAVO_MSG_DRAW, ravo::OP_BACKLIGHT, 0, (int)sizeof light, light);
    m_iRavoModuleNum = index + 1;
    // The redraw waits for the timer, and OnTimer then covers all modules below the new count in
    // one pass.
    timerSetThreadTimer((UINT_PTR)&m_iRefreshInterval, m_iRefreshInterval);
}

bool CRavoHelper::OnTimer(UINT_PTR id) {
    if (id != (UINT_PTR)&m_iRefreshInterval) return false;
    // Makes the refresh a one-shot; the next insert starts the timer again.
    timerKillThreadTimer(id);
    bool testMode = TestMode_IsTestRunning();
    DSSKEY_MODULE_TYPE kind = GetCurrentRavoType();
    int count = GetRavoModuleNum();
    for (int i = 0; i < count; ++i) {
        ModuleCommand(ravo_dev::CMD_INIT, i);
        if (!testMode)
            ModuleCommand(ravo_dev::CMD_PAGE, i, 0);
        else
            DSSKEY_INFO("In TestMode skip\n");
        GetDsskeyManagerInstance()->RefeshDssKeyCache(kind, i);
    }
    if (!testMode)
        dsskeyUI_RefreshRavo();
    else
        DSSKEY_INFO("In TestMode skip dsskeyUI_RefreshRavo\n");
    DSSKEY_INFO("m_iRavoModuleNum [%d][%d]\n", (int)kind, count);
    PostCount(count);
    msgBroadpostThreadMsg(BROAD_MSG_RAVO_STATUS, RIR_WPARAM_OF(kind), (LPARAM)(count));
    return true;
}

void CRavoHelper::OnRavoRemove(int index, DSSKEY_MODULE_TYPE kind) {
    (void)index;
    if (!IsKeyModule(kind)) return;
    // The driver is asked for the count because pulling one module can take others with it; the
    // index alone would not tell how many remain.
    int count = ReadCount();
    m_iRavoModuleNum = count;
    DSSKEY_INFO("[DSSKEY][OnRavoRemove][%d] REMOVE,ravo num = %d\n", count, count);
    DSSKEY_INFO("[DSSKEY]: Ravo52[%d] has been pulled out!\n", count);
    msgBroadpostThreadMsg(BROAD_MSG_RAVO_STATUS, RIR_WPARAM_OF(GetCurrentRavoType()), (LPARAM)(count));
}

void CRavoHelper::On_RavoKeyPress(int key) {
    DSSKEYINFO address(key);
    DSSKEY_INFO("[DSSKEY] Ravo[%d] Press!\n", address.RavoIndex());
    CDssKeyModule* set = GetDsskeyManagerInstance()->GetDssKeyModule(GetCurrentRavoType(), address.RavoIndex());
    if (set) set->StartLongPress(address);
}

// The key's action runs on release, and only while the module's long-press status is still set.
// False means the release was not used: module off line, no key set or no press being timed.
bool CRavoHelper::On_RavoKeyRelease(DSSKEYINFO key) {
    int module = key.RavoIndex();
    if (module < 0 || module >= GetRavoModuleNum()) return false;
    CDssKeyModule* set = GetDsskeyManagerInstance()->GetDssKeyModule(GetCurrentRavoType(), module);
    if (!set || !set->GetRavoLPTimerStatus()) return false;
    if (set->LongPressKey().valid()) {
        timerKillThreadTimer(set->LongPressTimerId());
        set->SetRavoLPTimerStatus(false);
    }
    // The long-press state is cleared before the key acts, so the action starts with no press
    // pending.
    set->ClearLongPressKey();
    return set->OnKeyPress(key.KeyIndex());
}

int dsskey_EHSCtrl(int port, int operation) {
    // Zeroed first, so the fields not set here reach the driver as 0. The result is Command's,
    // including the negative code for a closed device.
    ravo_dev::CmdBlock b{};
    b.module = (uint16_t)port;
    b.value = (uint32_t)operation;
    return GetRavoHelperInstance()->Command(ravo_dev::CMD_EHS, b);
}
