/*
 * Starts a program with its output and error streams on two pipes and collects both while it runs.
 * The constructor makes the pipes, starts the process and gives each read end to a thread, which
 * appends to output or errors until its pipe ends. The strings have no lock, so they are to be
 * read after Wait, which waits for the threads as well as the process.
 */
#include "child_process.h"

#include <utility>

namespace {

// Allocated by the constructor and deleted by the thread that receives it. The text points at a
// member of the ChildProcess, which therefore has to outlive the thread.
struct PipeReader {
    HANDLE pipe;
    std::string *text;
};

// Reads a pipe to its end on a thread of its own, so that a chatty program never blocks on a full pipe.
DWORD WINAPI ReadToEnd(void *parameter) {
    const auto *reader = static_cast<PipeReader *>(parameter);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(reader->pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        reader->text->append(buffer, read);
    delete reader;
    return 0;
}

// A pipe whose write end the child inherits.
std::pair<HANDLE, HANDLE> InheritedPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    CreatePipe(&read, &write, &inherit, 0);
    // The security attributes made both ends inheritable; the read end belongs to the parent
    // alone.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return {read, write};
}

} // namespace

ChildProcess::ChildProcess(const std::wstring &program, const std::wstring &arguments) {
    auto [outRead, outWrite] = InheritedPipe();
    auto [errRead, errWrite] = InheritedPipe();
    outputRead = outRead;
    errorsRead = errRead;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // CreateProcessW may write into the command line, so it gets a mutable string. The program is
    // repeated in quotes because the child takes the first word as its argv[0].
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started)) {
        process = started.hProcess;
        processId = started.dwProcessId;
        CloseHandle(started.hThread);
    }
    CloseHandle(input);
    // A pipe ends only when its last write handle is closed. If the parent kept these copies,
    // ReadFile would go on waiting after the child had exited.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    readers[0] = CreateThread(nullptr, 0, ReadToEnd, new PipeReader{outputRead, &output}, 0, nullptr);
    readers[1] = CreateThread(nullptr, 0, ReadToEnd, new PipeReader{errorsRead, &errors}, 0, nullptr);
}

ChildProcess::~ChildProcess() {
    // Ends a program that still runs and waits for its readers before their handles are closed.
    if (process)
        Wait(0);
    for (HANDLE handle : {process, outputRead, errorsRead, readers[0], readers[1]})
        if (handle)
            CloseHandle(handle);
}

DWORD ChildProcess::Wait(DWORD milliseconds) {
    if (!process)
        return STILL_ACTIVE;
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process, 99);
        // TerminateProcess returns before the process is gone, so its end is awaited here.
        // exitCode keeps STILL_ACTIVE, which tells the caller of the timeout.
        WaitForSingleObject(process, INFINITE);
    } else {
        GetExitCodeProcess(process, &exitCode);
    }
    // The pipes close with the program, so the readers finish.
    WaitForMultipleObjects(2, readers, TRUE, 10000);
    return exitCode;
}
