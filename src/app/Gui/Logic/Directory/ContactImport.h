// Import of a whole directory from the exchange file or the two older contact
// files, and export to the exchange file. All on "app_Dalmor".
#pragma once

#include <string>

#include "ContactXportFile.h"

namespace NS_DIRECTORY {

class CContactGeneralModel;

// The frame of an import. The whole file is read and checked before the
// directory is touched: a file that is not of the reader's kind is refused
// (1) and nothing is cleared or written.
class CXPortBase {
public:
    virtual ~CXPortBase() = default;
    virtual int Import(const char* path, bool keepContacts, bool keepGroups, bool checkCapacity);
    // The dialect's reader, then the insertion of what it read.
    virtual int Import(const char* path) = 0;
    bool BeforeImport(bool keepContacts, bool keepGroups);
    bool AfterImport();
    int Export(const char* path);

protected:
    // The dialect's reader over the file's text.
    virtual bool Read(const std::string& text, XportFile& out) = 0;
    // Reads the file unless the frame already did; false when it cannot be
    // read or is not of the dialect (logged).
    bool MyReadFile(const char* path);
    // A new group, its ring kept only when the ring list knows it; its id,
    // or -1 when the model refused it.
    int MyAddGroup(CContactGeneralModel* m, const std::string& name, const std::string& ring);
    // The id of the named group, made when none bears the name; 0 when it
    // cannot be made.
    int MyGroupByName(CContactGeneralModel* m, const std::string& name);
    // Numbers, key and favourite; the ring kept only when the ring list knows
    // it. The caller has set the photo and the group.
    void MyAddContact(CContactGeneralModel* m, LocalItemData item);

    XportFile m_file;
    bool m_bRead = false;
};

class CXPortV50 : public CXPortBase {
public:
    using CXPortBase::Import;
    int Import(const char* path) override;

protected:
    bool Read(const std::string& text, XportFile& out) override;

private:
    int MyImportGroup(CContactGeneralModel* m);
    int MyImportContact(CContactGeneralModel* m);
};

class CXPortV40 : public CXPortBase {
public:
    using CXPortBase::Import;
    int Import(const char* path) override;

protected:
    bool Read(const std::string& text, XportFile& out) override;

private:
    // One contact into the group with that id (none when negative).
    void MyImportContacct(CContactGeneralModel* m, const XportContact& contact, int groupId);
};

class CXPortK5S : public CXPortBase {
public:
    using CXPortBase::Import;
    int Import(const char* path) override;

protected:
    bool Read(const std::string& text, XportFile& out) override;

private:
    int MyImportGroup(CContactGeneralModel* m);
    int MyImportContact(CContactGeneralModel* m);
};

class XPortFactory {
public:
    static int ImportByPath(const char* path, bool keepContacts, bool keepGroups, bool checkCapacity);
    // 0 when the file was saved, 1 when it was not or there is no model.
    static int ExportToPath(const char* path);
};

// The K5S ring form resolved into a folder: "Config:name" into the folder of
// uploaded rings, any other "prefix:name" into the built-in one; any other
// text as it stands. "" for an empty text.
std::string K5SRingPath(const std::string& text);

// The configuration change's import or export request (lParam): its reply
// word; 0x6B8 follows a success.
int OnContactXportRequest(long lParam);

}  // namespace NS_DIRECTORY
