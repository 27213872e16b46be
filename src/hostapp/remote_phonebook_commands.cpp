// Rows of the "call" command for the remote phonebooks:
//   call CContactRemoteModel::ReDownload text=URL      (a FileDownloadStatus, -14 without network)
//   call CContactRemoteModel::GetFailedMissonList      (the failed URLs, blank-separated)
//   call CContactRemoteModel::GetContactNameByNumber text=N   (the name)
//   call CContactRemoteModel::GetContactListByClickAction ACTION FROM COUNT
//     (the list status, the total and the listed "[name number...]" entries, a
//     menu as "[name/]")
//   call CContactRemoteModel::EnterContactByIndex N    (the result and the current URL)
//   call CContactRemoteModel::Remote2Local N           (the local model's result)
//   call Directory_GetRemoteContactNameByNumber text=N (the name)
#include <list>
#include <string>

#include "Directory/ContactRemoteModel.h"
#include "Directory/directory_api.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {
std::string Entries(const NS_DIRECTORY::ContactRemoteListData& list) {
    std::string r;
    for (const NS_DIRECTORY::ContactRemoteItemData& item : list.m_listData) {
        r += " [" + item.m_strName;
        if (item.m_nType == 1) r += "/";
        for (const std::string& number : item.m_listNumber) r += " " + number;
        r += "]";
    }
    return r;
}
}  // namespace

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
        {"CContactRemoteModel::GetContactNameByNumber",
         {"text=N", 0, [](const Call& c, std::string& r) {
              r = CContactRemoteModel::GetInstance()->GetContactNameByNumber(c.text);
              return true;
          }, 0, true}},
        {"Directory_GetRemoteContactNameByNumber",
         {"text=N", 0, [](const Call& c, std::string& r) {
              r = Directory_GetRemoteContactNameByNumber(c.text);
              return true;
          }, 0, true}},
        {"CContactRemoteModel::GetContactListByClickAction",
         {"ACTION FROM COUNT", 3, [](const Call& c, std::string& r) {
              NS_DIRECTORY::ContactRemoteListData list;
              if (!IntArg(c.words[1], list.m_nIndexFrom) || !IntArg(c.words[2], list.m_nCountToGet)) return false;
              const int result = CContactRemoteModel::GetInstance()->GetContactListByClickAction(&list, c.words[0]);
              r = std::to_string(result) + " total=" + std::to_string(list.m_nTotalCount) + Entries(list);
              return true;
          }, 0, true}},
        {"CContactRemoteModel::EnterContactByIndex",
         {"N", 1, [](const Call& c, std::string& r) {
              int index = 0, status = -1;
              if (!IntArg(c.words[0], index)) return false;
              CContactRemoteModel* model = CContactRemoteModel::GetInstance();
              const int result = model->EnterContactByIndex(index, &status);
              r = std::to_string(result) + " url=" + model->GetCurrentUrl();
              if (status >= 0) r += " status=" + std::to_string(status);
              return true;
          }, 0, true}},
        {"CContactRemoteModel::Remote2Local",
         {"N", 1, [](const Call& c, std::string& r) {
              int index = 0;
              if (!IntArg(c.words[0], index)) return false;
              r = std::to_string(CContactRemoteModel::GetInstance()->Remote2Local(index));
              return true;
          }}},
    });
}

}  // namespace hostapp
