/*
 * Turns windows into objects that screen readers can query. The entry points of oleacc.dll and
 * oleaut32.dll are looked up once, into a static table, on first use. Each exported function reads
 * that table and gives 0 or null when its entry is missing. ObjectBase supplies the COM reference
 * count and the interface lookup. NamedObject wraps the system's standard client object and
 * changes only the name of the object itself. NamedClientObject builds one, passes it to
 * LresultFromObject through ResultFromObject, then drops its own reference, so afterwards only the
 * references the system took keep it alive.
 */
#include "framework/Accessibility.h"

#include <utility>

namespace Accessibility {

namespace {

using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using SysAllocStringLenFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);

// Each pointer is null when its library or export was not found, and every caller checks the one
// it needs on its own.
struct Library {
    LresultFromObjectFunction resultFromObject = nullptr;
    CreateStdAccessibleObjectFunction standardObject = nullptr;
    SysAllocStringLenFunction allocText = nullptr;
};

// The static local is built once, on the first call from any function here, and its libraries are
// never freed.
const Library& Oleacc() {
    // Loaded once and kept for the life of the process: objects handed out live in it.
    static const Library library = [] {
        Library loaded;
        // Each library is tried on its own. Without oleaut32, the two oleacc entries still work
        // and only MakeText returns null.
        if (HMODULE module = LoadLibraryW(L"oleacc.dll")) {
            // GetProcAddress returns a FARPROC, which is cast through void* to the exact function
            // type.
            loaded.resultFromObject = reinterpret_cast<LresultFromObjectFunction>(
                reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
            loaded.standardObject = reinterpret_cast<CreateStdAccessibleObjectFunction>(
                reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
        }
        if (HMODULE module = LoadLibraryW(L"oleaut32.dll")) {
            loaded.allocText = reinterpret_cast<SysAllocStringLenFunction>(
                reinterpret_cast<void*>(GetProcAddress(module, "SysAllocStringLen")));
        }
        return loaded;
    }();
    return library;
}

// The system's client object with another name; every other question goes to the system's.
class NamedObject final : public ObjectBase {
public:
    // Takes over one reference to inner, which the destructor releases. The new object starts with
    // ObjectBase's count of 1.
    NamedObject(IAccessible* inner, std::wstring name) : mInner(inner), mName(std::move(name)) {}

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return mInner->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return mInner->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return mInner->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return mInner->Invoke(id, iid, locale, flags, params, result, exception, argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return mInner->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return mInner->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return mInner->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Only a VT_I4 CHILDID_SELF gets the stored name. Children and any other variant form are
        // answered by the inner object.
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            if (name == nullptr) {
                return E_POINTER;
            }
            *name = MakeText(mName);
            // MakeText gives null both when SysAllocStringLen was not found and when the
            // allocation failed; either way this reports E_OUTOFMEMORY.
            return *name != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        return mInner->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return mInner->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return mInner->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return mInner->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return mInner->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return mInner->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return mInner->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return mInner->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return mInner->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return mInner->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return mInner->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return mInner->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return mInner->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return mInner->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return mInner->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return mInner->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return mInner->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return mInner->put_accValue(child, value);
    }

private:
    // Private, so the object can end only through Release reaching zero, which also drops the
    // inner object's reference.
    ~NamedObject() override { mInner->Release(); }

    IAccessible* mInner;
    std::wstring mName;
};

} // namespace

// All three interface ids return the same pointer, cast to IAccessible* so that the IAccessible
// vtable is the one handed out. The AddRef gives the caller its own reference, as COM requires.
HRESULT ObjectBase::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ObjectBase::AddRef() {
    // An atomic count keeps increments and decrements from different threads from being lost.
    return ++mReferences;
}

ULONG ObjectBase::Release() {
    // The decremented value is kept in a local because after delete this the member can no longer
    // be read.
    const ULONG left = --mReferences;
    if (left == 0) {
        delete this;
    }
    return left;
}

// A count of 0 tells clients there is no type information, which is why the three methods below
// can return E_NOTIMPL.
HRESULT ObjectBase::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT ObjectBase::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT ObjectBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT ObjectBase::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

LRESULT ResultFromObject(IAccessible* object, WPARAM wParam) {
    const Library& library = Oleacc();
    // Returns 0 without calling anything when there is no object or LresultFromObject was not
    // found.
    if (object == nullptr || library.resultFromObject == nullptr) {
        return 0;
    }
    const LRESULT result = library.resultFromObject(IID_IAccessible, wParam, object);
    // A failure comes back as a negative HRESULT; the system then answers as if not asked.
    return result > 0 ? result : 0;
}

IAccessible* StandardObject(HWND window, LONG objectId) {
    const Library& library = Oleacc();
    void* object = nullptr;
    // Null when the function is missing or the call fails. On success the caller owns the one
    // reference in object.
    if (library.standardObject == nullptr ||
        FAILED(library.standardObject(window, objectId, IID_IAccessible, &object))) {
        return nullptr;
    }
    return static_cast<IAccessible*>(object);
}

LRESULT NamedClientObject(HWND window, WPARAM wParam, const std::wstring& name) {
    IAccessible* inner = StandardObject(window, OBJID_CLIENT);
    if (inner == nullptr) {
        return 0;
    }
    // Created with a count of 1, and the reference from StandardObject now belongs to named.
    auto* named = new NamedObject(inner, name);
    const LRESULT result = ResultFromObject(named, wParam);
    // Drops the creating reference. Any references LresultFromObject took keep the object alive.
    // When it took none (the call failed or the function is missing), the count goes from 1 to 0
    // and the object is deleted, releasing inner with it.
    named->Release();
    return result;
}

BSTR MakeText(const std::wstring& text) {
    const Library& library = Oleacc();
    // The length is passed explicitly, so the whole wstring, including any embedded null
    // characters, is copied.
    return library.allocText != nullptr ? library.allocText(text.data(), static_cast<UINT>(text.size())) : nullptr;
}

void Notify(DWORD event, HWND window, LONG objectId, LONG childId) {
    // A null window is ignored, so callers need not check whether their window exists yet.
    if (window != nullptr) {
        NotifyWinEvent(event, window, objectId, childId);
    }
}

} // namespace Accessibility
