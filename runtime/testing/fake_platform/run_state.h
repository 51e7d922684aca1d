// How a run on the fake platform ended; ResetRunState (runtime/frame/start_up.h) puts
// the run-time's state back to what a run starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/frame/start_up.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/printers/printers.h"

namespace circle::testing {

inline std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct RunEnd {
    std::uint8_t status;
    std::string message;  // the bytes written straight to standard output
};

// Runs body, which must end the run, on fake and returns the end.
template <class Body>
RunEnd EndOf(FakePlatform& fake, Body body) {
    const std::uint8_t status = fake.Run(body);
    return RunEnd{status, Text(fake.directBytes)};
}

}  // namespace circle::testing
