// What end-to-end tests need done inside the Windows world of a prefix, from outside the program:
//   E2eHelper shortcut <lnk path> <target path>   writes a shell shortcut
//   E2eHelper target <lnk path>                   prints the path a shortcut points at
//   E2eHelper windows <window class>              describes the visible top-level windows of a
//                                                 class and their controls, as JSON
//   E2eHelper clipboard                           prints the clipboard's text, as JSON
//   E2eHelper drag <x> <y> <file>...              shows a small window at (x, y) of the screen; a
//       press on it starts an OLE drag of the files (all in one folder) as the shell offers them,
//       and when the drag ends it prints "dropped <effect>" or "cancelled", and exits
//   E2eHelper drag-items <x> <y> <item>...        the same with the shell items (parsing names,
//       all under one folder) offered only as "Shell IDList Array", as for items without files
//   E2eHelper unclosable-edge-window              shows a window of the program's edge window
//                                                 class and title that refuses to close; runs
//                                                 until it is killed
//   E2eHelper hold <path>                         opens the file with no sharing at all, prints
//                                                 "held" and keeps it open until it is killed
//   E2eHelper accessible <window class> [<name>]  walks the accessible objects of the first visible
//       window of the class, as a screen reader does, and prints the tree as JSON; with a name,
//       performs the default action of the first element of that name instead
//   E2eHelper focus-events <window class> <n>     prints a line per focus or selection event of
//       the class's windows ("focus <name>" or "selection <name>", as JSON strings), n of them
//   E2eHelper profile <file> <section> <key>     prints the value the platform's profile function
//       reads from an INI file, as JSON
// Exit code 0 on success. JSON output is ASCII: other characters are written as \uXXXX.
#include <objbase.h>
#include <oleacc.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Owns one COM interface pointer that a call fills through &p, and releases it once when the scope
// ends, so every early return in the callers still releases what was obtained; a null p, left by a
// failed call, is skipped.
template <typename T> struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p != nullptr) {
            p->Release();
        }
    }
};

// Returns 0 when the shortcut is saved, 2 if no shell link object can be made, 3 if it has no
// IPersistFile, 4 if saving fails.
int MakeShortcut(const wchar_t* lnk, const wchar_t* target) {
    ComRelease<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p)))) {
        return 2;
    }
    // The result of SetPath is not checked; only the save's result decides the exit code.
    link.p->SetPath(target);
    ComRelease<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
        return 3;
    }
    // TRUE makes lnk the link's current file after saving.
    return SUCCEEDED(file.p->Save(lnk, TRUE)) ? 0 : 4;
}

// Loads the .lnk through IPersistFile and prints its target as UTF-8 on one line; codes 2, 3 and 4
// mark the step that failed, as in MakeShortcut.
int PrintTarget(const wchar_t* lnk) {
    ComRelease<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p)))) {
        return 2;
    }
    ComRelease<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
        FAILED(file.p->Load(lnk, STGM_READ))) {
        return 3;
    }
    wchar_t path[MAX_PATH] = {};
    // SLGP_UNCPRIORITY asks for the UNC form of the path where the link holds one.
    if (FAILED(link.p->GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) {
        return 4;
    }
    // Two passes: with a length of -1 the count includes the terminator, so the first call sizes
    // the buffer and the second fills it; for example L"C:\\é" needs 3 + 2 + 1 = 6 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    // At least one byte, so a failed sizing still leaves a valid empty string to print.
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
    return 0;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (const wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            // A UTF-16 unit is at most 0xffff, so the escape is six characters plus the
            // terminator, within the 8-byte buffer.
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

// Asks for the text with a 2-second limit and gives up at once on a hung window, so a stuck
// program under test yields empty text instead of blocking the helper; text beyond 1023 characters
// is cut.
std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

// Class names longer than 255 characters are cut; the comparisons that use this are exact and
// case-sensitive, except the Button check.
std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Screen coordinates as a JSON array [left, top, right, bottom]; right and bottom lie just outside
// the window.
std::string Rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "]";
}

// One control as a JSON object; focused is true when it is the window its GUI thread reports as
// focused. Buttons also get checked and default.
std::string Describe(HWND window, HWND focus) {
    const std::wstring className = ClassOf(window);
    std::string out = "{\"class\": " + Json(className) + ", \"text\": " + Json(WindowText(window)) +
                      ", \"id\": " + std::to_string(GetDlgCtrlID(window)) +
                      ", \"visible\": " + (IsWindowVisible(window) ? "true" : "false") +
                      ", \"enabled\": " + (IsWindowEnabled(window) ? "true" : "false") +
                      ", \"focused\": " + (window == focus ? "true" : "false") + ", \"rect\": " + Rect(window);
    // Compared without case, so "BUTTON" and "Button" both match.
    if (_wcsicmp(className.c_str(), L"Button") == 0) {
        DWORD_PTR checked = 0;
        // A timeout or a hung control leaves checked at 0, read as false; BST_INDETERMINATE also
        // reads as false.
        SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &checked);
        // Masking keeps only the button type, so other style bits do not disturb the comparison;
        // only BS_DEFPUSHBUTTON counts as default.
        const LONG style = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
        out += std::string(", \"checked\": ") + (checked == BST_CHECKED ? "true" : "false") +
               ", \"default\": " + (style == BS_DEFPUSHBUTTON ? "true" : "false");
    }
    return out + "}";
}

// EnumWindows visits top-level windows from the top of the Z order down, so this returns the
// topmost visible window of the class, or null if none.
HWND FirstVisibleWindow(const wchar_t* className) {
    struct Found {
        const wchar_t* className;
        HWND window;
    } found{className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* f = reinterpret_cast<Found*>(data);
            if (IsWindowVisible(window) && ClassOf(window) == f->className) {
                f->window = window;
                // FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Takes ownership of a BSTR: copies it by its stored length, so embedded nulls survive, then frees
// it; a null BSTR gives an empty string.
std::wstring TakeText(BSTR text) {
    std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

// What one accessible element reports; fields stay empty or zero when a query fails or returns no
// value.
struct Element {
    std::wstring name;
    // Role and state are printed as the raw numbers of the ROLE_SYSTEM_ and STATE_SYSTEM_
    // constants.
    long role = 0;
    long state = 0;
    // Left, top, width and height in screen pixels, in the order accLocation fills them.
    long location[4] = {0, 0, 0, 0};
    std::wstring action;
};

// Queries one element: the object itself when child is CHILDID_SELF, otherwise the simple element
// of that id under object.
Element Describe(IAccessible* object, LONG child) {
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    Element e;
    BSTR text = nullptr;
    // Only S_OK counts; S_FALSE means the element has no name, and name stays empty.
    if (object->get_accName(id, &text) == S_OK) {
        e.name = TakeText(text);
    }
    VARIANT value;
    VariantInit(&value);
    // A role given as a string rather than VT_I4 is ignored and stays 0.
    if (object->get_accRole(id, &value) == S_OK && value.vt == VT_I4) {
        e.role = value.lVal;
    }
    VariantClear(&value);
    if (object->get_accState(id, &value) == S_OK && value.vt == VT_I4) {
        e.state = value.lVal;
    }
    VariantClear(&value);
    // Its result is not checked; on failure the location keeps its zeros.
    object->accLocation(&e.location[0], &e.location[1], &e.location[2], &e.location[3], id);
    text = nullptr;
    if (object->get_accDefaultAction(id, &text) == S_OK) {
        e.action = TakeText(text);
    }
    return e;
}

// Every element below object, depth first; visit returns false to stop.
template <typename Visit> bool Walk(IAccessible* object, int depth, std::string& out, Visit&& visit) {
    // Appends a "children" array to the element object already open in out, then for each child
    // its fields, its own children and a closing brace. With no children nothing is appended, so
    // the object simply lacks the key. Returns false once visit has stopped the walk, so every
    // caller up the tree stops too.
    long count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0) {
        return true;
    }
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long got = 0;
    // Each child comes back either as VT_DISPATCH, a full object of its own, or as VT_I4, a simple
    // element that object answers for by id.
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got))) {
        return true;
    }
    bool go = true;
    bool first = true;
    out += ", \"children\": [";
    for (long i = 0; i < got; ++i) {
        VARIANT& child = children[static_cast<std::size_t>(i)];
        IAccessible* inner = nullptr;
        LONG id = CHILDID_SELF;
        if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
            child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner));
        } else if (child.vt == VT_I4) {
            id = child.lVal;
        }
        // A simple element is queried through its parent with its id; a full object through itself
        // with CHILDID_SELF.
        IAccessible* holder = inner != nullptr ? inner : object;
        // After a stop the remaining children are skipped but still released and cleared below,
        // and the brackets already opened are still closed, so out stays well-formed JSON.
        if (go) {
            const Element e = Describe(holder, id);
            out += std::string(first ? "" : ", ") + "{\"name\": " + Json(e.name) +
                   ", \"role\": " + std::to_string(e.role) + ", \"state\": " + std::to_string(e.state) +
                   ", \"location\": [" + std::to_string(e.location[0]) + ", " + std::to_string(e.location[1]) + ", " +
                   std::to_string(e.location[2]) + ", " + std::to_string(e.location[3]) +
                   "], \"action\": " + Json(e.action);
            first = false;
            go = visit(holder, id, e);
            if (go && inner != nullptr) {
                // Only full objects are walked further; simple elements are leaves.
                go = Walk(inner, depth + 1, out, visit);
            }
            out += "}";
        }
        if (inner != nullptr) {
            inner->Release();
        }
        VariantClear(&child);
    }
    out += "]";
    return go;
}

int WalkAccessible(const wchar_t* className, const wchar_t* actOn) {
    const HWND window = FirstVisibleWindow(className);
    if (window == nullptr) {
        std::fwprintf(stderr, L"no visible window of class %ls\n", className);
        // Prints the client object of the first visible window of the class as a nested JSON tree.
        // With actOn it instead performs the default action of the first element, in depth-first
        // order, whose name equals actOn, prints "done" or "not done" and returns 0 or 4. Codes 2
        // and 3 mean no window or no accessible object.
        return 2;
    }
    ComRelease<IAccessible> root;
    // OBJID_CLIENT is a negative LONG; the cast only changes its type for the DWORD parameter.
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&root.p)))) {
        std::fwprintf(stderr, L"no accessible object\n");
        return 3;
    }
    // The root's name, role and state open the JSON object that Walk fills with children.
    const Element self = Describe(root.p, CHILDID_SELF);
    std::string out = "{\"name\": " + Json(self.name) + ", \"role\": " + std::to_string(self.role) +
                      ", \"state\": " + std::to_string(self.state);
    bool acted = false;
    Walk(root.p, 0, out, [&](IAccessible* holder, LONG id, const Element& e) {
        // Only an exact, case-sensitive name match acts; every other element, and every element
        // when no name was given, continues the walk.
        if (actOn == nullptr || e.name != actOn) {
            return true;
        }
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        // The id is CHILDID_SELF for a full object and the element id for a simple one, matching
        // holder as Walk chose it.
        acted = SUCCEEDED(holder->accDoDefaultAction(child));
        return false;
    });
    out += "}";
    if (actOn != nullptr) {
        // When acting, the JSON built during the walk is not printed.
        std::printf(acted ? "done\n" : "not done\n");
        return acted ? 0 : 4;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

// State shared with the WinEvent callback, which takes no user pointer; left counts the events
// still to print.
struct EventWatch {
    std::wstring className;
    int left = 0;
};
EventWatch gWatch;

void CALLBACK OnAccessEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    // Events of other classes, events without a window and events after the count has run out are
    // ignored.
    if (window == nullptr || gWatch.left <= 0 || ClassOf(window) != gWatch.className) {
        return;
    }
    IAccessible* object = nullptr;
    VARIANT child;
    VariantInit(&child);
    // Gives the object and child the event names; a simple element comes back as VT_I4 in child.
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(objectId), static_cast<DWORD>(childId), &object,
                                         &child)) ||
        object == nullptr) {
        return;
    }
    const Element e = Describe(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
    object->Release();
    VariantClear(&child);
    // The hook covers EVENT_OBJECT_FOCUS through EVENT_OBJECT_SELECTION, two adjacent constants,
    // so anything not focus is a selection. Each line is flushed so a test reading the pipe sees
    // it at once.
    std::printf("%s %s\n", event == EVENT_OBJECT_FOCUS ? "focus" : "selection", Json(e.name).c_str());
    std::fflush(stdout);
    // After the n-th printed event the message loop in WatchFocusEvents ends.
    if (--gWatch.left == 0) {
        PostQuitMessage(0);
    }
}

// Prints a line per focus or selection event of the class's windows until count lines are out,
// then returns 0; returns 3 if the hook cannot be set.
int WatchFocusEvents(const wchar_t* className, int count) {
    gWatch = EventWatch{className, count};
    // Out-of-context events are delivered to this thread through its message queue, which is why
    // the GetMessage loop below is needed; events of this process itself are skipped.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, nullptr, OnAccessEvent, 0, 0,
                                               WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) {
        return 3;
    }
    // Printed only once the hook is set, so a test can wait for this line before it moves focus.
    std::printf("watching\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return 0;
}

// Prints a JSON array with one object per visible top-level window of the class, in Z order:
// title, window and client rectangles, whether it is active, and every descendant control. Returns
// 0; with no match it prints [].
int PrintWindows(const wchar_t* className) {
    struct Found {
        const wchar_t* className;
        std::vector<HWND> windows;
    } found{className, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* f = reinterpret_cast<Found*>(data);
            if (IsWindowVisible(window) && ClassOf(window) == f->className) {
                f->windows.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::string out = "[";
    for (HWND window : found.windows) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        // Focus and active window belong to a GUI thread, so they are read from the thread that
        // owns the window; if the call fails, info stays zeroed and nothing is marked active or
        // focused.
        GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
        RECT client{};
        GetClientRect(window, &client);
        // Maps the two corners of the client rectangle, whose origin is 0,0, to screen
        // coordinates; a 200-by-100 client whose corner is at screen 300,220 becomes 300, 220,
        // 500, 320.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // Anything past the opening bracket means an earlier window was written and a comma is
        // needed.
        if (out.size() > 1) {
            out += ", ";
        }
        out += "{\"title\": " + Json(WindowText(window)) + ", \"rect\": " + Rect(window) + ", \"client\": [" +
               std::to_string(client.left) + ", " + std::to_string(client.top) + ", " + std::to_string(client.right) +
               ", " + std::to_string(client.bottom) +
               "], \"active\": " + (info.hwndActive == window ? "true" : "false") + ", \"controls\": [";
        // Every descendant in the order the Tab key would meet its siblings.
        struct Collect {
            HWND focus;
            std::string* out;
            bool first = true;
        } collect{info.hwndFocus, &out};
        EnumChildWindows(
            window,
            [](HWND child, LPARAM data) -> BOOL {
                auto* c = reinterpret_cast<Collect*>(data);
                *c->out += (c->first ? "" : ", ") + Describe(child, c->focus);
                c->first = false;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&collect));
        out += "]}";
    }
    std::printf("%s]\n", out.c_str());
    return 0;
}

// Prints the clipboard's Unicode text as a JSON string; the string is empty when the clipboard
// cannot be opened, holds no text or cannot be locked. Returns 0.
int PrintClipboard() {
    std::wstring text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                // Copies up to the first null, then unlocks before the clipboard is closed.
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    std::printf("%s\n", Json(text).c_str());
    return 0;
}

// Ends the drag when the left button is released, and gives it up on Escape.
class DropSource : public IDropSource {
public:
    // Offers IUnknown and IDropSource only.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The source lives on the stack of the button-press handler for the whole of DoDragDrop, so no
    // reference counting is kept and it never deletes itself.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keyState) override {
        if (escape) {
            return DRAGDROP_S_CANCEL;
        }
        // The drag goes on while the left button is held; releasing it drops at the cursor.
        return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    // OLE chooses the cursor from the effect the target reports.
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The data object the shell itself gives for files of one folder: it offers "Shell IDList Array",
// CF_HDROP and the file name formats, in the order of the files.
HRESULT ShellDataObject(const std::vector<std::wstring>& files, IDataObject** data) {
    // Each path becomes an absolute item ID list; the first that cannot be parsed stops the loop
    // and its error is returned.
    std::vector<PIDLIST_ABSOLUTE> lists;
    HRESULT result = S_OK;
    for (const std::wstring& file : files) {
        PIDLIST_ABSOLUTE list = nullptr;
        result = SHParseDisplayName(file.c_str(), nullptr, &list, 0, nullptr);
        if (FAILED(result)) {
            break;
        }
        lists.push_back(list);
    }
    if (SUCCEEDED(result) && !lists.empty()) {
        ComRelease<IShellFolder> folder;
        PCUITEMID_CHILD first = nullptr;
        // The folder of the first item is asked for the data object of all of them, so every path
        // must lie in that folder.
        result = SHBindToParent(lists[0], IID_IShellFolder, reinterpret_cast<void**>(&folder.p), &first);
        if (SUCCEEDED(result)) {
            std::vector<PCUITEMID_CHILD> children;
            for (PIDLIST_ABSOLUTE list : lists) {
                // ILFindLastID points into each absolute list, so the lists stay alive until
                // GetUIObjectOf returns and are freed only after it.
                children.push_back(ILFindLastID(list));
            }
            result = folder.p->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(),
                                             IID_IDataObject, nullptr, reinterpret_cast<void**>(data));
        }
    }
    for (PIDLIST_ABSOLUTE list : lists) {
        CoTaskMemFree(list);
    }
    return result;
}

// A data object that offers one block of one format, as global memory.
class BlockDataObject : public IDataObject {
public:
    // Keeps the block; every GetData hands out a fresh copy of it.
    BlockDataObject(CLIPFORMAT format, std::string block) : mFormat(format), mBlock(std::move(block)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            // Called so QueryInterface keeps the COM rule of adding a reference, though AddRef
            // changes nothing here.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives until the program ends, whoever still holds it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Fills medium with a new moveable global copy of the block; pUnkForRelease is null, so the
    // receiver frees it with ReleaseStgMedium.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) {
            return DV_E_FORMATETC;
        }
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, mBlock.size());
        if (memory == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(GlobalLock(memory), mBlock.data(), mBlock.size());
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // Any request for the one format whose tymed includes TYMED_HGLOBAL matches; aspect and
        // index are not checked.
        return format->cfFormat == mFormat && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        // ptd is cleared as IDataObject requires, even though no canonical form is given.
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        // lindex -1 asks for all of the data.
        FORMATETC format{mFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // Formats are listed only for reading.
        if (direction != DATADIR_GET) {
            *out = nullptr;
            return E_NOTIMPL;
        }
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    CLIPFORMAT mFormat;
    std::string mBlock;
};

// The items as a "Shell IDList Array" alone: the first item's parent folder, then each item
// relative to it.
HRESULT ShellItemsDataObject(const std::vector<std::wstring>& items, IDataObject** data) {
    // Parses the paths with the same early stop as ShellDataObject.
    std::vector<PIDLIST_ABSOLUTE> lists;
    HRESULT result = S_OK;
    for (const std::wstring& item : items) {
        PIDLIST_ABSOLUTE list = nullptr;
        result = SHParseDisplayName(item.c_str(), nullptr, &list, 0, nullptr);
        if (FAILED(result)) {
            break;
        }
        lists.push_back(list);
    }
    if (SUCCEEDED(result) && !lists.empty()) {
        // The parent of the first item, made by cloning its absolute list and dropping the last
        // ID; for an item directly on the desktop it is the empty list.
        PIDLIST_ABSOLUTE parent = ILClone(lists[0]);
        ILRemoveLastID(parent);
        std::vector<const ITEMIDLIST*> parts{parent};
        for (PIDLIST_ABSOLUTE list : lists) {
            parts.push_back(ILFindLastID(list));
        }
        // A CIDA layout: the item count, then count + 1 offsets from the block's start, the first
        // for the parent and one per item, then the lists themselves. With two items the header is
        // 4 UINTs, 16 bytes, so the parent starts at offset 16 and the first item at 16 plus the
        // parent's size.
        std::string block(sizeof(UINT) * (parts.size() + 1), '\0');
        // The count leaves out the parent, which has its own offset slot.
        const UINT count = static_cast<UINT>(lists.size());
        std::memcpy(block.data(), &count, sizeof(count));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const UINT offset = static_cast<UINT>(block.size());
            std::memcpy(block.data() + sizeof(UINT) * (i + 1), &offset, sizeof(offset));
            // ILGetSize includes the two-byte terminator, so each appended list ends properly.
            block.append(reinterpret_cast<const char*>(parts[i]), ILGetSize(parts[i]));
        }
        CoTaskMemFree(parent);
        // Built on the first call and kept until the program ends, which fits its reference
        // counting that never frees.
        static BlockDataObject object(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_SHELLIDLIST)), block);
        *data = &object;
    }
    for (PIDLIST_ABSOLUTE list : lists) {
        CoTaskMemFree(list);
    }
    return result;
}

// Shared between DragFiles and the window procedure through GWLP_USERDATA; exitCode stays 6 when
// the window closes without a press.
struct DragState {
    IDataObject* data = nullptr;
    int exitCode = 6;
};

LRESULT CALLBACK DragSourceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored after CreateWindowExW returns, so messages sent during creation reach
    // the default branch, which does not use it.
    auto* state = reinterpret_cast<DragState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_LBUTTONDOWN: {
        DropSource source;
        DWORD effect = DROPEFFECT_NONE;
        // Runs OLE's own modal loop until DropSource says drop or cancel; only copy and link are
        // offered.
        const HRESULT result = DoDragDrop(state->data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
        if (result == DRAGDROP_S_DROP) {
            // The effect is the DROPEFFECT bits the target chose, for example 1 for copy or 4 for
            // link.
            std::printf("dropped %lu\n", effect);
            state->exitCode = 0;
        } else {
            // Any other result, DRAGDROP_S_CANCEL on Escape or an error, is printed as hex and
            // gives exit code 7.
            std::printf("cancelled 0x%08lx\n", static_cast<unsigned long>(result));
            state->exitCode = 7;
        }
        std::fflush(stdout);
        // Destroying the window posts the quit message that ends the loop in DragFiles.
        DestroyWindow(window);
        return 0;
    }
    // The only timer is the 2-minute one set in DragFiles, so no press in that time ends the run
    // with code 6.
    case WM_TIMER:
        std::printf("no press came\n");
        std::fflush(stdout);
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        // A solid black square makes the window easy to find on screen.
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Builds the data object first, then shows a 60-by-60 topmost popup at (x, y) and runs a message
// loop until the drag ends or the timer fires. Returns 2 or 3 when the data object or the window
// cannot be made, otherwise the code the window procedure left in state.
int DragFiles(int x, int y, const std::vector<std::wstring>& files, bool itemsOnly) {
    DragState state;
    if (FAILED(itemsOnly ? ShellItemsDataObject(files, &state.data) : ShellDataObject(files, &state.data))) {
        std::fwprintf(stderr, L"no data object for the files\n");
        return 2;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DragSourceProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"E2eDragSource";
    // Its result is not checked; CreateWindowExW below fails if the class is not there.
    RegisterClassW(&windowClass);
    // WS_EX_TOOLWINDOW keeps the window off the taskbar.
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"E2eDragSource", L"E2eDragSource", WS_POPUP,
                                        x, y, 60, 60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        state.data->Release();
        return 3;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    SetTimer(window, 1, 120000, nullptr);
    // Shows it without taking activation from the window under test.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // For the items-only object Release does nothing; the shell's object is released here.
    state.data->Release();
    return state.exitCode;
}

// Stands in for a Tilebay that hangs: it has the edge window's class and title, so whoever
// looks for the program finds it, but a close message is ignored.
LRESULT CALLBACK UnclosableProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning 0 without calling DefWindowProcW keeps WM_CLOSE from destroying the window.
    if (message == WM_CLOSE) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returns 2 or 3 if the class or window cannot be made; otherwise the loop below runs until the
// process is killed, as nothing posts a quit message.
int RunUnclosableEdgeWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = UnclosableProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TEdgeForm";
    if (RegisterClassW(&windowClass) == 0) {
        return 2;
    }
    // WS_VISIBLE shows it without ShowWindow; the class and title are the ones the tests look for.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"TEdgeForm", L"Zenpane", WS_POPUP | WS_VISIBLE, 100, 0, 80, 20,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 3;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

// Stands in for another program that has the user's file open exclusively.
int HoldFile(const wchar_t* path) {
    // Share mode 0 makes every other open of the file fail with a sharing violation while this
    // handle stays open.
    const HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fwprintf(stderr, L"cannot open %ls: error %lu\n", path, GetLastError());
        return 2;
    }
    // Printed only once the file is open, so a test can wait for it.
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    CloseHandle(file);
    return 0;
}

// Holds a hotkey (MOD_ flags and a virtual key, as RegisterHotKey takes them) until killed,
// as another program that took the combination first would.
int HoldHotkey(UINT modifiers, UINT key) {
    // With no window the hotkey belongs to this thread and its WM_HOTKEY messages go to the thread
    // queue; modifiers 3 (MOD_ALT | MOD_CONTROL) with key 65 hold Ctrl+Alt+A. Registration fails
    // when the combination is already taken.
    if (!RegisterHotKey(nullptr, 1, modifiers, key)) {
        std::fwprintf(stderr, L"cannot register the hotkey: error %lu\n", GetLastError());
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    MSG message;
    // The loop only keeps the thread alive; thread messages have no window to dispatch to.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    return 0;
}

// Stands in for the program that Alt+Tab brings during a press on the panel: a window of another
// program that comes to the front and takes the mouse, until killed.
int TakeMouse(int x, int y) {
    // Returns 2 or 3 if the class or window cannot be made, otherwise runs until killed.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"E2eMouseTaker";
    if (RegisterClassW(&windowClass) == 0) {
        return 2;
    }
    // A 120-by-80 topmost popup at (x, y) in screen coordinates.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"E2eMouseTaker", L"Another program", WS_POPUP | WS_VISIBLE, x, y, 120,
                                  80, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 3;
    }
    SetForegroundWindow(window);
    SetCapture(window);
    // Prints "taken 1" if this window now holds the mouse capture and "taken 0" if not, so the
    // test can tell whether the takeover happened.
    std::printf("taken %d\n", GetCapture() == window ? 1 : 0);
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

// Prints the value, or "" when the key or section is missing, as a JSON string; returns 0.
int PrintProfileValue(const wchar_t* file, const wchar_t* section, const wchar_t* key) {
    // Room for 32768 characters; longer values are cut to fit.
    std::vector<wchar_t> value(32768);
    GetPrivateProfileStringW(section, key, L"", value.data(), static_cast<DWORD>(value.size()), file);
    std::printf("%s\n", Json(value.data()).c_str());
    return 0;
}

// Each command needs its exact argument count, drag and drag-items at least one path; anything
// else prints the usage and returns 1.
int wmain(int argc, wchar_t** argv) {
    // OLE is needed by DoDragDrop and the clipboard, and also starts COM for the shell and
    // accessibility calls; 10 means it could not start.
    if (FAILED(OleInitialize(nullptr))) {
        return 10;
    }
    int result = 1;
    if (argc == 4 && std::wcscmp(argv[1], L"shortcut") == 0) {
        result = MakeShortcut(argv[2], argv[3]);
    } else if (argc == 3 && std::wcscmp(argv[1], L"target") == 0) {
        result = PrintTarget(argv[2]);
    } else if (argc == 3 && std::wcscmp(argv[1], L"windows") == 0) {
        result = PrintWindows(argv[2]);
    } else if (argc == 2 && std::wcscmp(argv[1], L"clipboard") == 0) {
        result = PrintClipboard();
    } else if (argc >= 5 && std::wcscmp(argv[1], L"drag") == 0) {
        // _wtoi gives 0 for text that is not a number, so bad coordinates place the window at 0.
        result = DragFiles(_wtoi(argv[2]), _wtoi(argv[3]), std::vector<std::wstring>(argv + 4, argv + argc), false);
    } else if (argc >= 5 && std::wcscmp(argv[1], L"drag-items") == 0) {
        result = DragFiles(_wtoi(argv[2]), _wtoi(argv[3]), std::vector<std::wstring>(argv + 4, argv + argc), true);
    } else if (argc == 2 && std::wcscmp(argv[1], L"unclosable-edge-window") == 0) {
        result = RunUnclosableEdgeWindow();
    } else if (argc == 3 && std::wcscmp(argv[1], L"hold") == 0) {
        result = HoldFile(argv[2]);
    } else if (argc == 4 && std::wcscmp(argv[1], L"hold-hotkey") == 0) {
        result = HoldHotkey(static_cast<UINT>(_wtoi(argv[2])), static_cast<UINT>(_wtoi(argv[3])));
    } else if ((argc == 3 || argc == 4) && std::wcscmp(argv[1], L"accessible") == 0) {
        result = WalkAccessible(argv[2], argc == 4 ? argv[3] : nullptr);
    } else if (argc == 4 && std::wcscmp(argv[1], L"focus-events") == 0) {
        result = WatchFocusEvents(argv[2], _wtoi(argv[3]));
    } else if (argc == 5 && std::wcscmp(argv[1], L"profile") == 0) {
        result = PrintProfileValue(argv[2], argv[3], argv[4]);
    } else if (argc == 4 && std::wcscmp(argv[1], L"take-mouse") == 0) {
        result = TakeMouse(_wtoi(argv[2]), _wtoi(argv[3]));
    } else {
        std::fwprintf(stderr,
                      L"usage: E2eHelper shortcut <lnk> <target> | target <lnk> | windows <class> | clipboard | "
                      L"drag <x> <y> <file>... | drag-items <x> <y> <item>... | unclosable-edge-window | "
                      L"hold <path> | hold-hotkey <modifiers> <key> | accessible <class> [<name>] | "
                      L"focus-events <class> <n> | take-mouse <x> <y> | profile <file> <section> <key>\n");
    }
    // Every command that returns comes back here, so OLE is shut down after it.
    OleUninitialize();
    return result;
}
