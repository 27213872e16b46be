// The parts of a key UI record that the call-bound key classes fill alike.
#pragma once

#include <string>

#include "dsskey_api.h"

namespace keyrecord {

// Type, key index, line and value.
inline void Fill(CDssKeyBindSession* key, DssKeyLogicData* data) {
    data->type = key->GetDsskeyType();
    data->keyIndex = key->GetDsskeyID();
    data->line = key->GetRealAccount();
    data->value = key->GetValue();
}

// The key's own label, else the class's default with the stored flag left.
inline void LabelOrDefault(const std::string& own, DssKeyLogicData* data, const char* fallback) {
    if (!own.empty()) {
        data->label = own;
        data->labelFlag = 0;
    } else {
        data->label = fallback;
    }
}

// Type, index, the value when asked, and the label as above: the record of a
// key that is not bound to a call.
inline void Plain(const CDssKey* key, DssKeyLogicData* data, const char* fallback, bool withValue) {
    data->type = key->GetDsskeyType();
    data->keyIndex = key->GetDsskeyID();
    if (withValue) data->value = key->GetValue();
    LabelOrDefault(key->GetLabel(), data, fallback);
}

}  // namespace keyrecord
