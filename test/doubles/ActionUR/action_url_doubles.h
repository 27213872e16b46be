// Controls of the action-URL double: what it answers. Every call is recorded
// as a "logic" event.
#pragma once

namespace doubles {
// ActionUR_SendUrlAndData / ActionUR_SendUrl answer this (default 1).
void SetActionUrlResult(int result);
}  // namespace doubles
