// An in-memory platform for running the run-time and the whole program in-process:
// named files held in memory, standard input and output captured, every request
// counted, and any request made to fail with a chosen code or to meet a break request.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/frame/break_request.h"
#include "runtime/platform/platform.h"

namespace circle::testing {

// Thrown by the fake exit, so that a run ends without ending the test process.
struct RunEnded {
    std::uint8_t status;
};

enum class RequestKind : std::uint8_t { OpenRead, Create, DeviceInfo, Read, Write, Close };

struct FakeFile {
    std::vector<std::uint8_t> bytes;
    bool directory = false;
    bool readOnly = false;
    bool device = false;  // a character device by that name, such as /dev/full
};

struct FakePlatform {
    // Files by name; standard input's bytes; what reached standard output through
    // writes (trace lines) and through direct bytes (the message), in order.
    std::map<std::string, FakeFile> files;
    std::vector<std::uint8_t> standardInput;
    std::vector<std::uint8_t> standardOutput;
    std::vector<std::uint8_t> directBytes;
    // The writes handed to standard output, one entry per request.
    std::vector<std::vector<std::uint8_t>> standardOutputWrites;
    bool standardOutputIsDevice = true;
    // Largest count a write to a named file may store; smaller counts come back short.
    std::optional<std::size_t> diskRoom;
    // Largest part of a write one request takes; a longer write makes several requests.
    std::optional<std::size_t> writePiece;
    std::vector<std::string> environment;

    // Requests made so far, numbered from 1, and their kinds.
    std::vector<RequestKind> requests;
    // Makes request number failAt fail with failCode (numbered as in `requests`).
    std::size_t failAt = 0;
    RequestCode failCode = 0;
    // Has a break request arrive just before request number breakAt.
    std::size_t breakAt = 0;
    // Has one arrive during request number breakDuring, after its break check: the
    // request is carried out, and the next check takes the break.
    std::size_t breakDuring = 0;

    bool eventsTakenOver = false;
    // The handlers of the run; a break planned before StartUp took the events over
    // still reaches the run's break check, as a recorded break would.
    EventHandlers handlers{RecordBreakRequest, CheckBreakRequest, nullptr};
    std::vector<std::string> closedNames;
    std::vector<Handle> openHandles() const;

    // Puts this platform in force until Uninstall (or the destructor).
    void Install();
    void Uninstall();
    ~FakePlatform();

    // Runs body (which must end the run) and returns the exit status.
    template <class Body>
    std::uint8_t Run(Body body) {
        try {
            body();
        } catch (const RunEnded& end) {
            return end.status;
        }
        throw std::logic_error("run did not end");
    }

    // The rest is the machinery the service functions use.
    struct OpenHandleState {
        std::string name;
        std::size_t offset = 0;
        bool writing = false;
    };
    std::map<Handle, OpenHandleState> handles;
    Handle nextHandle = 5;
    std::size_t standardInputOffset = 0;
};

// The fake in force, for the service functions.
FakePlatform& CurrentFake();

}  // namespace circle::testing
