// Script commands of the local directory:
//   call Directory_GetContactNameByNumber text=NUMBER | Directory_IsBlackContact text=NUMBER
//   call Directory_GetContactRingByNumber text=NUMBER | Directory_GetContactImageByNumber text=NUMBER
//   call Directory_GetLocalGroupCount | Directory_GetGroupNameByIndex N
//   call CContactBroadSoftModel::ReloadConfigure
//   call CContactBroadSoftModel::GetContactListByClickAction ACTION FROM COUNT
//     (the result, the total and the page's "[name number]" records as its text)
//   call Directory_SearchWithMutlNumberAsync name=GROUP text=KEY: the finished
//     page comes back as "stimulus directory search callback total=N key=K names=A,B"
//   call CContactGeneralModel::Search name=GROUPACTION text=KEY: the page as the result
//   call Directory_GetBstContactNameByNumber text=NUMBER (the BroadSoft name as its text)
//   call CContactBroadSoftModel::AddContact2Personal NUMBER name=NAME
//   call CContactBroadSoftModel::DeleteContactsInPersonal text=NAMES (comma-separated,
//     from the first Personal directory configured)
//   call Directory_GetShortcutList FROM COUNT (the result, the count returned and
//     each shortcut's id as "[id]" as its text)
#include <climits>
#include <string>

#include "Directory/ContactBroadSoftModel.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/DirectoryShortcut.h"
#include "Directory/LocalContactSearch.h"
#include "Directory/directory_api.h"
#include "call_table.h"
#include "gui/common_api.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

// Adds call-table rows that turn script words and text into directory calls and write what comes
// back as the answer. DefineDirectoryCommands is the entry point and registers the BroadSoft and
// shortcut rows before its own. A row returns false only when it refuses its words; a lookup or
// search that fails is told in the answer text instead. The asynchronous search answers just
// whether the call took it, and its page arrives through one shared receiver as a noted line. Both
// searches ask for kPage entries.
const int kPage = 10;

// The total is the page's own count, not the number of names printed, so the two may differ when
// the page is only a part of the matches: a total of 12 with two records gives "total=12 key=K
// names=A,B". A page with no records ends in "names=".
std::string PageText(const ContactGeneralSearchItemListData& page) {
    std::string names;
    for (const ContactGeneralItemData& d : page.m_listData) names += (names.empty() ? "" : ",") + d.m_strDisplayName;
    return "total=" + std::to_string(page.m_nTotalCount) + " key=" + page.m_strKey + " names=" + names;
}

// The host program's own requester: the finished page of every search.
class SearchReceiver : public NS_TA::CTaskActionCallbackBase {
public:
    // The cast gives null for another kind of action, and the result pointer is tested as well, so
    // a line is noted only for a local search that carries a page. The page is turned into text
    // before the callback returns; nothing of the action is kept or freed here.
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        auto* search = dynamic_cast<NS_DIRECTORY::CLocalContactSearchAction*>(action);
        if (search && search->GetResult()) Note("directory search callback " + PageText(*search->GetResult()));
    }
};

// The receiver is built on the first call and lives until the program ends, so the pointer handed
// to a search stays valid after the row that started it has returned.
SearchReceiver& Receiver() {
    static SearchReceiver receiver;
    return receiver;
}

// Declared ahead because DefineDirectoryCommands calls them before their bodies. The unnamed
// namespaces reopened below are the same one within this source, so the bodies there define these
// functions.
void AddBroadSoftRows();
void AddShortcutRows();

}  // namespace

// The script object goes unused, as these rows belong to the shared call table and not to a
// command of their own.
void DefineDirectoryCommands(Script&) {
    AddBroadSoftRows();
    AddShortcutRows();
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
              // The bounds make the cast below exact: 2147483648 is refused and does not wrap to a
              // negative index. Negative numbers pass and are left to the directory function.
              if (!ParseNumber(c.words[0], n, INT_MIN, INT_MAX)) return false;
              r = Directory_GetGroupNameByIndex((int)n);
              return true;
          }, 0, true}},
        {"Directory_SearchWithMutlNumberAsync",
         {"name=GROUP text=KEY", 0, [](const Call& c, std::string& r) {
              ContactGeneralSearchItemListData page;
              // The same page object carries the request and the result, so the window, ten
              // entries from index 0, must be set before the search.
              page.m_nIndexFrom = 0;
              page.m_nCountToGet = kPage;
              r = Directory_SearchWithMutlNumberAsync(&page, c.name.c_str(), c.text.c_str(), &Receiver()) ? "1" : "0";
              return true;
          }}},
        {"CContactGeneralModel::Search",
         {"name=GROUPACTION text=KEY", 0, [](const Call& c, std::string& r) {
              ContactGeneralSearchItemListData page;
              page.m_nIndexFrom = 0;
              page.m_nCountToGet = kPage;
              NS_DIRECTORY::CContactGeneralModel* m = NS_DIRECTORY::CContactGeneralModel::GetInstance();
              // The && binds tighter than the conditional, so a missing model and a failed search
              // both answer "none", and the page is printed only after a successful search.
              r = m && m->Search(&page, c.name, c.text) ? PageText(page) : "none";
              return true;
          }, 0, true}},
    });
}

namespace {
using NS_DIRECTORY::CContactBroadSoftModel;

// Each row fetches the model when it runs, not when it is registered, so adding the rows does not
// touch the model.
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
              // Words 1 and 2 go straight into the page as the window wanted; word 0 is handed on
              // as text without a check. A bad number refuses the call before the model is asked.
              if (!IntArg(c.words[1], page.m_nIndexFrom) || !IntArg(c.words[2], page.m_nCountToGet)) return false;
              ContactBroadSoftItemData criteria;
              const int result = CContactBroadSoftModel::GetInstance()->GetContactListByClickAction(
                  &page, c.words[0], criteria, false, false);
              // The result is printed as the number it is, and the total and records follow
              // whatever its value. A result of 0 with two contacts reads "0 total=2 [Ann 101]
              // [Bob 102]".
              r = std::to_string(result) + " total=" + std::to_string(page.m_nTotalCount);
              for (const ContactBroadSoftItemData& item : page.m_list)
                  r += " [" + item.m_strName + " " + item.m_strNumber + "]";
              return true;
          }, 0, true}},
        {"Directory_GetBstContactNameByNumber",
         {"text=NUMBER", 0, [](const Call& c, std::string& r) {
              r = Directory_GetBstContactNameByNumber(c.text);
              return true;
          }, 0, true}},
        {"CContactBroadSoftModel::AddContact2Personal",
         {"NUMBER name=NAME", 1, [](const Call& c, std::string& r) {
              NS_DIRECTORY::ContactBroadSoftPersonal entry;
              // Only number and name are filled in; the other members of the entry keep what its
              // constructor gave them.
              entry.m_strNumber = c.words[0];
              entry.m_strName = c.name;
              r = CContactBroadSoftModel::GetInstance()->AddContact2Personal(&entry) ? "1" : "0";
              return true;
          }}},
        {"CContactBroadSoftModel::DeleteContactsInPersonal",
         {"text=NAMES", 0, [](const Call& c, std::string& r) {
              CContactBroadSoftModel* m = CContactBroadSoftModel::GetInstance();
              std::string action;
              // A non-empty action ends the loop, so the first Personal directory wins: one at
              // index 2 gives "broadsoft_phonebook_2" even if another follows. With none
              // configured the action stays empty and is passed on like that.
              for (int i = 0; i < m->GetTotalConfigurableItemCount() && action.empty(); ++i)
                  if (CContactBroadSoftModel::IsPersonal(m->GetConfigDataByIndex(i)->m_strUrl))
                      action = "broadsoft_phonebook_" + std::to_string(i);
              std::list<std::string> names;
              // "Ann,Bob" becomes two names, deleted in a single call.
              CommonAPI_ParseStringBySeparator(c.text, ',', names);
              r = m->DeleteContactsInPersonal(names, action) ? "1" : "0";
              return true;
          }}},
    });
}
}  // namespace

namespace {
void AddShortcutRows() {
    AddCallRows({
        {"Directory_GetShortcutList",
         {"FROM COUNT", 2, [](const Call& c, std::string& r) {
              DirShortcutListData list;
              // m_nCount is the number asked for, while m_nRetCount, printed below, is the number
              // the directory reports back.
              if (!IntArg(c.words[0], list.m_nBeginIndex) || !IntArg(c.words[1], list.m_nCount)) return false;
              const bool ok = Directory_GetShortcutList(&list);
              // The count and the ids are printed for a failed call too, so the leading 1 or 0 has
              // to be read first. Two shortcuts give "1 count=2 [a] [b]".
              r = std::string(ok ? "1" : "0") + " count=" + std::to_string(list.m_nRetCount);
              for (const DirShortcutData& d : list.m_listShortcut) r += " [" + d.m_strIdName + "]";
              return true;
          }, 0, true}},
    });
}
}  // namespace

}  // namespace hostapp
