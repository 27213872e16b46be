// The remote phonebook tests' fixture: the model goes before the platform;
// pages and a phonebook list as texts.
#pragma once

#include <list>
#include <string>

#include "Directory/ContactRemoteModel.h"
#include "TaskAction/TaskActionThread.h"
#include "config/config_parser.h"
#include "directory_fixture.h"
#include "host/device_state.h"
#include "host/download.h"
#include "plat/plat_fs.h"

namespace remotetest {

using NS_DIRECTORY::CContactRemoteModel;
// The tests write the statuses as numbers. As they show, 0 is an unknown key, 1 not yet
// downloaded, 2 queued, 3 loaded, 4 failed, 5 cancelled, 6 too deep to be followed and 7 an item
// without a URL.
typedef CContactRemoteModel::FileDownloadStatus Status;

// The body is inserted as it is, here and in the helpers below, so names and URLs containing & or
// < must come already escaped.
inline std::string Page(const std::string& root, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">" + body + "</" + root + ">";
}
inline std::string MenuItem(const std::string& name, const std::string& url) {
    return "<MenuItem><Name>" + name + "</Name><URL>" + url + "</URL></MenuItem>";
}
// One number per entry. Tests that need more write the element out themselves.
inline std::string Entry(const std::string& name, const std::string& number) {
    return "<DirectoryEntry><Name>" + name + "</Name><Telephone>" + number + "</Telephone></DirectoryEntry>";
}
// A whole HTTP answer of the loopback server.
inline std::string Ok(const std::string& body) {
    // The length is counted in bytes from the body, so a changed body needs no other change here.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
// Every phonebook is named "Book", so tests that look at names write their own list.
inline std::string List(const std::list<std::string>& urls) {
    std::string items;
    for (const std::string& url : urls) items += "<item name=\"Book\" url=\"" + url + "\"/>";
    return "<root_remote_phonebook display_name=\"Remote\">" + items + "</root_remote_phonebook>";
}

// Standing answers of the scripted downloads for every URL beginning with url.
inline void ServeScripted(const std::string& url, const std::string& body) {
    // Only the body is set. The other fields keep their defaults, which stand for a successful
    // download.
    host::download::Reply r;
    r.body = body;
    host::download::Route(url, r);
}
inline void FailScripted(const std::string& url) {
    // Both the library's result and the HTTP code tell of the failure, as for a page that isn't
    // there.
    host::download::Reply r;
    r.ret = -1;
    r.code = 404;
    r.text = "Not Found";
    host::download::Route(url, r);
}

class RemoteTest : public dirtest::DirectoryTest {
protected:
    void TearDown() override {
        CContactRemoteModel::ReleaseInstance();
        dirtest::DirectoryTest::TearDown();
    }
    // The first call creates the model, which reads the phonebook list, so files, settings and
    // routes have to be ready before it. The helpers below all go through here and can create it
    // as well.
    static CContactRemoteModel* Model() { return CContactRemoteModel::GetInstance(); }
    static Status StatusOf(const std::string& url) { return Model()->MyFindStatusByUrl(url); }
    static std::list<std::string> Failed() {
        std::list<std::string> urls;
        Model()->GetFailedMissonList(&urls);
        // Sorted, so that tests can compare the list without relying on the order in the tree.
        urls.sort();
        return urls;
    }
    // Every node with its status, for a failure message.
    static std::string Dump() {
        std::string out;
        // The tree is reached only inside the callback, so what is needed later is copied out as
        // text.
        Model()->WithTree([&out](CContactRemoteModel::Tree& tree) {
            for (CContactRemoteModel::Tree::iterator it = tree.begin(); it != tree.end(); ++it)
                out += (*it).m_strUrl + " " + std::to_string((int)(*it).m_eStatus) + "\n";
        });
        return out;
    }
    // Counts every node of the tree, the root and the shared node of the empty items included.
    static int NodeCount() {
        int n = 0;
        Model()->WithTree([&n](CContactRemoteModel::Tree& tree) {
            for (CContactRemoteModel::Tree::iterator it = tree.begin(); it != tree.end(); ++it) ++n;
        });
        return n;
    }
    static bool TempFilesLeft() {
        // A download's temporary file is known by its first 16 characters, the length of
        // "RemoteDirectory." with its dot.
        std::vector<std::string> names;
        plat_fs::ListDir("/tmp", names);
        for (const std::string& name : names)
            if (name.compare(0, 16, "RemoteDirectory.") == 0) return true;
        return false;
    }
};

// The same on the download library's scripted answers: no socket opens.
class ScriptedRemoteTest : public RemoteTest {
protected:
    // The switch comes after the base setup but before any test can create the model, whose first
    // downloads would otherwise go to the network.
    void SetUp() override {
        RemoteTest::SetUp();
        host::download::UseScripted(true);
    }
};

}  // namespace remotetest
