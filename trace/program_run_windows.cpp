// The runs on Windows: each program started suspended in a job object of its own, which
// ends it and every process it started at the time-out, its outputs going to files
// beside its directory; at most 64 waited for at once.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "solver/program.h"
#include "trace/file_start.h"
#include "trace/host_files.h"
#include "trace/program_run.h"
#include "trace/stop_request.h"

namespace circle {
namespace {

using Clock = std::chrono::steady_clock;
constexpr char kDirectoryPrefix[] = "cjd";
constexpr char kRunDirectory[] = "run";
constexpr char kStdoutFile[] = "stdout";
constexpr char kStderrFile[] = "stderr";
// No wake-up reaches the wait, so it is cut into slices: a stop or a passed deadline is noticed
// about 100 ms late at most.
constexpr DWORD kStopCheckMilliseconds = 100;
// The exit code given to ended processes. A program can return 1 by itself, so timedOut and not
// the status tells of a time-out.
constexpr UINT kEndedByJob = 1;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

void RemoveTree(const char* path);

void RemoveEntry(const char* name, void* context) {
    char path[kPathSize];
    if (!JoinPath(path, static_cast<const char*>(context), name)) return;
    const DWORD attributes = ::GetFileAttributesA(path);
    // A link or junction to a directory is a reparse point and is not entered, so what it leads to
    // stays untouched.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RemoveTree(path);
        return;
    }
    ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    // DeleteFileA refuses read-only files, hence the attributes reset before it. It also refuses
    // directories, so a directory link falls to RemoveDirectoryA, which removes the link alone.
    if (!::DeleteFileA(path)) ::RemoveDirectoryA(path);
}

void RemoveTree(const char* path) {
    ListDirectory(path, RemoveEntry, const_cast<char*>(path));
    ::RemoveDirectoryA(path);
}

bool MakeDirectory(char* directory) {
    char temporary[MAX_PATH + 1];
    if (::GetTempPathA(sizeof temporary, temporary) == 0) return false;
    // With 0 as the number, the call finds a free name and creates an empty file under it. That
    // file is deleted to make room for a directory of the same name, and if the name is taken in
    // between, CreateDirectoryA fails and so does this.
    if (::GetTempFileNameA(temporary, kDirectoryPrefix, 0, directory) == 0) return false;
    ::DeleteFileA(directory);
    return ::CreateDirectoryA(directory, nullptr) != 0;
}

HANDLE Inherited(const char* path, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable, without which the program could not use it as a standard
    // stream. Sharing for reading and writing lets the file be opened again while another process
    // still holds it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return ::CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

void ReadOutputs(ProgramRun& run) {
    char path[kPathSize];
    if (JoinPath(path, run.directory, kStdoutFile))
        ReadFileStart(path, run.stdoutBytes, kKeptStdout, &run.stdoutLength);
    std::uint8_t errors[kKeptErrorLine];
    std::uint32_t errorLength = 0;
    if (JoinPath(path, run.directory, kStderrFile)) ReadFileStart(path, errors, kKeptErrorLine, &errorLength);
    run.stderrLength = errorLength;
    // Stops at the first CR or LF, so "bad n\r\nmore" keeps "bad n". errorLineLength counts up
    // from the 0 that StartProgram set.
    for (std::uint32_t i = 0; i < errorLength && i < kKeptErrorLine && errors[i] != '\n' && errors[i] != '\r'; ++i)
        run.errorLine[run.errorLineLength++] = errors[i];
}

// Ends the run's job, and so every process in it.
void EndJob(ProgramRun& run) {
    if (!run.reaped) ::TerminateProcess(AsHandle(run.process), kEndedByJob);  // where the job could not hold it
    // The job is ended and closed once: AwaitProgram can come here again for a late run whose
    // process has not yet gone.
    if (run.job == 0) return;
    ::TerminateJobObject(AsHandle(run.job), kEndedByJob);
    ::CloseHandle(AsHandle(run.job));
    run.job = 0;
}

void Ended(ProgramRun& run) {
    DWORD status = 0;
    // The exit code can be read only while the process handle is open.
    if (::GetExitCodeProcess(AsHandle(run.process), &status)) run.status = status;
    ::CloseHandle(AsHandle(run.process));
    EndJob(run);
    // Also says that the process handle is closed, so EndPrograms neither waits on it nor closes
    // it again.
    run.reaped = true;
    ReadOutputs(run);
}

}  // namespace

// Nothing to prepare: each run's job object keeps hold of what the run starts.
void PrepareRuns() {}

bool ResolveProgram(const char* name, char* path) {
    DWORD length = 0;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) {
        length = ::GetFullPathNameA(name, kPathSize, path, nullptr);
    } else {
        length = ::SearchPathA(nullptr, name, ".exe", kPathSize, path, nullptr);
    }
    // Both calls return 0 on failure and, when the buffer is too small, the size they need, which
    // is at least kPathSize. The ".exe" is added only to a name without an extension.
    return length > 0 && length < kPathSize && KindOf(path) == PathKind::File;
}

const char* StartProgram(const char* program, const std::uint8_t* input, std::uint32_t count, int timeoutSeconds,
                         ProgramRun& run) {
    run = ProgramRun{};
    run.timeoutSeconds = timeoutSeconds;
    if (!MakeDirectory(run.directory)) return "cannot make a temporary directory for the run";
    char work[kPathSize];
    char path[kPathSize];
    // The program works in a subdirectory holding just circle.in, while its captured outputs lie
    // one level up, out of its working directory.
    if (!JoinPath(work, run.directory, kRunDirectory) || !::CreateDirectoryA(work, nullptr) ||
        !JoinPath(path, work, kInputName) || !WriteNewFile(path, input, count)) {
        RemoveTree(run.directory);
        return "cannot write circle.in in the run's temporary directory";
    }
    char outPath[kPathSize];
    char errPath[kPathSize];
    JoinPath(outPath, run.directory, kStdoutFile);
    JoinPath(errPath, run.directory, kStderrFile);
    const HANDLE in = Inherited("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = Inherited(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = Inherited(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // If the command itself dies, the system closes its job handles, and this limit then ends the
    // runs as well.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    char commandLine[kPathSize + 8];
    // The quotes keep a path with spaces together as one argument.
    std::snprintf(commandLine, sizeof commandLine, "\"%s\"", program);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool ready = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                       job != nullptr &&
                       ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // Started suspended, the program runs no instruction before it is in the job, so it cannot
    // start a process outside it. ResumeThread must come after the assignment.
    const bool started = ready && ::CreateProcessA(program, commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                                   nullptr, work, &startup, &process);
    // The program has its own inherited copies. Left open here, these handles would also be
    // inherited by the runs started later.
    for (const HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (!started) {
        if (job != nullptr) ::CloseHandle(job);
        RemoveTree(run.directory);
        return kCannotStartProcess;
    }
    ::AssignProcessToJobObject(job, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    run.process = reinterpret_cast<std::intptr_t>(process.hProcess);
    run.job = reinterpret_cast<std::intptr_t>(job);
    run.running = true;
    run.deadline = Clock::now() + std::chrono::seconds{timeoutSeconds};
    return nullptr;
}

// A run that ends is not returned at once: Ended marks it reaped, and the next pass returns it,
// unless a stop is seen first. FinishProgram must follow, or the run is found again.
int AwaitProgram(ProgramRun* runs, int count) {
    for (;;) {
        if (StopStatus() != 0) return -1;
        HANDLE handles[MAXIMUM_WAIT_OBJECTS];
        int indices[MAXIMUM_WAIT_OBJECTS];
        DWORD waiting = 0;
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count && waiting < MAXIMUM_WAIT_OBJECTS; ++i) {
            ProgramRun& run = runs[i];
            if (!run.running) continue;
            if (run.reaped) return i;
            if (now >= run.deadline) {
                run.timedOut = true;
                // The run still goes into the wait below: its handle is signalled once the process
                // is gone, and Ended then collects it like any other.
                EndJob(run);
            }
            // The handles are packed without gaps, so indices leads back to the run: with runs 0
            // and 2 running, handles[1] belongs to run 2 and indices[1] is 2.
            handles[waiting] = AsHandle(run.process);
            indices[waiting++] = i;
        }
        if (waiting == 0) return -1;
        const DWORD ended = ::WaitForMultipleObjects(waiting, handles, FALSE, kStopCheckMilliseconds);
        // WAIT_TIMEOUT and WAIT_FAILED both lie above the valid range, so either one starts a new
        // pass.
        if (ended >= WAIT_OBJECT_0 + waiting) continue;
        Ended(runs[indices[ended - WAIT_OBJECT_0]]);
    }
}

void FinishProgram(ProgramRun& run) {
    run.running = false;
    char work[kPathSize];
    char path[kPathSize];
    std::uint32_t length = 0;
    run.outPresent = JoinPath(work, run.directory, kRunDirectory) && JoinPath(path, work, kOutputName) &&
                     KindOf(path) == PathKind::File && ReadFileStart(path, run.outBytes, kKeptOut, &length);
    run.outLength = length;
    RemoveTree(run.directory);
}

void EndPrograms(ProgramRun* runs, int count) {
    for (int i = 0; i < count; ++i) {
        ProgramRun& run = runs[i];
        if (!run.running) continue;
        EndJob(run);
        // The process must be gone before its directory is removed, since Windows does not delete
        // a directory that is a process's current one.
        if (!run.reaped) {
            ::WaitForSingleObject(AsHandle(run.process), INFINITE);
            ::CloseHandle(AsHandle(run.process));
        }
        run.running = false;
        RemoveTree(run.directory);
    }
}

}  // namespace circle
