// The run's start: the earliest point a program controls, ahead of every constructor of
// the program and of its libraries (those that probe the processor among them). From
// there to the end of the process a break never ends it by the system's default: one
// that comes before StartUp is done is taken at the run's first request, with 255.
#pragma once

namespace circle {

// Hands the break requests to the run's record from now on.
void BeginRun();

}  // namespace circle

// Puts BeginRun at the run's start. Expanded once, in a program's own main object, so that
// no test executable that links the run-time gets it: on Linux an entry of the
// pre-initialisation array, which runs before the constructors of the program and of its
// shared libraries; on Windows a TLS callback, which the loader runs before the program's
// entry point. The browser has no break request.
#if defined(_WIN32)
#include <windows.h>
#define CIRCLE_RUN_START_HOOK                                                                           \
    namespace {                                                                                         \
    void NTAPI RunStartCallback(PVOID, DWORD reason, PVOID) {                                           \
        if (reason == DLL_PROCESS_ATTACH) circle::BeginRun();                                           \
    }                                                                                                   \
    __attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK runStartCallback = RunStartCallback; \
    }
#elif defined(__EMSCRIPTEN__)
#define CIRCLE_RUN_START_HOOK
#else
#define CIRCLE_RUN_START_HOOK                                                                                        \
    namespace {                                                                                                      \
    void RunStartHook(int, char**, char**) { circle::BeginRun(); }                                                   \
    __attribute__((section(".preinit_array"), used)) void (*const runStartHook)(int, char**, char**) = RunStartHook; \
    }
#endif
