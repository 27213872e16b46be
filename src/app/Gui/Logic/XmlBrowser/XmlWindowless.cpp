// Execute, Status and Configuration objects: they act once and are gone.
#include <string>

#include "XmlElements.h"
#include "XmlObjectParse.h"
#include "gui/idle_screen.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_msg.h"
#include "rir/rir_timer.h"

namespace {
const char* const kConfigFile = "/tmp/xml_browser_config.cfg";

// Owns the records; what is left at the end of the process is freed then.
struct StatusRecords {
    // Each record outlives the element that brought it. The list holds bare pointers, so code that
    // erases a node must release its record too.
    QPList<XBStatusData*> list;
    ~StatusRecords() {
        for (auto* n = list.begin(); n != list.end(); n = n->next) ReleaseStatusData(n->value);
    }
};

// Built on first use and shared by the status elements, so a later Status object can replace or
// clear what an earlier one left.
QPList<XBStatusData*>& StatusList() {
    static StatusRecords records;
    return records.list;
}

// The address of the record's own timeout field serves as the timer ID, unique as long as the
// record lives. The timer must be killed before the record is released, because a later record
// could get the same address.
UINT_PTR TimerId(XBStatusData* d) { return (UINT_PTR)&d->m_attr.m_nTimeout; }

// One item with text is enough. ReceiveStatusData uses this to tell a status to show from a
// request to remove one.
bool HasText(XBStatusData* d) {
    for (auto* n = d->m_listItem.begin(); n != d->m_listItem.end(); n = n->next)
        if (!n->value->m_strText.empty()) return true;
    return false;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void Opening(CElementBase* e) {
    CXMLBrowserManager::GetInstance()->ExitMessageBox();
    if (e->IsNeedPlayBeep()) CXMLBrowserManager::GetInstance()->PlayBeep();
}
}  // namespace

bool CElementExecute::IsNeedPlayBeep() {
    auto* d = static_cast<XBExecuteData*>(GetData());
    return d && d->m_attr.m_bBeep;
}

bool CElementExecute::AfterCreate() {
    Opening(this);
    auto* d = static_cast<XBExecuteData*>(GetData());
    // Only a beeping object waits, for half a second between the beep call and the first command.
    if (d && d->m_attr.m_bBeep) rirSleep(500);
    int count = d ? d->m_listItem.size() : 0;
    app_log(XB_LOG_MODULE, 6, "loop execute commands. number=[%d]\n", count);
    if (!d) return true;
    for (auto* n = d->m_listItem.begin(); n != d->m_listItem.end(); n = n->next) {
        // The log gets the masked URI, while ProcessURI below gets it unmasked.
        app_log(XB_LOG_MODULE, 6, "execute %s\n", XbMaskUrl(n->value->m_strURI).c_str());
        GetURIProcesserInstance()->ProcessURI(n->value->m_strURI);
    }
    return true;
}

bool CElementStatus::IsNeedPlayBeep() {
    auto* d = static_cast<XBStatusData*>(GetData());
    return d && d->m_attr.m_bBeep;
}

// The data is taken out of the element because the record has to stay in the shared list after the
// element is gone. Once ReceiveStatusData returns true, the record is either listed or already
// released, so it must not be touched here again.
bool CElementStatus::AfterCreate() {
    Opening(this);
    auto* d = static_cast<XBStatusData*>(TakeoutData());
    if (!d) return false;
    if (ReceiveStatusData(d))
        UpdateStatusView();
    else
        ReleaseStatusData(d);
    return true;
}

// Takes ownership of a non-null record. With text, it replaces the record of the same session ID;
// without text, it only removes that one; without text and ID, it clears the whole list. The
// caller redraws.
bool CElementStatus::ReceiveStatusData(XBStatusData* data) {
    if (!data) return false;
    auto& list = StatusList();
    for (auto* n = list.begin(); n != list.end(); n = n->next) {
        XBStatusData* old = n->value;
        // Empty IDs match each other too, so the list holds at most one record per ID, including
        // the empty one.
        if (old->m_attr.m_strSessionID == data->m_attr.m_strSessionID) {
            app_log(XB_LOG_MODULE, 6, "remove status data. sessionId[%s], timeout[%d]\n",
                    old->m_attr.m_strSessionID.c_str(), old->m_attr.m_nTimeout);
            timerKillThreadTimer(TimerId(old));
            list.erase(n);
            ReleaseStatusData(old);
            // Leaving the loop here matters, since n has been erased and its next pointer can no
            // longer be read.
            break;
        }
    }
    if (!HasText(data)) {
        // Read before the release below, which ends the record's life.
        bool noId = data->m_attr.m_strSessionID.empty();
        ReleaseStatusData(data);
        if (noId) {
            app_log(XB_LOG_MODULE, 6, "clean status data.\n");
            ReleaseStatusList();
        }
        return true;
    }
    // The timeout is in seconds and the timer takes milliseconds, so 30 becomes 30000. With 0 or
    // less no timer starts, and the record stays until it is replaced or cleared.
    if (data->m_attr.m_nTimeout > 0) timerSetThreadTimer(TimerId(data), data->m_attr.m_nTimeout * 1000);
    app_log(XB_LOG_MODULE, 6, "add status data. sessionId[%s], timeout[%d]\n", data->m_attr.m_strSessionID.c_str(),
            data->m_attr.m_nTimeout);
    list.push_back(data);
    return true;
}

// Rebuilds the full set of lines from the records in list order and hands it over in one call, so
// an emptied list passes no lines.
void CElementStatus::UpdateStatusView() {
    QPList<CustomNotify> lines;
    auto& list = StatusList();
    for (auto* n = list.begin(); n != list.end(); n = n->next) {
        for (auto* i = n->value->m_listItem.begin(); i != n->value->m_listItem.end(); i = i->next) {
            CustomNotify line;
            line.m_eAlign = i->value->m_eAlign;
            line.m_eSize = i->value->m_eSize;
            line.m_eColor = i->value->m_eColor;
            line.m_strIcon = i->value->m_strIcon;
            line.m_strText = i->value->m_strText;
            line.m_strAccount = i->value->m_strAccount;
            lines.push_back(line);
        }
    }
    IdleScreenUI_UpdateXMLBrowser(lines);
}

bool CElementStatus::OnTimer(UINT_PTR id) {
    auto& list = StatusList();
    for (auto* n = list.begin(); n != list.end(); n = n->next) {
        XBStatusData* d = n->value;
        // Records without a timeout never started a timer, so they are passed over.
        if (d->m_attr.m_nTimeout > 0 && TimerId(d) == id) {
            app_log(XB_LOG_MODULE, 6, "status timeout. sessionId[%s], timeout[%d]\n", d->m_attr.m_strSessionID.c_str(),
                    d->m_attr.m_nTimeout);
            timerKillThreadTimer(id);
            list.erase(n);
            ReleaseStatusData(d);
            UpdateStatusView();
            return true;
        }
    }
    return false;
}

// Kills each timer before its record goes, and does not redraw; AfterCreate does that once
// ReceiveStatusData is back.
void CElementStatus::ReleaseStatusList() {
    auto& list = StatusList();
    while (list.size() > 0) {
        XBStatusData* d = list.begin()->value;
        timerKillThreadTimer(TimerId(d));
        list.erase(list.begin());
        ReleaseStatusData(d);
    }
}

bool CElementConfig::IsNeedPlayBeep() {
    auto* d = static_cast<XBConfigData*>(GetData());
    return d && d->m_attr.m_bBeep;
}

bool CElementConfig::AfterCreate() {
    Opening(this);
    ModifyConfig();
    return true;
}

// Form 1 writes sections with "parameter = value" lines; other forms write each value as a line of
// its own. Only form 0, or an element without data, gets the version line.
void CElementConfig::ModifyConfig() {
    auto* d = static_cast<XBConfigData*>(GetData());
    std::string text;
    if (!d || d->m_nForm == 0) text = "#!version:1.0.0.1\n\n";
    int written = 0;
    std::string session;
    if (d) {
        for (auto* n = d->m_listItem.begin(); n != d->m_listItem.end(); n = n->next) {
            const ConfigItem* item = n->value;
            if (item->m_strValue.empty()) continue;
            if (d->m_nForm == 1) {
                // A line break in a value would start a line of the server's choosing.
                if (HasLineBreak(item->m_strSession) || HasLineBreak(item->m_strPath) ||
                    HasLineBreak(item->m_strParameter) || HasLineBreak(item->m_strValue)) {
                    // The log names the parameter but leaves the value out.
                    app_log(XB_LOG_MODULE, 4, "drop config item with line break. [%s]\n",
                            item->m_strParameter.c_str());
                    continue;
                }
                // A section header is written only when the session differs from that of the last
                // item written. Sessions A, A, B give two headers, and A, B, A give three. The
                // path comes from the first item of each run.
                if (item->m_strSession != session) {
                    text += "[ " + item->m_strSession + " ]\n" + "path = " + item->m_strPath + "\n";
                    session = item->m_strSession;
                }
                text += item->m_strParameter + " = " + item->m_strValue + "\n";
            } else {
                text += item->m_strValue + "\n";
            }
            ++written;
        }
    }
    // The file is replaced even if no item was written. If that fails, autoServer gets no message.
    if (!plat_fs::WriteFileAtomic(kConfigFile, text, 0600)) {
        app_log(XB_LOG_MODULE, 3, "open failed. [%s]\n", kConfigFile);
        return;
    }
    if (written == 0) return;
    app_log(XB_LOG_MODULE, 6, "post message to autop for config updating !\n");
    // The length counts the terminating zero, so the receiver gets a complete C string.
    msgPostMsgToThreadEx(msgGetThreadByName("autoServer"), AUTOP_MSG_APPLY_CONFIG, 0, 0, (int)strlen(kConfigFile) + 1,
                         kConfigFile);
}
