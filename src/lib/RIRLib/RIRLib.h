// The RIR string, list and array templates.
#pragma once

#include "_chAlloc.h"
#include "_chArray.h"
#include "_chChain.h"
#include "_chList.h"
#include "_chString.h"
