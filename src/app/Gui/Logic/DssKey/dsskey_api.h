// Services of the DSS keys that other subsystems call.
#pragma once

// Drives the EHS adapter on an expansion-module port: 0 opens the wireless
// headset's hook, 1 closes it, 2 sends one ring pulse.
int dsskey_EHSCtrl(int port, int operation);
