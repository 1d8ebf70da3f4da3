// Checks the Win32 units of the libraries' Windows facilities: per-user data protection, replace-by-rename
// and starting explorer.
// Usage: test_facilities <scratch folder>; `test_facilities unseal-pin <file>` is the second process of the
// stored PIN's check.

#include "check.h"
#include "child_process.h"
#include "zelvan/storage/replace_file_win32.h"
#include "zelvan_ondrix/file_manager/explorer_win32.h"
#include "zelvan_transfer/core/security/data_protection_win32.h"

#include <windows.h>
// shellapi.h needs the types that windows.h declares.
#include <shellapi.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ondrix::win32::ExplorerRequest;

// Both processes of the stored PIN's check run this same program, so the second one can compare
// with this constant without being handed the clear text.
const std::string storedPin = "4821";

// Gives the whole file as bytes, or "<missing>" when it cannot be opened, so that a comparison
// fails with a readable message. Inside it the Win32 function of the same name is hidden and needs
// the leading colons.
std::string ReadFile(const std::wstring &path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file, content.data(), DWORD(content.size()), &read, nullptr);
    CloseHandle(file);
    return content;
}

bool Exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Seals and unseals several contents in this process, checks that altered or foreign input is
// refused, and last has a second process unseal what this one stored.
void ChecksDataProtection(const std::wstring &folder, const std::wstring &program) {
    std::string large(100000, '\0');
    // Fills the content with a pattern that repeats every 251 bytes: 7919 leaves 138 when divided
    // by 251, so the bytes begin 0, 138, 25. Zero bytes and values above 0x7f both occur.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7919 % 251);
    // The explicit length 4 keeps the zero byte and what follows it; without it the string would
    // stop after "a".
    for (const std::string &clear : {std::string(), storedPin, std::string("a\0b\xff", 4), large}) {
        const auto sealed = transfer::win32::protectForCurrentUser(clear);
        CHECK(sealed.has_value());
        if (!sealed)
            continue;
        // An empty string is found at position 0 of any string, so the search says nothing for
        // empty content and is skipped.
        CHECK(clear.empty() || sealed->find(clear) == std::string::npos);
        const auto unsealed = transfer::win32::unprotectForCurrentUser(*sealed);
        CHECK(unsealed.has_value());
        if (unsealed)
            CHECK_EQUAL(*unsealed, clear);
    }

    // A blob ends with its encrypted bytes and then its signature; a change to either is found.
    const std::string sealed = transfer::win32::protectForCurrentUser(storedPin).value_or(std::string());
    // Flips a single bit, first in the last byte and then in the byte 28 from the end.
    for (const size_t fromEnd : {size_t(1), size_t(28)}) {
        std::string altered = sealed;
        altered[altered.size() - fromEnd] ^= 0x01;
        CHECK(!transfer::win32::unprotectForCurrentUser(altered).has_value());
    }
    CHECK(!transfer::win32::unprotectForCurrentUser("").has_value());
    // Clear text that was never sealed has to be refused, not handed back unchanged.
    CHECK(!transfer::win32::unprotectForCurrentUser(storedPin).has_value());

    // The PIN stored sealed is read back by another run of the program.
    const std::wstring pinFile = folder + L"\\sealed-pin";
    // replaceFileContent returns a failure or nothing, so having no value means success.
    CHECK(!win32::replaceFileContent(pinFile, sealed).has_value());
    ChildProcess reader(program, L"unseal-pin \"" + pinFile + L"\"");
    // The second process counts its own failures, and they reach this one only as its exit code
    // and error text. Wait comes first because it lets the readers finish before Errors is
    // compared.
    CHECK_EQUAL(static_cast<long long>(reader.Wait(30000)), 0LL);
    CHECK_EQUAL(reader.Errors(), std::string());
}

// Runs in the second process. A missing file is read as "<missing>", which does not unseal, so it
// fails the first check.
int UnsealPin(const std::wstring &file) {
    const auto clear = transfer::win32::unprotectForCurrentUser(ReadFile(file));
    CHECK(clear.has_value());
    if (clear)
        CHECK_EQUAL(*clear, storedPin);
    return checkSummary("test_facilities unseal-pin");
}

// After each failure the target must still hold its previous content and no temporary file may be
// left beside it.
void ChecksReplaceFile(const std::wstring &folder) {
    const std::wstring target = folder + L"\\settings.json";
    const std::wstring temporary = target + L".tmp";

    CHECK(!win32::replaceFileContent(target, "{\"first\": \"a longer old content\"}").has_value());
    // The second content is shorter than the first, so any rest of the old one would show in the
    // comparison below.
    CHECK(!win32::replaceFileContent(target, "{}").has_value());
    CHECK_EQUAL(ReadFile(target), std::string("{}"));
    CHECK(!Exists(temporary));

    // Another program holding the target open without sharing its deletion makes the move fail.
    const HANDLE holder = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    const auto failure = win32::replaceFileContent(target, "{\"new\": true}");
    CloseHandle(holder);
    CHECK(failure.has_value());
    if (failure) {
        CHECK_EQUAL(failure->step, std::string("rename"));
        // The failure names the temporary file, the source of the move, and not the target.
        CHECK(failure->path == temporary);
        CHECK(failure->errorCode != 0);
    }
    CHECK_EQUAL(ReadFile(target), std::string("{}"));
    CHECK(!Exists(temporary));

    // A failure between writing and moving, as a caller's check raises it.
    bool thrown = false;
    try {
        // The exception has to pass through replaceFileContent to the caller, with the temporary
        // file removed on the way.
        win32::replaceFileContent(target, "{\"new\": true}", [] { throw std::runtime_error("injected"); });
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    CHECK(thrown);
    CHECK_EQUAL(ReadFile(target), std::string("{}"));
    CHECK(!Exists(temporary));

    // The temporary file lies beside its target, so in a folder that does not exist the very first
    // step fails.
    const auto missingFolder = win32::replaceFileContent(folder + L"\\missing\\settings.json", "{}");
    CHECK(missingFolder.has_value());
    if (missingFolder)
        CHECK_EQUAL(missingFolder->step, std::string("open"));
}

// Splits a command line by the system's own rules. The array and its strings are one allocation,
// so the strings are copied before the single LocalFree.
std::vector<std::wstring> SplitCommandLine(const std::wstring &commandLine) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> result(arguments, arguments + count);
    LocalFree(arguments);
    return result;
}

void ChecksExplorer(const std::wstring &folder) {
    // Arguments that are easily split or changed when quoted. A backslash before the closing quote
    // would escape it, so it must be doubled; two backslashes before a quote inside the text must
    // become five. The empty argument must be written as a pair of quotes or it disappears.
    const std::wstring tricky[] = {
        L"C:\\Users\\me\\Downloads\\ZelVanOndrix\\photo.jpg",
        L"/select,C:\\Users\\me\\My Files\\a & b %PATH%.txt",
        L"",
        L"ends with a backslash\\",
        L"C:\\folder\\",
        L"quote \" inside",
        L"backslashes \\\\\" before a quote",
        L"\u4e2d\u6587 \u6587\u4ef6.txt",
        L"tab\tand\nnewline",
    };
    for (const std::wstring &argument : tricky) {
        // The program name goes in front because the first word is parsed by simpler rules,
        // without backslash escapes. A correct result is therefore two words, the second equal to
        // the argument.
        const auto split =
            SplitCommandLine(L"explorer.exe " + ondrix::win32::quoteCommandLineArgument(argument));
        CHECK(split.size() == 2 && split[1] == argument);
    }

    // The argument comes back with backslashes for slashes and without quotes, even around a
    // space; quoting is the other function's work.
    CHECK(ondrix::win32::explorerArgument(ExplorerRequest::Open, L"C:/Users/me/Downloads/a b.txt") ==
          L"C:\\Users\\me\\Downloads\\a b.txt");
    CHECK(ondrix::win32::explorerArgument(ExplorerRequest::Select, L"C:/Users/me/Downloads/a b.txt") ==
          L"/select,C:\\Users\\me\\Downloads\\a b.txt");
    // The two leading backslashes of a network path have to survive the conversion.
    CHECK(ondrix::win32::explorerArgument(ExplorerRequest::Select, L"\\\\server\\share\\x.txt") ==
          L"/select,\\\\server\\share\\x.txt");

    // Creates the file first, so that explorer is asked to select something that exists.
    const std::wstring file = folder + L"\\shown file.txt";
    CHECK(!win32::replaceFileContent(file, "shown").has_value());
    const ondrix::win32::StartedProcess explorer =
        ondrix::win32::startExplorer(ExplorerRequest::Select, file);
    CHECK(static_cast<bool>(explorer));
    if (explorer) {
        // Wine's explorer stays open with its window, where Windows' hands over to the shell and ends.
        TerminateProcess(explorer.handle(), 0);
        // Termination is asynchronous, so the end is awaited, for ten seconds at most.
        WaitForSingleObject(explorer.handle(), 10000);
    }
}

} // namespace

// Exit code 2 means wrong usage, which keeps it apart from 1 for failed checks.
int wmain(int argc, wchar_t **argv) {
    // Tested before the general argument count, which would reject the three arguments of the
    // second process.
    if (argc == 3 && std::wstring(argv[1]) == L"unseal-pin")
        return UnsealPin(argv[2]);
    if (argc != 2) {
        std::fputs("usage: test_facilities <scratch folder>\n", stderr);
        return 2;
    }
    const std::wstring folder = argv[1];
    // The result is ignored, so a folder left by an earlier run is used again. Missing parent
    // folders are not created.
    CreateDirectoryW(folder.c_str(), nullptr);
    // Passes on argv[0] so that the check can start this same program again.
    ChecksDataProtection(folder, argv[0]);
    ChecksReplaceFile(folder);
    ChecksExplorer(folder);
    return checkSummary("test_facilities");
}
