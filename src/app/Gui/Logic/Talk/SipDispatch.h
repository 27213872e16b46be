// The caller's record of an incoming call, read only within the bytes the SIP
// stack sent.
#pragma once

#include "msgdefs/sip_records.h"

// A zero-filled copy of the record with every field terminated within itself.
// Valid() is false when the data is shorter than the three party texts.
struct CallerRecord {
    sipua_ext_user_info_t rec;
    bool valid = false;

    CallerRecord() { std::memset(&rec, 0, sizeof rec); }
    CallerRecord(const void* data, int size) : CallerRecord() { Load(data, size); }
    void Load(const void* data, int size);
    bool Valid() const { return valid; }
};
