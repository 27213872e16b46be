// Script commands of the local directory:
//   call Directory_GetContactNameByNumber text=NUMBER | Directory_IsBlackContact text=NUMBER
//   call Directory_GetContactRingByNumber text=NUMBER | Directory_GetContactImageByNumber text=NUMBER
//   call Directory_GetLocalGroupCount | Directory_GetGroupNameByIndex N
//   call CContactBroadSoftModel::ReloadConfigure
//   call CContactBroadSoftModel::GetContactListByClickAction ACTION FROM COUNT
//     (the result, the total and the page's "[name number]" records as its text)
#include <climits>
#include <string>

#include "Directory/ContactBroadSoftModel.h"
#include "Directory/directory_api.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {
void AddBroadSoftRows();
}  // namespace

void DefineDirectoryCommands(Script&) {
    AddBroadSoftRows();
    AddCallRows({
        {"Directory_GetContactNameByNumber",
         {"text=NUMBER", 0, [](const Call& c, std::string& r) {
              r = Directory_GetContactNameByNumber(c.text.c_str());
              return true;
          }, 0, true}},
        {"Directory_IsBlackContact",
         {"text=NUMBER", 0, [](const Call& c, std::string& r) {
              r = Directory_IsBlackContact(c.text.c_str()) ? "1" : "0";
              return true;
          }}},
        {"Directory_GetContactRingByNumber",
         {"text=NUMBER", 0, [](const Call& c, std::string& r) {
              r = Directory_GetContactRingByNumber(c.text.c_str(), "");
              return true;
          }, 0, true}},
        {"Directory_GetContactImageByNumber",
         {"text=NUMBER", 0, [](const Call& c, std::string& r) {
              r = Directory_GetContactImageByNumber(c.text.c_str(), "");
              return true;
          }, 0, true}},
        {"Directory_GetLocalGroupCount",
         {"", 0, [](const Call&, std::string& r) {
              r = std::to_string(Directory_GetLocalGroupCount());
              return true;
          }}},
        {"Directory_GetGroupNameByIndex",
         {"N", 1, [](const Call& c, std::string& r) {
              long long n;
              if (!ParseNumber(c.words[0], n, INT_MIN, INT_MAX)) return false;
              r = Directory_GetGroupNameByIndex((int)n);
              return true;
          }, 0, true}},
    });
}

namespace {
using NS_DIRECTORY::CContactBroadSoftModel;

void AddBroadSoftRows() {
    AddCallRows({
        {"CContactBroadSoftModel::ReloadConfigure",
         {"", 0, [](const Call&, std::string& r) {
              r = std::to_string(CContactBroadSoftModel::GetInstance()->ReloadConfigure());
              return true;
          }}},
        {"CContactBroadSoftModel::GetContactListByClickAction",
         {"ACTION FROM COUNT", 3, [](const Call& c, std::string& r) {
              ContactBroadSoftListData page;
              if (!IntArg(c.words[1], page.m_nIndexFrom) || !IntArg(c.words[2], page.m_nCountToGet)) return false;
              ContactBroadSoftItemData criteria;
              const int result = CContactBroadSoftModel::GetInstance()->GetContactListByClickAction(
                  &page, c.words[0], criteria, false, false);
              r = std::to_string(result) + " total=" + std::to_string(page.m_nTotalCount);
              for (const ContactBroadSoftItemData& item : page.m_list)
                  r += " [" + item.m_strName + " " + item.m_strNumber + "]";
              return true;
          }, 0, true}},
    });
}
}  // namespace

}  // namespace hostapp
