// The XML browser in scripts: its entry points as call rows, "xb data" for
// the top object, and "spawn reply" for the image scaling program.
#include <climits>
#include <string>

#include "XmlBrowser/xmlbrowser_api.h"
#include "XmlBrowserData.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "plat/plat_fs.h"
#include "plat/plat_proc.h"
#include "script.h"

namespace hostapp {

namespace {
// Lets scripts inspect and drive the XML browser. "xb data" fetches a record and notes its type,
// id, title and item count; for the last two, Title and ItemCount cast the untyped data pointer
// according to the type tag, giving an empty title or 0 when the pointer is null or the type is
// not listed. "spawn reply" installs a callback that answers program starts with a scripted
// outcome. The other entry points are call rows, which parse their numbers before they call the
// browser.
int ItemCount(const XMLLogicToUIData& d) {
    if (!d.m_pData) return 0;
    switch (d.m_eType) {
        case XMT_TEXTMENU: return static_cast<XBTextMenuData*>(d.m_pData)->m_listItem.size();
        case XMT_INPUT: return static_cast<XBInputData*>(d.m_pData)->m_listField.size();
        case XMT_DIRECTORY: return static_cast<XBDirectoryData*>(d.m_pData)->m_listItem.size();
        // Both image types are read through the same data class, so their tags share one cast.
        case XMT_IMAGEMENU:
        case XMT_IMAGESCREEN: return static_cast<XBImageScreenData*>(d.m_pData)->m_listImage.size();
        default: return 0;
    }
}

// The types covered differ from those of ItemCount: a text screen has a title but counts 0 items,
// while the image types count items but give an empty title.
std::string Title(const XMLLogicToUIData& d) {
    if (!d.m_pData) return "";
    switch (d.m_eType) {
        case XMT_TEXTMENU: return static_cast<XBTextMenuData*>(d.m_pData)->m_attr.m_strTitle;
        case XMT_TEXTSCREEN: return static_cast<XBTextScreenData*>(d.m_pData)->m_attr.m_strTitle;
        case XMT_INPUT: return static_cast<XBInputData*>(d.m_pData)->m_attr.m_strTitle;
        case XMT_DIRECTORY: return static_cast<XBDirectoryData*>(d.m_pData)->m_attr.m_strTitle;
        default: return "";
    }
}
}  // namespace

void DefineXmlBrowserCommands(Script& s) {
    s.Define("xb", 1, {}, [](Args& a, std::string& error) {
        if (a.words.size() != 1 || a.words[0] != "data") {
            error = "xb data";
            return false;
        }
        XMLLogicToUIData d;
        if (!xmlbrowser_GetData(d)) {
            // Having no data is a normal answer, noted as "none"; the command still succeeds.
            Note("xb data none");
            return true;
        }
        Note("xb data type=" + std::to_string(d.m_eType) + " id=" + std::to_string(d.m_nID) +
             " title=" + host::Quote(Title(d)) + " items=" + std::to_string(ItemCount(d)));
        return true;
    });
    s.Define("spawn", 3, {"text"}, [](Args& a, std::string& error) {
        // The size test comes first so that words[0] and words[1] exist when they are read.
        if (a.words.size() < 2 || a.words[0] != "reply" || a.words.size() > 3 ||
            (a.words.size() == 3 && a.words[2] != "timeout")) {
            error = "spawn reply PROGRAM text=T | spawn reply PROGRAM timeout";
            return false;
        }
        // The callback captures copies, because it can run after this handler and its Args are
        // gone.
        const std::string program = a.words[1], text = a.Field("text");
        const bool timeout = a.words.size() == 3;
        host::SetSpawnOutcome([program, text, timeout](const std::vector<std::string>& argv, int) {
            plat_proc::SpawnResult r;
            r.started = true;
            r.exitCode = 0;
            // Another program, or an empty argv, counts as started with exit code 0, and no file
            // is written.
            if (argv.empty() || argv[0] != program) return r;
            // A timeout returns before the write, so the output file is left as it was.
            if (timeout) {
                r.timedOut = true;
                r.exitCode = -1;
                return r;
            }
            plat_fs::WriteFileAtomic("/tmp/imageScale.out", text);
            return r;
        });
        return true;
    });
    AddCallRows({
        {"xmlbrowser_Enter",
         {"EXIT text=URL", 1,
          [](const Call& c, std::string&) {
              int exitOthers;
              // A word that is not a number returns false before the browser is called; any
              // non-zero number means true.
              if (!IntArg(c.words[0], exitOthers)) return false;
              xmlbrowser_Enter(c.text.c_str(), exitOthers != 0);
              return true;
          }}},
        {"xmlbrowser_OnAction",
         {"ID ACTION [text=]", 2,
          [](const Call& c, std::string& result) {
              int id, action;
              if (!IntArg(c.words[0], id) || !IntArg(c.words[1], action)) return false;
              // An item index for the item actions, the text for a URI.
              int index = 0;
              // Stays null without text, and also when a non-URI action gets text that is not a
              // number; the action is sent either way. With text=2 an item action receives a
              // pointer to the int 2.
              void* data = nullptr;
              if (!c.text.empty()) {
                  if (action == XB_ACTION_URI) {
                      data = (void*)c.text.c_str();
                  } else if (IntArg(c.text, index)) {
                      // Points at a local, so it is valid only until this row returns.
                      data = &index;
                  }
              }
              // The browser's answer goes into result; the row itself succeeds even when that
              // answer is "0".
              result = xmlbrowser_OnAction(id, (XB_ACTION_TYPE)action, data) ? "1" : "0";
              return true;
          }}},
        {"xmlbrowser_HideXmlBrowser",
         {"0|1", 1,
          [](const Call& c, std::string&) {
              int hide;
              if (!IntArg(c.words[0], hide)) return false;
              xmlbrowser_HideXmlBrowser(hide != 0);
              return true;
          }}},
        {"xmlbrowser_CancelDownload",
         {"", 0,
          [](const Call&, std::string& result) {
              result = xmlbrowser_CancelDownload() ? "1" : "0";
              return true;
          }}},
    });
}

}  // namespace hostapp
