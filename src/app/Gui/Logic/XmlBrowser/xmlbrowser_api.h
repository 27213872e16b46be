// Services of the XML browser that call control calls.
#pragma once

// false: the browser redraws its window; true: nothing.
void xmlbrowser_HideXmlBrowser(bool hide);
