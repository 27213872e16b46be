/*
 * Keeps the redial count, interval and status outside the routines, so that they outlast each
 * redialled call.
 */
#include "AutoRedialManager.h"

#include "config/config_parser.h"

void CAutoRedialManager::LoadConfig() {
    m_iRemain = configParser_GetConfigInt("AutoRedialTimes");
    m_iInterval = configParser_GetConfigInt("AutoRedialInterval");
}

// Read on each call, so a changed switch takes effect at once.
bool CAutoRedialManager::BeAllowAutoRedial() const { return configParser_GetConfigInt("AutoRedialSwitch") == 1; }

// Not a plain query: a true answer also resets the status to idle.
bool CAutoRedialManager::BeCountDownFinished() {
    if (BeAllowAutoRedial() && m_eStatus == AUTOREDIAL_COUNTDOWN && m_iRemain <= 0) {
        m_eStatus = AUTOREDIAL_IDLE;
        return true;
    }
    return false;
}

void CAutoRedialManager::StopAutoRedial(bool force) {
    if (force || (BeAllowAutoRedial() && m_eStatus != AUTOREDIAL_COUNTDOWN)) m_eStatus = AUTOREDIAL_IDLE;
}

CAutoRedialManager* GetAutoRedialManagerInstance() {
    static CAutoRedialManager manager;
    return &manager;
}
