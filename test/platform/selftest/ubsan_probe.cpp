// Deliberate signed overflow: under the sanitizer build this must stop the process.
#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    volatile int big = INT_MAX;
    int r = big + argc;  // undefined
    printf("%d\n", r);
    return 0;
}
