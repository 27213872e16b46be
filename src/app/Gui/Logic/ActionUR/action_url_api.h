// Action URL: HTTP notifications of phone events, as other subsystems send them.
#pragma once

#include <string>

// The call data of one action-URL event; a sender fills what it knows.
struct ActionUrlData {
    std::string m_strActiveUrl;
    std::string m_strActiveUser;
    std::string m_strActiveHost;
    std::string m_strLocal;
    std::string m_strDisplayLocal;
    std::string m_strRemote;
    std::string m_strDisplayRemote;
    std::string m_strCallId;
    std::string m_strDuration;
    std::string m_strCallDirection;
    std::string m_strCallNumber;
    std::string m_strAccountId;
    std::string m_strForwardTarget;
    std::string m_strNoAnswerDelay;

    ActionUrlData() { Reset(); }
    void Reset() {
        for (std::string* s : {&m_strActiveUrl, &m_strActiveUser, &m_strActiveHost, &m_strLocal, &m_strDisplayLocal,
                               &m_strRemote, &m_strDisplayRemote, &m_strCallId, &m_strDuration, &m_strCallDirection,
                               &m_strCallNumber, &m_strAccountId, &m_strForwardTarget, &m_strNoAnswerDelay})
            s->clear();
    }
};

// Sends the URL configured for the event (1 to 40) with the "$" variables
// replaced from data; 1 when a request was started.
int ActionUR_SendUrlAndData(int event, const ActionUrlData& data);
// The same with empty call data.
int ActionUR_SendUrl(int event);
// Sends the phone-information report to "AUUCServer".
void ActionUR_SendPhoneInfo();

// Start and end of the library: the remote commands' receiver and the
// action URL service. The end releases the receiver only.
bool ActionUr_Init();
void ActionUr_Final();
