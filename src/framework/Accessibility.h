#pragma once

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <string>

// What screen readers and other assistive programs are told about windows. oleacc.dll (and the
// string allocator of oleaut32.dll) is loaded the first time one of them asks, so that a start
// where none asks pays nothing for them.
namespace Accessibility {

// The answer to WM_GETOBJECT handing out object (LresultFromObject); 0 when it cannot be made.
LRESULT ResultFromObject(IAccessible* object, WPARAM wParam);

// The system's own object of a window part (CreateStdAccessibleObject); null when there is none.
IAccessible* StandardObject(HWND window, LONG objectId);

// The answer to WM_GETOBJECT for the window's client area: the system's object, named name.
// Labels drawn beside a box are not its name under every system; this makes them so. 0 when
// no object can be made (the caller lets the system answer).
LRESULT NamedClientObject(HWND window, WPARAM wParam, const std::wstring& name);

// A string handed to an assistive program (SysAllocStringLen of oleaut32, loaded on first use
// like oleacc); null when it cannot be made.
BSTR MakeText(const std::wstring& text);

// The COM plumbing every accessible object of the program shares: reference counting (the
// object deletes itself with its last reference), the interfaces it answers to (IUnknown,
// IDispatch, IAccessible), and an IDispatch without type information: readers call the
// interface itself.
class ObjectBase : public IAccessible {
public:
    ObjectBase() = default;
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override;

protected:
    // Only Release deletes.
    virtual ~ObjectBase() = default;

private:
    std::atomic<ULONG> mReferences{1};
};

// Tells assistive programs of a change (NotifyWinEvent).
void Notify(DWORD event, HWND window, LONG objectId, LONG childId);

} // namespace Accessibility
