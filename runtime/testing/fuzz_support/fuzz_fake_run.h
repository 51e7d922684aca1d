// Runs on one in-memory platform shared by every input, so that an input costs no
// platform of its own, and ends a run without an exception.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "runtime/frame/start_up.h"
#include "runtime/platform/platform.h"
#include "runtime/testing/fake_platform/fake_platform.h"

namespace circle::fuzz {

// Where the run that StatusOf is running goes back to when it ends.
inline std::jmp_buf* runEnd = nullptr;

// The platform's exit for the fuzz checks: back to StatusOf with the status. A run ended
// by a thrown exception spends most of its time on the throw (a short read of n is over
// in a few microseconds); the jump skips only frames of the run-time, whose objects are
// all trivially destructible (it allocates nothing and holds nothing to release).
[[noreturn]] inline void JumpToRunEnd(std::uint8_t status) { std::longjmp(*runEnd, status + 1); }

// The shared platform, installed with JumpToRunEnd as its exit, with the files of earlier
// runs but no record of their requests, handles or messages, and the run-time's state as
// before StartUp.
inline testing::FakePlatform& FreshFake() {
    static testing::FakePlatform fake;
    static const PlatformServices services = [] {
        fake.Install();
        PlatformServices fakeServices = *platform;
        fakeServices.exit = JumpToRunEnd;
        return fakeServices;
    }();
    fake.requests.clear();
    fake.directBytes.clear();
    fake.handles.clear();
    fake.closedNames.clear();
    fake.Install();
    platform = &services;
    ResetRunState();
    return fake;
}

// Runs body in a frame of its own, so that none of the run's variables live in the frame
// setjmp saved (where a jump back could find them clobbered).
template <class Body>
[[gnu::noinline]] void RunBody(Body& body) {
    body();
}

// Runs body on the platform of FreshFake: 0 when it returns, the exit status when it
// ends the run.
template <class Body>
int StatusOf(Body&& body) {
    std::jmp_buf here;
    runEnd = &here;
    if (const int ended = setjmp(here); ended != 0) return ended - 1;
    RunBody(body);
    return 0;
}

}  // namespace circle::fuzz
