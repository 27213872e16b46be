// Services of the shared call appearance that call control calls.
#pragma once

// Seizes (true) or releases (false) the appearance of a call record (CCallInfo).
void bsSCA_SeizeLine(void* call, bool seize);
