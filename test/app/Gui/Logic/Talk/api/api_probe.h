// Every call-control entry point, taken with its exact type by a library of
// its own.
#pragma once

#include <vector>

struct ApiEntry {
    const char* name;
    void (*function)();
};

std::vector<ApiEntry> ProbeTalkApi();
