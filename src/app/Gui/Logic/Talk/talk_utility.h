// Key helpers of call control shared with other subsystems.
#pragma once

// The dial-pad characters '0' to '9', '*', '#' and 'A' to 'D'.
bool IsDigitKey(int key);
