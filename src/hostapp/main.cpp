// phone-host: stands in for the GUI application. It sets up a phone root,
// starts the logic libraries, runs "app_Dalmor" and executes a scenario script
// (or standard input), printing every recorded event as one transcript line.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "config/hostcfg.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "plat/plat_fs.h"
#include "script.h"

namespace {

// Prints to stderr even for --help, which keeps stdout for the transcript. The caller picks the
// exit code: 0 for --help, 2 for a bad option.
void Usage() {
    fprintf(stderr,
            "usage: phone-host (--root DIR | --fresh BASE [--seed DIR]...) [--threaded] [--real-time] [--queries] "
            "[SCRIPT|-]\n"
            "  --root DIR    use DIR as the phone's root folder, as it is (also LOGIC_HOST_ROOT)\n"
            "  --fresh BASE  make a new root folder under BASE, seeded from each --seed in turn\n"
            "  --threaded    every local thread on an OS thread of its own\n"
            "  --real-time   the virtual clock follows the real one while waiting for input\n"
            "  --queries     also show, and let expect match, the GUI and device calls that only ask\n"
            "  SCRIPT        scenario script; '-' or nothing reads standard input\n");
}

// Lines read by a thread of their own; while none is there the virtual clock
// follows the real one, so timers fire as on the phone.
hostapp::Script::LineSource RealTimeLines(std::istream& in) {
    // mu guards both lines and eof. eof is set after the last push, so an empty queue with eof set
    // means that no line will follow.
    struct Queue {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<std::string> lines;
        bool eof = false;
    };
    // Shared because the detached reader and the returned function both use the queue, and either
    // may outlive the other. The stream is held by reference only and must outlive the reader.
    auto q = std::make_shared<Queue>();
    std::thread([q, &in] {
        std::string l;
        while (std::getline(in, l)) {
            std::lock_guard<std::mutex> lk(q->mu);
            q->lines.push_back(l);
            q->cv.notify_one();
        }
        std::lock_guard<std::mutex> lk(q->mu);
        q->eof = true;
        q->cv.notify_one();
    }).detach();
    // The real time up to which the virtual clock has been advanced. It sits behind a pointer so
    // that copies of the returned function share one value.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    return [q, last](std::string& line) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lk(q->mu);
                // The wait releases the lock and gives up after 20 ms, so with no input the clock
                // still moves in steps of about that length.
                q->cv.wait_for(lk, std::chrono::milliseconds(20), [&] { return !q->lines.empty() || q->eof; });
                // Tested before eof, so lines still queued when the input ends are delivered
                // first.
                if (!q->lines.empty()) {
                    line = q->lines.front();
                    q->lines.pop_front();
                    return true;
                }
                if (q->eof) return false;
            }
            // The lock is already released here, so the reader can queue lines while Advance runs.
            auto now = std::chrono::steady_clock::now();
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - *last).count();
            // Only whole milliseconds are consumed: after 20.7 ms the clock advances by 20 and
            // last moves by 20, leaving 0.7 ms for the next round. Setting last to now would lose
            // that remainder each time.
            if (ms > 0) {
                *last += std::chrono::milliseconds(ms);
                host::Advance(ms);
            }
        }
    };
}

}  // namespace

// Returns 0 when no check failed, 1 when one did, and 2 when the options, seeds, root folder or
// script file stop the run before it begins.
int main(int argc, char** argv) {
    std::string root, fresh, scriptPath = "-";
    std::vector<std::string> seeds;
    bool threaded = false, realTime = false, queries = false;
    // Read before the options, so --root overrides it.
    if (const char* env = getenv("LOGIC_HOST_ROOT")) root = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails this test and ends in the branch for unknown
        // options, which prints the usage.
        if ((a == "--root" || a == "--fresh") && i + 1 < argc) {
            (a == "--root" ? root : fresh) = argv[++i];
        } else if (a == "--seed" && i + 1 < argc) {
            seeds.push_back(argv[++i]);
        } else if (a == "--threaded") {
            threaded = true;
        } else if (a == "--real-time") {
            realTime = true;
        } else if (a == "--queries") {
            queries = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            Usage();
            return 2;
        } else {
            scriptPath = a;
        }
    }
    // Checked before MakeRoot, so a mistyped seed ends the run before a new root is made.
    for (const std::string& seed : seeds)
        if (!std::filesystem::is_directory(seed)) {
            fprintf(stderr, "phone-host: seed %s is not a folder\n", seed.c_str());
            return 2;
        }
    // --fresh wins over --root and the environment.
    if (!fresh.empty()) {
        // Later seeds are laid over earlier ones.
        root = hostfs::MakeRoot(fresh, seeds.empty() ? "" : seeds[0]);
        // Starts at 1 because MakeRoot was given seed 0. An empty root skips the copying and is
        // reported below.
        for (size_t i = 1; i < seeds.size() && !root.empty(); ++i) {
            std::error_code ec;
            std::filesystem::copy(seeds[i], root,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  ec);
        }
    }
    // Never fall back to the machine's own /config or /tmp.
    if (root.empty() || root == "/") {
        fprintf(stderr, "phone-host: no root folder (--root DIR, --fresh BASE or LOGIC_HOST_ROOT)\n");
        return 2;
    }
    std::string why;
    if (!hostfs::SetRoot(root, &why)) {
        fprintf(stderr, "phone-host: refused root folder %s: %s\n", root.c_str(), why.c_str());
        return 2;
    }
    host::ResetPlatform();
    hostcfg::SetStrictKeys(true);  // a key missing from the table fails the script
    if (threaded) host::SetMode(host::Mode::Threaded);
    host::ShowQueries(queries);

    // Declared outside the if because in may point to it until the script has run.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            fprintf(stderr, "phone-host: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        in = &file;
    }

    std::cout << "root: " << hostfs::Root() << "\n";
    hostapp::Script script(std::cout);
    // quiet() is asked again for each event, so a change during the script takes effect at once.
    host::SetEventListener([&](const host::Event& e) {
        if (!script.quiet()) std::cout << e.Line() << "\n";
    });
    // A platform failure goes through the same Check as the expect commands, so it can fail a
    // script that has no expectation of its own.
    host::SetFailureHandler([&](const std::string& what) { script.Check(false, "platform: " + what); });
    // Only defines the commands; the libraries start when the script runs "start".
    hostapp::DefineLogicCommands(script);

    std::string name = scriptPath == "-" ? "stdin" : scriptPath;
    if (realTime)
        script.Run(RealTimeLines(*in), name);
    else
        script.Run(*in, name);
    // Stopping and draining come before the summary, so events and failures from the shutdown
    // still reach the transcript and the counts.
    hostapp::StopLogic();
    host::RunUntilIdle();

    std::cout << "expect: " << script.passed() << " passed, " << script.failed() << " failed" << std::endl;
    // The listener refers to script, a local that is destroyed on return.
    host::SetEventListener(nullptr);
    return script.failed() ? 1 : 0;
}
