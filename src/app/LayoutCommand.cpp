/*
 * Handles the export and import options of the command line. ParseLayoutCommand turns the
 * arguments after the program name into a command. RunLayoutCommand checks that command, then
 * either does the work in this process or hands it to a running copy's panel window through
 * WM_COPYDATA. An export in this process writes the archive through LayoutKeeper alone; an import
 * loads the panel model from the Data folder, reads the archive, adds its groups and saves the
 * model. Failures are logged and written to standard error, and come back as exit code 2 for usage
 * and 1 for the rest.
 */
#include "app/LayoutCommand.h"

#include "foundation/lang/Exception.h"
#include "foundation/logging/Log.h"
#include "foundation/text/Utf8.h"
#include "foundation/win32/DataFolder.h"
#include "layout/LayoutKeeper.h"
#include "layout/LayoutRequest.h"
#include "model/PanelModel.h"

#include <windows.h>

#include <shellapi.h>

#include <cwctype>

namespace {

// The panel of a running copy, which answers the request. A copy that is starting gets a few
// seconds to show it.
HWND FindRunningPanel() {
    // Polls 100 times, 100 ms apart, so a copy that is still starting has about ten seconds to
    // create its panel.
    for (int i = 0; i < 100; ++i) {
        if (HWND panel = FindWindowW(L"TMainForm", L"Tilebay")) {
            return panel;
        }
        Sleep(100);
    }
    return nullptr;
}

// The area imported groups are placed in when no panel tells its size: within the smallest
// panel a screen gives.
constexpr GroupGeometry::Rect DefaultArea{8, 36, 1000, 600};

// A process without a standard error of its own borrows the console of the process that started
// it; with neither, the text is dropped here, and Fail has already logged it.
void Tell(const std::wstring& text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            err = GetStdHandle(STD_ERROR_HANDLE);
        }
    }
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        return;
    }
    // Sent as UTF-8 so the console shows paths with characters outside ASCII.
    const std::string bytes = Tessel::Common::Utf16ToUtf8(text + L"\n");
    DWORD written = 0;
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Fail(const std::wstring& text, int code = 1) {
    LOG_ERR("RunLayoutCommand", text);
    Tell(L"Tilebay: " + text);
    return code;
}

int AskRunningCopy(bool exporting, const std::wstring& path) {
    HWND panel = FindRunningPanel();
    if (panel == nullptr) {
        return Fail(L"Tilebay runs, but its panel could not be found to hand the request to");
    }
    COPYDATASTRUCT data{};
    data.dwData = exporting ? LayoutRequest::ExportCode : LayoutRequest::ImportCode;
    // The size counts the terminating null, so a 20-character path sends 42 bytes; the pointer
    // stays valid because SendMessageTimeoutW returns only after the receiver has answered or the
    // wait has ended.
    data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(path.c_str());
    DWORD_PTR answer = 0;
    LOG_INF("RunLayoutCommand", L"Handing the request to the running copy: " << path);
    // The running copy answers when the work is done; it goes on answering its other messages
    // meanwhile. A request not done in this time is given up here.
    constexpr UINT AnswerWithinMs = 30 * 60 * 1000;
    // 30 minutes are 1,800,000 ms; the failure text divides by 60,000 to print 30.
    if (!SendMessageTimeoutW(panel, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, AnswerWithinMs,
                             &answer)) {
        return Fail(L"The running Tilebay did not answer within " + std::to_wstring(AnswerWithinMs / 60000) +
                    L" minutes (error " + std::to_wstring(GetLastError()) + L")");
    }
    // Any answer other than Done counts as a failure; the details are left in the running copy's
    // log.
    if (answer != static_cast<DWORD_PTR>(LayoutRequest::Done)) {
        return Fail(std::wstring(exporting ? L"Export" : L"Import") + L" of " + path +
                    L" failed in the running Tilebay; its log says why");
    }
    LOG_INF("RunLayoutCommand", L"The running copy has done it");
    return 0;
}

int RunHere(bool exporting, const std::wstring& path) {
    const std::wstring dataFolder = Tessel::Common::GetDataFolderPath();
    const std::wstring links = Tessel::Common::JoinPath(dataFolder, L"Data");
    // The Data folder is made first, so a first run without one can still load the model and
    // import into it.
    Tessel::Common::ForceDirectories(links);
    LayoutKeeper keeper;
    keeper.SetDataFolder(dataFolder);
    if (exporting) {
        // An export needs only the data folder: no panel model is loaded.
        const std::wstring error = keeper.Export(path, LayoutKeeper::Replacing::OnlyLayoutArchive);
        return error.empty() ? 0 : Fail(L"Export to " + path + L" failed: " + error);
    }
    PanelModel model;
    model.SetDataFolder(links);
    model.Load();
    // Set after Load and before AddTo, so the import's changes of the store go through it; the
    // flag tells the keeper whether the stored groups loaded without a problem.
    model.BeforeStoreChange = [&] { keeper.KeepBeforeChange(model.LoadProblem().empty()); };
    const LayoutArchive::ImportResult import = keeper.Read(path);
    if (!import.Ok()) {
        return Fail(L"Import of " + path + L" failed: " + import.error);
    }
    const LayoutImportOutcome outcome = keeper.AddTo(model, import, DefaultArea, model.LoadProblem().empty());
    if (!outcome.Ok()) {
        return Fail(L"Import of " + path + L" failed: " + outcome.error);
    }
    // A save that throws becomes a reported failure with exit code 1 instead of an exception
    // leaving the process.
    try {
        model.Save();
    } catch (const Exception& e) {
        return Fail(L"Import of " + path + L" failed: " + e.Message());
    }
    return 0;
}

} // namespace

// Leaves out the program's own name; if the command line cannot be split, the empty list parses as
// no command.
std::vector<std::wstring> ProgramArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr) {
        return args;
    }
    for (int i = 1; i < count; ++i) {
        args.emplace_back(list[i]);
    }
    LocalFree(list);
    return args;
}

// Only the first argument picks the command, matched without case and with a leading / or -, so
// "/EXPORT x.zip" exports; exactly one non-empty path must follow, else the kind is Invalid and
// the usage text carries the lowered option.
LayoutCommand ParseLayoutCommand(const std::vector<std::wstring>& args) {
    LayoutCommand command;
    if (args.empty()) {
        return command;
    }
    std::wstring option = args[0];
    for (wchar_t& c : option) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    if (option == L"/export" || option == L"-export") {
        command.kind = LayoutCommand::Kind::Export;
    } else if (option == L"/import" || option == L"-import") {
        command.kind = LayoutCommand::Kind::Import;
    } else {
        return command;
    }
    if (args.size() != 2 || args[1].empty()) {
        command.kind = LayoutCommand::Kind::Invalid;
        command.problem = L"Usage: Tilebay.exe " + option + L" <file.zip>";
        return command;
    }
    command.path = args[1];
    return command;
}

int RunLayoutCommand(const LayoutCommand& command, bool anotherRunning) {
    if (command.kind == LayoutCommand::Kind::Invalid) {
        return Fail(command.problem, 2);
    }
    const bool exporting = command.kind == LayoutCommand::Kind::Export;
    // An export names where it writes in full: a relative path would land wherever the command
    // happened to be started. An import reads from the command's own folder.
    if (exporting && !LayoutKeeper::IsFullPath(command.path)) {
        return Fail(L"Export needs the full path of the zip file to write (such as C:\\Backup\\groups.zip), not " +
                        command.path,
                    2);
    }
    // Made full here, so a running copy, whose current folder can differ, receives a path that
    // names the same file.
    const std::wstring path = LayoutKeeper::FullPath(command.path);
    LOG_INF("RunLayoutCommand", (exporting ? L"Export to " : L"Import from ") << path);
    return anotherRunning ? AskRunningCopy(exporting, path) : RunHere(exporting, path);
}
