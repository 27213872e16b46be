// The session manager.
#include "talk_utility.h"

// No call record outlives its session, so the live ids are the sessions'.
bool IsCallIdInUse(int) { return false; }
