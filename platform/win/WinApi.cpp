/*
 * Answers the Windows version query from uname, splitting the kernel's release string into version
 * numbers and leaving the record untouched on failure.
 */
#include "platform/win/WinApi.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return 0;
    struct utsname name {};
    if (uname(&name) != 0)
        return 0;
    unsigned major = 0, minor = 0, patch = 0;
    // One leading number is enough: "6.8.0-45-generic" gives 6, 8 and 0, while "6.8-rc1" leaves
    // patch at 0.
    if (std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch) < 1)
        return 0;
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    std::strncpy(info->szCSDVersion, name.version, sizeof(info->szCSDVersion) - 1);
    return 1;
}
