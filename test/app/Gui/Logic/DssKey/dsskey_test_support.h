// Fixture of the key tests: call control's phone (accounts 0 and 1, account
// 0 registered) with key files written and loaded by the test.
#pragma once

#include <string>
#include <vector>

#include "DssKey/DssKeyModule.h"
#include "DssKey/KeyFile.h"
#include "DssKey/dsskey_api.h"
#include "dsskey_files.h"
#include "talk_test_support.h"

namespace dsskeytest {

class DsskeyTest : public talktest::TalkTest {
protected:
    static CDssKeyManager* Manager() { return GetDsskeyManagerInstance(); }
    // The line-key file written and the line-key set loaded.
    CDssKeyModule* LoadLines(const std::string& text) {
        WriteFile("/config/data/linekey.xml", text);
        Manager()->RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
        host::RunUntilIdle();
        return LineKeys();
    }
    CDssKeyModule* LoadLines(const std::vector<KeyItem>& items) { return LoadLines(KeyFileText(items)); }
    static KeyItem Item(int type, const std::string& value = "", int line = -1, const std::string& label = "") {
        KeyItem k;
        k.type = type;
        k.value = value;
        k.line = line;
        k.label = label;
        return k;
    }
    // The last lamp call of a key since the mark ("" for none).
    static std::string LastLamp(uint64_t mark) {
        std::string last;
        for (const std::string& l : host::testkit::Lines(mark))
            if (l.find("gui dsskeyUI_TurnO") != std::string::npos && l.find("PageBtn") == std::string::npos) last = l;
        return last;
    }
    static CDssKey* Key(int index) { return Manager()->GetDsskeyInfoByKeyIndex(index); }
    static CDssKeyLine* Line(int index) { return dynamic_cast<CDssKeyLine*>(Key(index)); }
    void SetAccount(int id, const char* key, int value) {
        configParser_SetConfigInt(configParser_GetAccountConfigName(key, id).c_str(), value);
        host::RunUntilIdle();
    }
    void SetAccount(int id, const char* key, const std::string& value) {
        configParser_SetConfigString(configParser_GetAccountConfigName(key, id).c_str(), value.c_str());
        host::RunUntilIdle();
    }
    static bool Press(int index) { return dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, index, -1)); }
};

// The same with the key manager started: its message and timer handlers
// reach the keys.
class StartedDsskeyTest : public DsskeyTest {
protected:
    void SetUp() override {
        DsskeyTest::SetUp();
        dsskey_Init();
        host::RunUntilIdle();
    }
};

}  // namespace dsskeytest
