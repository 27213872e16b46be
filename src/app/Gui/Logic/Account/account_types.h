// Account states and call media types as the whole system passes them around.
#pragma once

// Registration state of an account. Other subsystems carry values of their
// own through this type (-1, 6, 10), so it has a fixed int representation.
enum LINE_STATE : int {
    LS_DISABLE = 0,           // disabled or logged off
    LS_SIP_STATE_1 = 1,       // the SIP stack's own; shown like 8
    LS_REGISTERED = 2,        // registered
    LS_REGISTER_FAILED = 3,   // registration failed, or the network is down
    LS_REGISTERING = 4,       // loaded and enabled, no report yet
    LS_DEFAULT_ACCOUNT = 5,   // registered and the default account
    LS_SIP_STATE_8 = 8,       // the SIP stack's own; shown like 1
    LS_SIP_STATE_9 = 9,       // the SIP stack's own; clears the voice-mail indication
};

// Media type of a call; -1 asks for the account's default call mode.
enum CALL_AV_TYPE : int {
    CALL_AV_DEFAULT = -1,
    CALL_AV_TYPE_0 = 0,
    CALL_AV_TYPE_1 = 1,
    CALL_AV_TYPE_2 = 2,
    CALL_AV_PSTN = 3,  // the analogue line's fixed mode
};
