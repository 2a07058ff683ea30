// Test helper for the Windows programs under wine: starts the program named on the command line
// with a Windows anonymous pipe as its standard input and copies this process's own standard
// input into that pipe. Wine hands a program started directly from Linux a pipe handle on which
// PeekNamedPipe fails; behind this relay the engine's input test meets a real Windows pipe.
// Standard output and error are passed through; the exit status is the program's. The program
// runs in a job that is killed when the relay ends, so that killing the relay kills the engine.
// VEXA_TEST_TEMP, when set, becomes the program's temporary folder (TMP and TEMP): wine otherwise
// takes that folder from the prefix's registry or from the profile, and not the same at every start.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static HANDLE pipe_write_end;

// Copies standard input into the engine's pipe until the end of input, then closes the pipe so
// that the engine meets the end of its input too.
static DWORD WINAPI relay_input(void *) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD done = 0;
        while (done < got) {
            DWORD written = 0;
            if (!WriteFile(pipe_write_end, buffer + done, got - done, &written, nullptr)) {
                CloseHandle(pipe_write_end);
                return 0; // the engine has ended
            }
            done += written;
        }
    }
    CloseHandle(pipe_write_end);
    return 0;
}

static HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: windows-pipe-relay PROGRAM\n");
        return 2;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipe_read_end = nullptr;
    if (!CreatePipe(&pipe_read_end, &pipe_write_end, &inherit, 0)) {
        std::fprintf(stderr, "relay: CreatePipe failed (%lu)\n", GetLastError());
        return 2;
    }
    SetHandleInformation(pipe_write_end, HANDLE_FLAG_INHERIT, 0);

    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipe_read_end;
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    if (const char *folder = std::getenv("VEXA_TEST_TEMP")) {
        SetEnvironmentVariableA("TMP", folder);
        SetEnvironmentVariableA("TEMP", folder);
    }
    std::string command = std::string("\"") + argv[1] + "\"";
    PROCESS_INFORMATION child{};
    // wine, busy on a small machine, now and then fails a start with an internal error (1359);
    // the next attempt starts the program.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; attempt++) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                 nullptr, &startup, &child);
    }
    if (!started) {
        std::fprintf(stderr, "relay: cannot start %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    AssignProcessToJobObject(job, child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(pipe_read_end);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);

    CreateThread(nullptr, 0, relay_input, nullptr, 0, nullptr);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    // Ends at once, also while the input thread still waits for a line.
    ExitProcess(status);
}
