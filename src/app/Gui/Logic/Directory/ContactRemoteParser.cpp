/*
 * Turns the root element of a downloaded remote phonebook page into entries of the shared remote
 * model. Each Parse gives ReadPage a reader, a log text for refusal and a lambda; ReadPage fills a
 * local RemotePage, and the lambda hands its contents to the model under the page's url and
 * generation. Menus and soft keys that the model accepts start their own downloads at once. The
 * delegator owns one current parser, a menu parser at first, so the page kind has to be chosen
 * before its Parse is called.
 */
#include "ContactRemoteParser.h"

#include "ContactRemoteModel.h"
#include "RemotePageReader.h"
#include "download/dl_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {

typedef CContactRemoteModel::FileDownloadStatus Status;

void LogPageKey(const ContactRemotePageKey& key) {
    app_log(6, 6, "url = %s,name =%s\n", dl_url_for_log(key.m_strUrl).c_str(), key.m_strName.c_str());
}

// Menus and soft keys with a URL are downloaded as soon as the tree has them.
template <typename Item>
void AddLink(CContactRemoteModel& model, Item& item, int status, const std::string& url, unsigned generation,
             int (CContactRemoteModel::*add)(Item&, Status, const std::string&, unsigned)) {
    // Two addresses meet here: url is the page the item stands on, item.m_strUrl the page it leads
    // to. A result of -1 from add means the model refused the item, and then no download starts.
    if ((model.*add)(item, (Status)status, url, generation) != -1) model.MyExecDownload(item.m_strUrl, false, false);
}

void AddPageItems(CContactRemoteModel& model, RemotePage& page, const std::string& url, unsigned generation) {
    for (RemotePageItem& entry : page.items) {
        // The page keeps ownership of its entries and frees them with itself. Units are the
        // exception: release() hands them over to the model, so item must not be used after that
        // branch.
        ContactRemoteItemBase* item = entry.item.get();
        if (ContactRemoteMenu* menu = Base2Menu(item))
            AddLink(model, *menu, entry.status, url, generation, &CContactRemoteModel::MyAddMenuContact);
        else if (ContactRemoteHotKey* key = Base2HotKey(item))
            AddLink(model, *key, entry.status, url, generation, &CContactRemoteModel::MyAddHotKeyContact);
        else if (Base2Unit(item))
            model.MyAddUnitContact(std::unique_ptr<ContactRemoteUnit>(static_cast<ContactRemoteUnit*>(entry.item.release())),
                                   url, generation);
        else if (ContactRemotePageKey* pageKey = Base2PageKey(item)) {
            LogPageKey(*pageKey);
            model.MyAddPageKeyContact(*pageKey, (Status)entry.status, url, generation);
        }
    }
    if (page.hasTitle) model.MySetTitle(page.title, url);
    // Sorting comes after the loop, so it sees all the entries this page added.
    model.MySortChildrenByUrl(url);
}

// Reads root with read and hands the page to add; refusal is the log line's
// format when the root is not a page of the parser's kind.
template <typename Add>
bool ReadPage(bool (*read)(pugi::xml_node, RemotePage&), const char* refusal, const std::string& file,
              pugi::xml_node root, Add add) {
    RemotePage page;
    CContactRemoteModel* model = CContactRemoteModel::PeekInstance();
    // The reader runs only when there is both a root and a model. The refusal text is therefore
    // logged for a missing model too, not just for a page of another kind.
    if (!root || !model || !read(root, page)) {
        // refusal is used as the format itself, so it must hold exactly one %s, for the file name.
        app_log(6, 6, refusal, file.c_str());
        return false;
    }
    add(*model, page);
    return true;
}

}  // namespace

bool ParseSoftKeyNode(ContactRemoteHotKey* key, pugi::xml_node node) { return key && ReadSoftKeyNode(*key, node); }

bool ParsePageKeyNode(ContactRemotePageKey* key, pugi::xml_node node) {
    if (!key || !node) return false;
    const bool named = ReadPageKeyNode(*key, node);
    LogPageKey(*key);
    return named;
}

bool CContactRemoteMenuParser::Parse(const std::string& file, const std::string& url, pugi::xml_node root) {
    return ReadPage(ReadMenuPage, "CContactRemoteMenuParser::Parse [%s] is not remote menu xml!\n", file, root,
                    [&](CContactRemoteModel& model, RemotePage& page) { AddPageItems(model, page, url, m_nGeneration); });
}

bool CContactRemoteUnitParser::Parse(const std::string& file, const std::string& url, pugi::xml_node root) {
    return ReadPage(ReadDirectoryPage, "Parse [%s] is not remote unit xml!\n", file, root,
                    [&](CContactRemoteModel& model, RemotePage& page) { AddPageItems(model, page, url, m_nGeneration); });
}

bool CContactRemoteMixedParser::Parse(const std::string& file, const std::string& url, pugi::xml_node root) {
    return ReadPage(ReadBookPage, "CContactRemoteMixedParser::Parse [%s] is not remote phonebook xml!\n", file, root,
                    [&](CContactRemoteModel& model, RemotePage& page) {
                        for (RemoteBookMenu& menu : page.menus) {
                            // MyAddMixedMenuContact receives key empty; afterwards it takes the
                            // place of the url for the menu's units and for sorting them, so every
                            // menu of the book has a parent of its own.
                            std::string key;
                            // A refused menu takes its units with it, so two pages never merge.
                            if (!model.MyAddMixedMenuContact(menu.name, url, key, m_nGeneration)) continue;
                            for (ContactRemoteUnit& unit : menu.units) model.MyAddUnitContact(unit, key, m_nGeneration);
                            model.MySortChildrenByUrl(key);
                        }
                    });
}

CContactRemoteParserDelegator::CContactRemoteParserDelegator() : m_pParser(new CContactRemoteMenuParser) {}

CContactRemoteParserDelegator::~CContactRemoteParserDelegator() { delete m_pParser; }

// Takes ownership of parser. It must be a new object, never the current one, because the old
// parser is deleted before the pointer is stored.
void CContactRemoteParserDelegator::Replace(CContactRemoteParserBase* parser) {
    delete m_pParser;
    m_pParser = parser;
}

void CContactRemoteParserDelegator::ToMenuParser() { Replace(new CContactRemoteMenuParser); }
void CContactRemoteParserDelegator::ToUnitParser() { Replace(new CContactRemoteUnitParser); }
void CContactRemoteParserDelegator::ToMixedParser() { Replace(new CContactRemoteMixedParser); }

bool CContactRemoteParserDelegator::Parse(const std::string& file, const std::string& url, pugi::xml_node root) {
    if (!root) return false;
    // A parser made by Replace starts with generation 0, so the delegator's value is passed on
    // before every parse rather than once when it is set.
    m_pParser->SetGeneration(m_nGeneration);
    return m_pParser->Parse(file, url, root);
}

}  // namespace NS_DIRECTORY
