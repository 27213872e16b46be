// Reader of the action URI's forward settings text: "key=value" pairs
// separated by "&". Reads only; applying the settings is the caller's.
#pragma once

#include <cstddef>
#include <string>

struct FwdPhoneCfg {
    struct Kind {
        bool enableGiven = false;
        int enable = 0;
        bool targetGiven = false;
        std::string target;
    };
    bool accountGiven = false;
    int account = -1;
    Kind always, busy, noAnswer;
    bool ringTimesGiven = false;
    int ringTimes = 0;
    // Set when the text must be refused whole (a value too long, a negative
    // ring count); the other fields are then unspecified.
    std::string error;
};

// Longest value a pair may carry.
constexpr size_t kFwdPhoneCfgMaxValue = 127;

// A key is matched only at the start of the text or right after "&", so a
// value never switches anything. The first such pair of a key counts; an
// integer value that is not a number counts as not given.
FwdPhoneCfg ReadFwdPhoneCfg(const char* data, size_t size);
