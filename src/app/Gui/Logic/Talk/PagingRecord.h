// The paging library's record of a page, read from a message's extra data.
#pragma once

#include "msgdefs/paging_param.h"

// At least the record's 180 bytes, each text ending inside its field; the
// record is copied (extra data need not be aligned).
bool ReadPagingRecord(const void* data, int size, PAGING_PARAM_T& out);
