// config-translate [--root DIR] all|dev|pwd
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ConfigTranslate.h"
#include "host/host.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"

namespace {

void Usage(FILE* to, const char* program) { fprintf(to, "Usage: \n#%s [all|dev|pwd]\n", program); }

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    std::string root;
    const char* arg = nullptr;
    // Read before the arguments, so that --root overrides the environment.
    if (const char* env = getenv("LOGIC_HOST_ROOT")) root = env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "-h" || a == "--help") {
            Usage(stdout, program);
            return 0;
        } else if (!arg) {
            // The first word that isn't an option is the command, and a second one ends in the
            // usage text. Without one, arg stays null and is passed on like that.
            arg = argv[i];
        } else {
            Usage(stderr, program);
            return 2;
        }
    }
    // Never fall back to the machine's own /config.
    if (root.empty() || root == "/") {
        fprintf(stderr, "config-translate: no root folder (--root DIR or LOGIC_HOST_ROOT)\n");
        return 2;
    }
    std::string why;
    // The root has to be in place before RunConfigTranslate, whose file access depends on it. A
    // refused root ends the program with 2, before any translation starts.
    if (!hostfs::SetRoot(root, &why)) {
        fprintf(stderr, "config-translate: refused root folder %s: %s\n", root.c_str(), why.c_str());
        return 2;
    }
    host::ResetPlatform();
    host::SetRecording(false);
    return RunConfigTranslate(program, arg);
}
