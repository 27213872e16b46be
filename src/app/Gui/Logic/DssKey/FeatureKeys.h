// The call-feature keys: features not tied to one call of the key (hold,
// transfer, conference, DND, forward, DTMF, recording, prefix, ...). None is
// bound to a session. Included by dsskey_api.h: call control casts to the
// record keys.
#pragma once

// The key without function: a press is taken only while no call exists.
class __attribute__((visibility("default"))) CDssKeyNA : public CDssKey {
public:
    CDssKeyNA();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyConf : public CDssKey {
public:
    CDssKeyConf();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyTransfer : public CDssKey {
public:
    CDssKeyTransfer();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

// Hold, group listening, public and private hold: one UI action each on the
// focused call.
class __attribute__((visibility("default"))) CDssKeyHold : public CDssKey {
public:
    CDssKeyHold();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyGroupListen : public CDssKey {
public:
    CDssKeyGroupListen();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyPublicHold : public CDssKey {
public:
    CDssKeyPublicHold();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyPrivateHold : public CDssKey {
public:
    CDssKeyPrivateHold();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

// DND and forward switch their feature; their lamps show it.
class __attribute__((visibility("default"))) CDssKeyDND : public CDssKey {
public:
    CDssKeyDND();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyForward : public CDssKey {
public:
    CDssKeyForward();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyCallReturn : public CDssKey {
public:
    CDssKeyCallReturn();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeySMS : public CDssKey {
public:
    CDssKeySMS();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

// Types its value into the GUI's input, one character per interval.
class __attribute__((visibility("default"))) CDssKeyCustom : public CDssKey {
public:
    CDssKeyCustom();
    ~CDssKeyCustom() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    bool OnTimer(UINT_PTR id) override;
    // What the focused call is to the key: 0 none to send to, 1 early media,
    // 2 talking, 5 conference being set up, 6 network conference, 7 held
    // here, 8 held by the far end.
    int GetCustomStatus();

private:
    void Stop();

    int m_iCustomStatus = 0;
    int m_iInterval = 180;  // its address is the timer id
    int m_iPosition = -1;
    bool m_bTimerSet = false;
};

class __attribute__((visibility("default"))) CDssKeyRecord : public CDssKey {
public:
    CDssKeyRecord();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyURLRecord : public CDssKey {
public:
    CDssKeyURLRecord();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDssKeyPrefix : public CDssKey {
public:
    CDssKeyPrefix();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};
