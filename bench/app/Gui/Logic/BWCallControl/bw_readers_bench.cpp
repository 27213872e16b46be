// The answer readers of the BroadWorks services and the Anywhere locations,
// beside a bare pugixml parse of the same bytes.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>

#include "AnywhereReaders.h"
#include "BWCallControlReaders.h"
#include "bench_platform.h"

namespace {

// Times the readers that turn XSI answers into structs, and a plain pugixml parse of the same text
// as the floor under each. The documents are strings built once at start-up from this declaration
// and the namespace below. Each reader benchmark parses its document into a fresh result on every
// pass, and BM_BareParse is registered once per document. The table at the end pairs the two sides
// by name. Definition order matters: the strings in this file are initialised from top to bottom,
// so the two shared pieces must come first.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kNs = " xmlns=\"http://schema.broadsoft.com/xsi\"";

// The smallest document of the set, with a single flag under the root, so the fixed cost of a
// parse weighs most here.
const std::string kAnonymous =
    kDecl + "<CallingLineIDDeliveryBlocking" + kNs + "><active>true</active></CallingLineIDDeliveryBlocking>";
const std::string kRemoteOffice =
    kDecl + "<RemoteOffice" + kNs + "><active>true</active><remoteOfficeNumber>5551234</remoteOfficeNumber></RemoteOffice>";
const std::string kMobility =
    kDecl + "<BroadWorksMobility" + kNs + "><active>true</active><phonesToRing>Both</phonesToRing><mobilePhoneNumber>5550100"
            "</mobilePhoneNumber><alertClickToDialCalls>true</alertClickToDialCalls><alertGroupPagingCalls>false"
            "</alertGroupPagingCalls><enableDiversionInhibitor>true</enableDiversionInhibitor><requireAnswerConfirmation>"
            "false</requireAnswerConfirmation><broadworksCallControl>true</broadworksCallControl></BroadWorksMobility>";
// Both holidaySchedule and businessHours hold a name and a level, so those element names occur
// twice and only their parent tells them apart.
const std::string kGnf =
    kDecl + "<GroupNightForwarding" + kNs + "><userNightForwardingMode>Auto On</userNightForwardingMode><holidaySchedule>"
            "<name>Xmas</name><level>Group</level></holidaySchedule><businessHours><name>Office</name><level>User</level>"
            "</businessHours></GroupNightForwarding>";
const std::string kLocation =
    kDecl + "<BroadWorksAnywhereLocation" + kNs + "><phoneNumber>5551</phoneNumber><description>home</description>"
            "<active>true</active><broadworksCallControl>true</broadworksCallControl><useDiversionInhibitor>false"
            "</useDiversionInhibitor><answerConfirmationRequired>true</answerConfirmationRequired></BroadWorksAnywhereLocation>";

// Builds an answer with ten ring locations, whose addresses run from 555100 to 555109. The
// repeated element makes the reader fill a list, unlike the flat documents above.
std::string SimRing() {
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += "<simRingLocation><address>55510" + std::to_string(i) +
                "</address><answerConfirmationRequired>true</answerConfirmationRequired></simRingLocation>";
    return kDecl + "<SimultaneousRingPersonal" + kNs + "><active>true</active><incomingCalls>Do not Ring if on a Call" +
           "</incomingCalls><simRingLocations>" + list + "</simRingLocations></SimultaneousRingPersonal>";
}

// Builds a list of 20 locations. Location 7, for example, gets the URI /l/7 and the phone number
// 5557.
std::string List() {
    std::string list;
    for (int i = 0; i < 20; ++i)
        list += "<location><active>true</active><description>d</description><locationUri>/l/" + std::to_string(i) +
                "</locationUri><phoneNumber>555" + std::to_string(i) + "</phoneNumber></location>";
    return kDecl + "<BroadWorksAnywhere" + kNs + "><alertAllLocationsForClickToDialCalls>false" +
           "</alertAllLocationsForClickToDialCalls><locations>" + list + "</locations></BroadWorksAnywhere>";
}

void BM_ReadAnonymousAnswer(benchmark::State& state) {
    for (auto _ : state) {
        bool active = false;
        // The third argument is the name of the root element in kAnonymous, so the two have to
        // change together.
        benchmark::DoNotOptimize(
            bwcc::ReadAnonymousAnswer(kAnonymous.data(), kAnonymous.size(), "CallingLineIDDeliveryBlocking", active));
    }
}
BENCHMARK(BM_ReadAnonymousAnswer);

void BM_ReadRemoteOfficeAnswer(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop so that no pass sees the values of the one before. Its
        // construction and destruction are therefore part of the measured time.
        SRemoteOffice out;
        benchmark::DoNotOptimize(bwcc::ReadRemoteOfficeAnswer(kRemoteOffice.data(), kRemoteOffice.size(), out));
    }
}
BENCHMARK(BM_ReadRemoteOfficeAnswer);

void BM_ReadSimRingAnswer(benchmark::State& state) {
    // Built ahead of the loop to keep the string concatenation out of the measurement.
    const std::string text = SimRing();
    for (auto _ : state) {
        SSimultaneousRing out;
        benchmark::DoNotOptimize(bwcc::ReadSimRingAnswer(text.data(), text.size(), out));
    }
}
BENCHMARK(BM_ReadSimRingAnswer);

void BM_ReadMobilityAnswer(benchmark::State& state) {
    for (auto _ : state) {
        SMobility out;
        benchmark::DoNotOptimize(bwcc::ReadMobilityAnswer(kMobility.data(), kMobility.size(), out));
    }
}
BENCHMARK(BM_ReadMobilityAnswer);

void BM_ReadGroupNightForwardAnswer(benchmark::State& state) {
    for (auto _ : state) {
        SGroupNightForward out;
        benchmark::DoNotOptimize(bwcc::ReadGroupNightForwardAnswer(kGnf.data(), kGnf.size(), out));
    }
}
BENCHMARK(BM_ReadGroupNightForwardAnswer);

void BM_ReadLocationAnswer(benchmark::State& state) {
    for (auto _ : state) {
        SAYWLocation out;
        benchmark::DoNotOptimize(anywhere::ReadLocationAnswer(kLocation.data(), kLocation.size(), out));
    }
}
BENCHMARK(BM_ReadLocationAnswer);

void BM_ReadLocationListAnswer(benchmark::State& state) {
    const std::string text = List();
    for (auto _ : state) {
        SAYWLocationArray out;
        benchmark::DoNotOptimize(anywhere::ReadLocationListAnswer(text.data(), text.size(), out));
    }
}
BENCHMARK(BM_ReadLocationListAnswer);

// Baselines: the parse alone of the same bytes.
void BM_BareParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // A new document for each pass means that building and freeing the tree is counted, not
        // just the scan of the text.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}
// These two must stay below kDecl and kNs. The functions read both strings, and calling them any
// earlier during start-up would use strings not yet constructed.
const std::string kSimRing = SimRing();
const std::string kList = List();
// The second macro argument becomes the suffix of the benchmark's name, here
// BM_BareParse/anonymous, which is the form the table below uses.
BENCHMARK_CAPTURE(BM_BareParse, anonymous, kAnonymous);
BENCHMARK_CAPTURE(BM_BareParse, remote_office, kRemoteOffice);
BENCHMARK_CAPTURE(BM_BareParse, sim_ring, kSimRing);
BENCHMARK_CAPTURE(BM_BareParse, mobility, kMobility);
BENCHMARK_CAPTURE(BM_BareParse, group_night_forward, kGnf);
BENCHMARK_CAPTURE(BM_BareParse, location, kLocation);
BENCHMARK_CAPTURE(BM_BareParse, location_list, kList);

// Each row sets a reader against the parse of the same document. The names are plain strings that
// the compiler does not check, so a renamed benchmark or capture has to be changed here as well.
const bench::Beside kPairs[] = {
    {"BM_ReadAnonymousAnswer", "BM_BareParse/anonymous"},
    {"BM_ReadRemoteOfficeAnswer", "BM_BareParse/remote_office"},
    {"BM_ReadSimRingAnswer", "BM_BareParse/sim_ring"},
    {"BM_ReadMobilityAnswer", "BM_BareParse/mobility"},
    {"BM_ReadGroupNightForwardAnswer", "BM_BareParse/group_night_forward"},
    {"BM_ReadLocationAnswer", "BM_BareParse/location"},
    {"BM_ReadLocationListAnswer", "BM_BareParse/location_list"},
};

}  // namespace
