// The Windows calls the system relies on, built on Linux.
#pragma once

#include <cstdint>

using DWORD = uint32_t;
using BOOL = int;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Fills info with the running kernel's version (major, minor, patch as build number). Fails,
// returning 0, when the size field is not that of the record.
BOOL GetVersionExA(OSVERSIONINFOA* info);
