/*
 * Moves the video settings of an account line, and the two TV settings, between the pages' records
 * and the configuration. The controller checks the model, the record and the line, then passes the
 * values field by field to the model, which turns them into configuration keys. The TV values are
 * numbered differently on the page and in storage, so they are converted in both directions, and a
 * change of them is also announced by message.
 */
#include "VideoController.h"

#include "PageKeys.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace NS_SETTING {

namespace {
void SetLine(const char* key, int line, int value) { WriteInt(AccountKey(key, line), value); }
int LineInt(const char* key, int line) { return KeyInt(AccountKey(key, line)); }

// The inverse of the read mapping: stored 0 shows as 2, and a shown 0 (any
// stored value but 0 and 1) is stored as 2, so a page opened and saved
// unchanged shows what it showed.
int SwapZeroTwo(int value) { return value == 0 ? 2 : value == 2 ? 0 : value; }
}  // namespace

// The line goes into the key unchecked here; the controller tests it with IsPageLine before it
// calls these methods.
void CVideoModel::SetPreferredCallTypeById(int line, int value) { SetLine("AccountCallMode", line, value); }
void CVideoModel::SetVideoFormatById(int line, int value) { SetLine("AccountVideoFormat", line, value); }
void CVideoModel::SetBandWidthById(int line, int value) { SetLine("AccountBandwidth", line, value); }
void CVideoModel::SetFrameRateById(int line, int value) { SetLine("AccountFrameRate", line, value); }
void CVideoModel::SetLocalVideoStatusById(int line, bool on) { SetLine("AccountActiveCamera", line, on ? 1 : 0); }
int CVideoModel::GetPreferredCallTypeById(int line) const { return LineInt("AccountCallMode", line); }
int CVideoModel::GetVideoFormatById(int line) const { return LineInt("AccountVideoFormat", line); }
int CVideoModel::GetBandwidthById(int line) const { return LineInt("AccountBandwidth", line); }
int CVideoModel::GetFrameRateById(int line) const { return LineInt("AccountFrameRate", line); }
bool CVideoModel::IsLocalVideoOpenById(int line) const {
    return KeySwitch(AccountKey("AccountActiveCamera", line));
}

void CVideoModel::SetTvOutputType(int value) {
    int write = SwapZeroTwo(value);
    WriteInt("AccountTvOutputSwitch", write);
    // Sent after the write, so a receiver that reads the key finds the new value. The message
    // carries the stored number, not the shown one: a page value of 2 is sent as 0.
    RirMsgHandler_NotifyApp(false, SETTING_TV_OUTPUT_CHANGED, 0, write);
}

void CVideoModel::SetTvFormat(int value) {
    int write = SwapZeroTwo(value);
    WriteInt("AccountTvOutputFormat", write);
    RirMsgHandler_NotifyApp(false, SETTING_TV_FORMAT_CHANGED, 0, write);
}

bool CVideoModel::GetTvData(VideoTVData* data) {
    if (data == nullptr) return false;
    int output = KeyInt("AccountTvOutputSwitch");
    // Stored 0 shows as 2, 1 as 1 and anything else as 0. A stored 5 therefore shows as 0 and
    // becomes 2 once the page is saved.
    data->m_nTvOutput = output == 0 ? 2 : output == 1 ? 1 : 0;
    int format = KeyInt("AccountTvOutputFormat");
    // Other stored formats leave the field as the caller set it, which is why the controller
    // resets the record first.
    if (format == 0 || format == 1) data->m_nTvFormat = SwapZeroTwo(format);
    return true;
}

void CVideoController::SetVideoData(int line, const VideoLineData& data) {
    // A line outside the pages' range is ignored silently, and nothing is written.
    if (m_pModel == nullptr || !IsPageLine(line)) return;
    m_pModel->SetPreferredCallTypeById(line, data.m_nPreferredCallType);
    m_pModel->SetVideoFormatById(line, data.m_nVideoFormat);
    m_pModel->SetBandWidthById(line, data.m_nBandwidth);
    m_pModel->SetFrameRateById(line, data.m_nFrameRate);
    m_pModel->SetLocalVideoStatusById(line, data.m_bLocalCameraActive);
}

bool CVideoController::GetVideoData(VideoLineData* data, int line) const {
    // On false the record is left untouched, so the caller must not take its content for the
    // line's settings.
    if (data == nullptr || m_pModel == nullptr || !IsPageLine(line)) return false;
    data->m_nPreferredCallType = m_pModel->GetPreferredCallTypeById(line);
    data->m_nVideoFormat = m_pModel->GetVideoFormatById(line);
    data->m_nBandwidth = m_pModel->GetBandwidthById(line);
    data->m_nFrameRate = m_pModel->GetFrameRateById(line);
    data->m_bLocalCameraActive = m_pModel->IsLocalVideoOpenById(line);
    return true;
}

void CVideoController::SetVideoDataByClickAction(const std::string& action, const VideoLineData& data) {
    if (action.empty()) return;
    // The parsed number is passed on as it is; SetVideoData rejects it when it is not a valid
    // line.
    SetVideoData(CommonAPI_ParseIdByClickAction(action, "line_x"), data);
}

bool CVideoController::GetVideoDataByClickAction(VideoLineData* data, const std::string& action) const {
    if (data == nullptr || action.empty()) return false;
    return GetVideoData(data, CommonAPI_ParseIdByClickAction(action, "line_x"));
}

void CVideoController::SetTvData(const VideoTVData& data) {
    if (m_pModel == nullptr) return;
    // Both values are written and announced on each call, even when only one of them has changed.
    m_pModel->SetTvOutputType(data.m_nTvOutput);
    m_pModel->SetTvFormat(data.m_nTvFormat);
}

bool CVideoController::GetTvData(VideoTVData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    // A fresh record: a stored format outside 0 and 1 shows as 0.
    data->Reset();
    return m_pModel->GetTvData(data);
}

}  // namespace NS_SETTING
