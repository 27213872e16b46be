// Application-level hooks of the GUI application that the logic calls.
#pragma once

#include <string>

// 1 once the GUI application is ready; before that the logic sends nothing to the voice module.
extern int g_bAfterInit;

// Feeds a key to the GUI's input as if typed.
void inputHook_SendKey(int key, bool down);

// Factory test mode.
bool TestMode_IsTestRunning();
void TestMode_TestBegin();

// Call completion: a subscription for every outgoing call that is no emergency call,
// withdrawn when the user ends an unanswered outgoing call.
void CallCompletion_Subscibe(int accountId, int callId, const std::string& display, const std::string& user,
                             const std::string& server);
void CallCompletion_UnsubscribeByCallId(int callId);

// An entry of the GUI's door-phone list.
struct DoorPhoneInfo {
    std::string number;  // what the list is searched by
    std::string name;    // display name ("" keeps the caller's)
    bool videoPhone = false;
    bool sendAudio = false;  // without it the door phone gets no audio from the phone
    bool sendVideo = false;  // without it the door phone gets no video
    std::string unlockCode;  // sent as DTMF to open the door
};

// The entry for that number, or null. The entry stays valid until the list changes.
const DoorPhoneInfo* application_FindDoorPhoneByNumber(const char* number);
// Path of the picture shown for a door phone.
std::string application_GetDoorPhonePhoto();

// Hot desking (callers pass null and -1).
void hotDesking_Enter(const char* text, int index);
