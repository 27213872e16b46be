// The expansion modules' drawing thread: LCD texts, lamps, icons, pages,
// contrast and backlight requests turned into device commands off "app_Dalmor".
#pragma once

#include "rir/rir_msg.h"

class CRavoDrawThread : public RIR_MsgQueueHelper::chThreadLocal {
public:
    static constexpr const char* kName = "ravo_draw_thead";
    CRavoDrawThread() : chThreadLocal(kName) {}
    int TryThreadMessage(msgObject& msg) override;
    bool OnRavoMsgCtrl(msgObject& msg);
};
