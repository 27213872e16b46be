// Rows of the "call" command for the remote phonebooks:
//   call CContactRemoteModel::ReDownload text=URL      (a FileDownloadStatus, -14 without network)
//   call CContactRemoteModel::GetFailedMissonList      (the failed URLs, blank-separated)
#include <list>
#include <string>

#include "Directory/ContactRemoteModel.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

void DefineRemotePhonebookCommands(Script&) {
    using NS_DIRECTORY::CContactRemoteModel;
    AddCallRows({
        {"CContactRemoteModel::ReDownload",
         {"text=URL", 0, [](const Call& c, std::string& r) {
              r = std::to_string(CContactRemoteModel::GetInstance()->ReDownload(c.text));
              return true;
          }}},
        {"CContactRemoteModel::GetFailedMissonList",
         {"", 0, [](const Call&, std::string& r) {
              std::list<std::string> urls;
              CContactRemoteModel::GetInstance()->GetFailedMissonList(&urls);
              for (const std::string& url : urls) r += (r.empty() ? "" : " ") + url;
              return true;
          }, 0, true}},
    });
}

}  // namespace hostapp
