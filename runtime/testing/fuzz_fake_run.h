// Runs on one in-memory platform shared by every input, so that an input costs no
// platform of its own.
#pragma once

#include "runtime/testing/fake_platform.h"
#include "runtime/testing/run_state.h"

namespace circle::fuzz {

// The shared platform, installed, with the files of earlier runs but no record of their
// requests, handles or messages, and the run-time's state as before StartUp.
inline testing::FakePlatform& FreshFake() {
    static testing::FakePlatform fake;
    fake.requests.clear();
    fake.directBytes.clear();
    fake.handles.clear();
    fake.closedNames.clear();
    fake.Install();
    ResetRunState();
    return fake;
}

// Runs body: 0 when it returns, the exit status when it ends the run.
template <class Body>
int StatusOf(Body&& body) {
    try {
        body();
        return 0;
    } catch (const testing::RunEnded& end) {
        return end.status;
    }
}

}  // namespace circle::fuzz
