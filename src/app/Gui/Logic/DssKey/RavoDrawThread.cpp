/*
 * Carries out drawing requests for the modules on a thread of its own. TryThreadMessage answers
 * the thread's housekeeping messages and hands RAVO_MSG_DRAW to OnRavoMsgCtrl, which decodes the
 * message into a DrawRequest and sends the matching device commands through the shared
 * CRavoHelper. What neither of them takes goes on to chThreadLocal.
 */
#include "RavoDrawThread.h"

#include "RavoHelper.h"
#include "RavoRecords.h"
#include "dsskey_log.h"
#include "gui/app_hooks.h"
#include "msgdefs/msgdefs.h"

namespace {
constexpr int kBusyIdleMs = 100;
constexpr int kQuietIdleMs = 1000;
constexpr int kIconRow = 9;

int Icon(CRavoHelper* h, int module, int page, int row, int column, int icon) {
    // Zeroed first, so the fields an icon does not use, such as text and length, go out as 0.
    ravo_dev::CmdBlock b{};
    b.module = (uint16_t)module;
    b.page = (uint16_t)page;
    b.row = (uint16_t)row;
    b.column = (uint16_t)column;
    b.value = (uint32_t)icon;
    return h->Command(ravo_dev::CMD_ICON, b);
}
}  // namespace

int CRavoDrawThread::TryThreadMessage(msgObject& msg) {
    switch (msg.message) {
        case TM_INIT:
        case TM_QUIT:
            return 1;
        case TM_IDLE:
            // The idle answer is 100 with at least one module present and 1000 with none.
            msg.lResult = GetRavoHelperInstance()->GetRavoModuleNum() > 0 ? kBusyIdleMs : kQuietIdleMs;
            return 1;
        case RAVO_MSG_DRAW:
            if (OnRavoMsgCtrl(msg)) return 1;
            break;
        default:
            break;
    }
    return chThreadLocal::TryThreadMessage(msg);
}

// False only for a record that could not be used, which then reaches the base handler. An unknown
// operation counts as handled, and so does a request skipped because its module is not on line.
bool CRavoDrawThread::OnRavoMsgCtrl(msgObject& msg) {
    CRavoHelper* h = GetRavoHelperInstance();
    ravo::DrawRequest r;
    ravo::DrawDecode d =
        ravo::DecodeDrawRequest((int)msg.wParam, (long)msg.lParam, msg.GetExtraData(), msg.GetExtraSize(), r);
    if (d == ravo::DrawDecode::Unknown) return true;
    if (d == ravo::DrawDecode::Dropped) {
        DSSKEY_INFO("RAVO_MSG_DRAW %d: record of %d bytes dropped\n", r.op, msg.GetExtraSize());
        return false;
    }
    // Asked once for the operations that address a module's keys or screen; contrast and backlight
    // are sent without it.
    bool counted = h->IsRavo52OnLine(r.module);
    ravo_dev::CmdBlock b{};
    b.module = (uint16_t)r.module;
    switch (r.op) {
        case ravo::OP_LED:
            if (!counted) break;
            DSSKEY_INFO("EXT_LED_CTRL: index:%d, row:%d, col:%d\n", r.module, r.row, r.column);
            b.row = (uint16_t)r.row;
            b.column = (uint16_t)r.column;
            b.value = (uint32_t)r.value;
            h->Command(ravo_dev::CMD_LED, b);
            break;
        case ravo::OP_LCD:
            // Text is also held back while a test runs or the device handle is negative, so that
            // neither the text nor the page icon after it is sent.
            if (TestMode_IsTestRunning() || h->GetRavoHandle() < 0 || !counted) break;
            DSSKEY_INFO("EXT_LCD_DISPLAY:%d, %d, %d, %d, %d, %d, %d, %d\n", r.placement, r.module, r.page, r.row,
                        r.column, r.attribute, (int)r.flags, r.textSize);
            // The precision limits the logged text to deviceLen bytes, the same length the command
            // sends.
            DSSKEY_INFO("[DSSKEY] %d, %d, %d, %d, 0x%x, %.*s\n", r.row, r.column, r.grade, r.position, r.flags,
                        r.deviceLen, r.text);
            b.flags = r.flags;
            b.page = (uint16_t)r.page;
            b.row = (uint16_t)r.row;
            b.column = (uint16_t)r.column;
            b.length = (uint16_t)r.deviceLen;
            b.value = (uint32_t)r.attribute;
            b.text = r.text;
            h->Command(ravo_dev::CMD_LCD, b);
            // Each text is followed by the page icon in row 9, column 1: 15 for page 0 and 16 for
            // other pages.
            Icon(h, r.module, r.page, kIconRow, 1, r.page == 0 ? 15 : 16);
            break;
        case ravo::OP_CONTRAST:
            DSSKEY_INFO("set contrast!! [%d]\n", r.value);
            b.value = (uint32_t)r.value;
            h->Command(ravo_dev::CMD_CONTRAST, b);
            break;
        case ravo::OP_BACKLIGHT:
            b.value = (uint32_t)r.value;
            h->Command(ravo_dev::CMD_BACKLIGHT, b);
            break;
        case ravo::OP_SCREEN_SWITCH: {
            if (!counted) break;
            // The two module types switch pages differently, so the type is looked up for each
            // request; with another type nothing is sent.
            DSSKEY_MODULE_TYPE kind = CRavoHelper::GetCurrentRavoType();
            DSSKEY_INFO("On EXT_SCREEN_SWITCH:eType:%d, iRavoIndex:%d, iPage:%d, iRow:%d, iIcon:%d\n", (int)kind,
                        r.module, r.page, r.row, r.value);
            if (kind == DMT_RAVO40_MODULE) {
                h->ModuleCommand(ravo_dev::CMD_PAGE, r.module, r.page);
                Icon(h, r.module, r.page, r.row, 1, r.value);
            } else if (kind == DMT_RAVO39_MODULE) {
                // Here module and page form one number with four pages to a module: module 2, page
                // 1 gives 9. No icon is drawn.
                h->RawPage(r.module * 4 + r.page);
            }
            break;
        }
        case ravo::OP_STATE_ICON:
            if (TestMode_IsTestRunning() || !counted) break;
            DSSKEY_INFO("[DSSKEY] EXT_STATE_ICON iPage=[%d] iRavoIndex=[%d] eIconType=[%d]\n", r.page, r.module,
                        r.value);
            Icon(h, r.module, r.page, r.row, r.column, r.value);
            break;
        default:
            break;
    }
    return true;
}
