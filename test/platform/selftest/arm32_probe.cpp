// Fails unless it runs as 32-bit ARM code with an unsigned plain char, so a
// stage that quietly built or ran host binaries cannot pass.
#include <climits>
#include <cstdio>
#include <sys/utsname.h>

int main() {
    int bad = 0;
    if (sizeof(void*) != 4) {
        printf("sizeof(void*) is %zu, not 4\n", sizeof(void*));
        bad = 1;
    }
    if (CHAR_MIN != 0) {
        printf("plain char is signed\n");
        bad = 1;
    }
    // What the running machine (qemu-arm under emulation) reports.
    utsname u{};
    if (uname(&u) != 0 || u.machine[0] != 'a' || u.machine[1] != 'r' || u.machine[2] != 'm') {
        printf("machine is \"%s\", not arm\n", u.machine);
        bad = 1;
    }
    if (!bad) printf("32-bit ARM, plain char unsigned, machine %s\n", u.machine);
    return bad;
}
