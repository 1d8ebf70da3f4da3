#pragma once

// A program started by a test with its standard output and error captured.

#include <string>
#include <windows.h>

class ChildProcess {
public:
    // Starts `program` with `arguments` as the rest of its command line (quoted by the caller).
    ChildProcess(const std::wstring &program, const std::wstring &arguments);
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    bool Started() const { return process != nullptr; }
    DWORD Id() const { return processId; }
    bool Running() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
    // Waits up to `milliseconds` for the program to end; its exit code, or STILL_ACTIVE when it has not ended
    // (it is then ended with exit code 99).
    DWORD Wait(DWORD milliseconds);
    const std::string &Output() const { return output; }
    const std::string &Errors() const { return errors; }

private:
    HANDLE process = nullptr;
    DWORD processId = 0;
    HANDLE outputRead = nullptr;
    HANDLE errorsRead = nullptr;
    HANDLE readers[2] = {};
    std::string output;
    std::string errors;
};
