// Entry points of the zero-touch wizard for the GUI application.
#pragma once

#include <string>

// Enters the wizard; launched is true when the phone starts the wizard by itself.
void zero_Enter(bool launched);
// The user pressed the softkey action ("next", "back", "status") on page.
void zero_EnterNextStage(const std::string& page, const std::string& action);
// The credentials typed on "zero_redirector_config".
void zero_SetRedirectData(std::string user, std::string password);
// Leaves the wizard and destroys its controller.
void zero_Exit();
