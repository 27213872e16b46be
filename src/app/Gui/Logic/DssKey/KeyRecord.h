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

}  // namespace keyrecord
