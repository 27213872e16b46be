// The translation tool on a full configuration ("all": the backlight, the
// key copy, the data conversions and the password switch) beside a bare
// TinyXML load and print of the same files, and each old-file reader alone.
// The tool runs once before the GUI starts: these figures have no target.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <list>
#include <string>

#include "ConfigTranslate.h"
#include "OldFiles.h"
#include "V4XData.h"
#include "bench_platform.h"
#include "host/host.h"
#include "host/stimulus.h"
#include "plat/plat_fs.h"

namespace {

const char kData[] = "/config/data/";

std::string Contacts() {
    std::string t = "<contactData>";
    for (int g = 0, n = 0; g < 50; ++g) {
        t += "<group sGroupName=\"Group " + std::to_string(g) + "\">";
        for (int c = 0; c < 21 && n < 1001; ++c, ++n)
            t += "<contact sLocalRename=\"Contact " + std::to_string(n) + "\" sOfficeNumber=\"10" + std::to_string(n) +
                 "\" sMobilNumber=\"0170" + std::to_string(n) + "\" sPrivateNumber=\"030" + std::to_string(n) +
                 "\" sImagePath=\"/rundata/photo/" + std::to_string(n) + ".jpg\"/>";
        t += "</group>";
    }
    return t + "</contactData>";
}

std::string DialPlan() {
    std::string t = "<DialRule>";
    for (int i = 0; i < 100; ++i)
        t += "<Data Prefix=\"" + std::to_string(i) + "xx\" Replace=\"+49" + std::to_string(i) + "\" Account=\"1,2\"/>";
    return t + "</DialRule>";
}

std::string DialNow() {
    std::string t = "<DialNow>";
    for (int i = 0; i < 100; ++i) t += "<Data DialNowRule=\"" + std::to_string(1000 + i) + "\" Account=\"1\"/>";
    return t + "</DialNow>";
}

std::string DssKeys() {
    const char* types[] = {"Speed Dial", "BLF List", "N/A", "DTMF", "Line"};
    std::string t = "<DssKey>";
    for (int i = 0; i < 25; ++i)
        t += std::string("<Item Type=\"") + types[i % 5] + "\"><ItemData Line=\"" + std::to_string(i % 6) +
             "\" Value=\"" + std::to_string(3000 + i) + "\" Label=\"Key " + std::to_string(i) +
             "\" Extension=\"\"/></Item>";
    return t + "</DssKey>";
}

std::string DoorPhones() {
    std::string t = "<DoorPhone>";
    for (int i = 0; i < 10; ++i)
        t += "<item title=\"Door " + std::to_string(i) + "\"><DeviceModel>" + (i % 2 ? "2N" : "Custom") +
             "</DeviceModel><DisplayName>Door " + std::to_string(i) + "</DisplayName><PhoneNumber>20" +
             std::to_string(i) + "</PhoneNumber><UnlockPIN>#1" + std::to_string(i) + "</UnlockPIN></item>";
    return t + "</DoorPhone>";
}

std::string RemoteBooks() {
    std::string t = "<?xml version=\"1.0\"?>\n<RemotePhoneBook>";
    for (int i = 0; i < 8; ++i)
        t += "<item name=\"Book " + std::to_string(i) + "\" url=\"http://pb.test/book" + std::to_string(i) + ".xml\"/>";
    return t + "</RemotePhoneBook>";
}

std::string Table() {
    std::string t = "<rules>";
    for (int i = 0; i < 50; ++i)
        t += "<r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"K" + std::to_string(i) +
             "\" dstFile=\"/config/user/user.ini\" dstSec=\"New\" dstKey=\"K" + std::to_string(i) + "\"/>";
    return t + "</rules>";
}

struct OldFile {
    const char* name;
    std::string (*make)();
};
const OldFile kOldFiles[] = {{"contactData.xml", Contacts}, {"dialplan.xml", DialPlan}, {"dialnow.xml", DialNow},
                             {"dsskey.xml", DssKeys},       {"doorphonedata.xml", DoorPhones},
                             {"remotebook.xml", RemoteBooks}};

void WriteFile(const std::string& path, const std::string& text) {
    plat_fs::MakeDirs(path.substr(0, path.rfind('/')).c_str());
    plat_fs::WriteFileAtomic(path.c_str(), text);
}

// The whole configuration on a fresh root.
void Configuration() {
    bench::FreshPlatform(false);
    for (const OldFile& f : kOldFiles) WriteFile(std::string(kData) + f.name, f.make());
    std::string old = "[Old]\n";
    for (int i = 0; i < 50; ++i) old += "K" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
    WriteFile("/config/old.ini", old);
    WriteFile("/phone/resource/configTranslate.xml", Table());
    for (int id = 0; id < 7; ++id)
        WriteFile("/config/user/voip/sipAccount" + std::to_string(id) + ".cfg",
                  "[account]\nUserName=user" + std::to_string(id) + "\nPassword=secret-" + std::to_string(id) +
                      "\nBroadsoftXSIPassword=xsi-" + std::to_string(id) + "\n");
}

// What a run changes, set back between runs; the wanted lock mode flips so
// every run switches the passwords, one way or the other.
void Rearm(int run) {
    WriteFile("/config/version.ini", "[SyncConfig]\nbEnableFromOld=1\n");
    WriteFile("/config/user/user.ini",
              std::string("[PhoneSetting]\nEnLock=") + (run % 2 ? "1" : "0") + "\n[Backlight]\nnBacklightTime=30\n");
    WriteFile("/phone/factory/user/user.ini", std::string("[PhoneSetting]\nEnLock=") + (run % 2 ? "0" : "1") + "\n");
    WriteFile(std::string(kData) + "doorphonedata.xml", DoorPhones());
    host::NoteStimulus();
}

void BM_TranslateAll(benchmark::State& state) {
    Configuration();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Rearm(run++);
        state.ResumeTiming();
        if (RunConfigTranslate("config-translate", "all") != 0) state.SkipWithError("a step failed");
    }
}
BENCHMARK(BM_TranslateAll)->Unit(benchmark::kMillisecond);

// The same old files loaded and printed by TinyXML alone, straight on the
// host's paths.
void BM_BareTinyXmlLoadPrint(benchmark::State& state) {
    Configuration();
    std::list<std::string> paths;
    for (const OldFile& f : kOldFiles) paths.push_back(hostfs::Map(std::string(kData) + f.name));
    paths.push_back(hostfs::Map("/phone/resource/configTranslate.xml"));
    for (auto _ : state) {
        for (const std::string& p : paths) {
            TiXmlDocument doc;
            doc.LoadFile(p.c_str());
            doc.SaveFile((p + ".bare").c_str());
        }
    }
}
BENCHMARK(BM_BareTinyXmlLoadPrint)->Unit(benchmark::kMillisecond);
const bench::Beside kAll("BM_TranslateAll", "BM_BareTinyXmlLoadPrint");

template <class Parse>
void ReadEach(benchmark::State& state, const std::string& text, Parse parse) {
    for (auto _ : state) benchmark::DoNotOptimize(parse(text));
}

void BM_ParseContacts(benchmark::State& state) {
    ReadEach(state, Contacts(), [](const std::string& t) {
        std::list<ContactRecord> c;
        std::list<ContactGroupRecord> g;
        return v4x::ParseContacts(t.data(), t.size(), c, g);
    });
}
BENCHMARK(BM_ParseContacts);

void BM_ParseDialPlan(benchmark::State& state) {
    ReadEach(state, DialPlan(), [](const std::string& t) {
        std::list<DialRuleRecord> r;
        return v4x::ParseDialPlan(t.data(), t.size(), r);
    });
}
BENCHMARK(BM_ParseDialPlan);

void BM_ParseDialNow(benchmark::State& state) {
    ReadEach(state, DialNow(), [](const std::string& t) {
        std::list<DialRuleRecord> r;
        return v4x::ParseDialNow(t.data(), t.size(), r);
    });
}
BENCHMARK(BM_ParseDialNow);

void BM_ParseDssKeys(benchmark::State& state) {
    ReadEach(state, DssKeys(), [](const std::string& t) {
        std::list<DssKeyRecord> k;
        return v4x::ParseDssKeys(t.data(), t.size(), k);
    });
}
BENCHMARK(BM_ParseDssKeys);

void BM_ParseDoorPhones(benchmark::State& state) {
    ReadEach(state, DoorPhones(), [](const std::string& t) {
        std::list<DoorPhoneRecord> p;
        return v4x::ParseDoorPhones(t.data(), t.size(), p);
    });
}
BENCHMARK(BM_ParseDoorPhones);

void BM_ConvertRemoteBook(benchmark::State& state) {
    ReadEach(state, RemoteBooks(), [](const std::string& t) {
        std::string converted;
        return v4x::ConvertRemoteBook(t.data(), t.size(), converted);
    });
}
BENCHMARK(BM_ConvertRemoteBook);

void BM_ParseTranslateTable(benchmark::State& state) {
    ReadEach(state, Table(), [](const std::string& t) {
        std::list<TranslateRule> r;
        return v4x::ParseTranslateTable(t.data(), t.size(), r);
    });
}
BENCHMARK(BM_ParseTranslateTable);

}  // namespace
