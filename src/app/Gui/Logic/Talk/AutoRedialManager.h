// The process-wide auto-redial state and settings.
#pragma once

// Idle becomes prompt when the screen first opens, prompt becomes countdown on send or confirm,
// and cancelling, a prompt timeout, a failed dial or a spent count lead back to idle.
enum AUTOREDIAL_STATUS { AUTOREDIAL_IDLE = 0, AUTOREDIAL_PROMPT = 1, AUTOREDIAL_COUNTDOWN = 2 };

class CAutoRedialManager {
public:
    CAutoRedialManager() { LoadConfig(); }
    void LoadConfig();
    void Init() { LoadConfig(); }
    bool BeAllowAutoRedial() const;
    AUTOREDIAL_STATUS GetStatus() const { return m_eStatus; }
    void SetStatus(AUTOREDIAL_STATUS s) { m_eStatus = s; }
    int GetRedialInterval() const { return m_iInterval; }
    int GetRemainRedialTimes() const { return m_iRemain; }
    // No lower bound here; BeCountDownFinished tests for zero or less.
    void DescreaseTimers() { --m_iRemain; }
    bool BeCountDownFinished();
    void StopAutoRedial(bool force);

private:
    int m_iRemain = 0;
    int m_iInterval = 0;
    AUTOREDIAL_STATUS m_eStatus = AUTOREDIAL_IDLE;
};

CAutoRedialManager* GetAutoRedialManagerInstance();
