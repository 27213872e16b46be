# Cross-build for the phone's processor: 32-bit ARM, hard-float (Debian armhf).
# The armhf libraries come through Debian multiarch into this machine's own
# root, so there is no sysroot and qemu-arm takes its loader and libraries
# from "/". ctest starts every test binary through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(PKG_CONFIG_EXECUTABLE arm-linux-gnueabihf-pkg-config CACHE FILEPATH "pkg-config for armhf")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;/)

# Programs (generators, tools) come from the host, libraries and headers
# only from the armhf multiarch folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
