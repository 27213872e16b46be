// The video page: per line the call type, format, bandwidth, frame rate and
// camera; phone-wide the TV output and format.
#pragma once

#include <string>

#include "PageController.h"

struct VideoLineData {
    int m_nPreferredCallType = 0;
    int m_nVideoFormat = 0;
    int m_nBandwidth = 0;
    int m_nFrameRate = 0;
    bool m_bLocalCameraActive = false;
};

struct VideoTVData {
    int m_nTvOutput;
    int m_nTvFormat;

    VideoTVData() { Reset(); }
    void Reset() { m_nTvOutput = m_nTvFormat = 0; }
    bool operator==(const VideoTVData& o) const { return m_nTvOutput == o.m_nTvOutput && m_nTvFormat == o.m_nTvFormat; }
};

namespace NS_SETTING {

class CVideoModel {
public:
    void SetPreferredCallTypeById(int line, int value);
    void SetVideoFormatById(int line, int value);
    void SetBandWidthById(int line, int value);
    void SetFrameRateById(int line, int value);
    void SetLocalVideoStatusById(int line, bool on);
    int GetPreferredCallTypeById(int line) const;
    int GetVideoFormatById(int line) const;
    int GetBandwidthById(int line) const;
    int GetFrameRateById(int line) const;
    bool IsLocalVideoOpenById(int line) const;

    // The page's TV values: stored through the inverse of the read mapping
    // and told to the GUI on every save.
    void SetTvOutputType(int value);
    void SetTvFormat(int value);
    bool GetTvData(VideoTVData* data);
};

// Lines 0 to 5; any other reads false and writes nothing.
class CVideoController : public CPageController<CVideoController, CVideoModel> {
public:
    void SetVideoData(int line, const VideoLineData& data);
    bool GetVideoData(VideoLineData* data, int line) const;
    void SetVideoDataByClickAction(const std::string& action, const VideoLineData& data);
    bool GetVideoDataByClickAction(VideoLineData* data, const std::string& action) const;
    void SetTvData(const VideoTVData& data);
    bool GetTvData(VideoTVData* data);
};

}  // namespace NS_SETTING
