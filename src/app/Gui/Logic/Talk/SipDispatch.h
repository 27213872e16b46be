// The SIP dispatch reads extra data through the readers of SipRecords.h.
#pragma once

#include "SipRecords.h"
