// Services of the XML browser that call control calls.
#pragma once

// false: the browser redraws its window; true: nothing.
void xmlbrowser_HideXmlBrowser(bool hide);
// Loads and shows the XML object at the URL; exitOthers closes the open ones
// first (and returns to the idle screen when no call exists).
void xmlbrowser_Enter(const char* url, bool exitOthers);
