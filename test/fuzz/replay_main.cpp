// Replays a fuzz target's inputs without libFuzzer: every file of each folder
// given, in name order, once. Each input is a heap copy of exactly its size,
// so a read past it is an address error.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool ListFiles(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        // Hidden files (a folder's placeholder) are no inputs.
        if (e->d_name[0] != '.' && e->d_type != DT_DIR) names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    size_t total = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::string> names;
        if (!ListFiles(argv[i], names)) {
            fprintf(stderr, "replay: cannot read the folder %s\n", argv[i]);
            return 1;
        }
        for (const std::string& name : names) {
            std::string path = std::string(argv[i]) + "/" + name;
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                fprintf(stderr, "replay: cannot read %s\n", path.c_str());
                return 1;
            }
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), copy.get());
            fprintf(stderr, "replay: %s\n", path.c_str());
            LLVMFuzzerTestOneInput(copy.get(), bytes.size());
            ++total;
        }
    }
    if (total == 0) {
        fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    printf("replay: %zu inputs\n", total);
    return 0;
}
