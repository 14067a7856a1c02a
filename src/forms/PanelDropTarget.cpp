/*
 * Takes OLE drags onto the panel and onto the edge button. DropTargetFace is the shared COM side:
 * a reference count that never deletes the object, registration with the window, and the shell's
 * drag-image helper, which is fed each enter, over, leave and drop when it could be made.
 * PanelDropTarget starts a drag record on enter and moves the group's insertion bar on over. On
 * drop it writes a new shortcut file into the links folder and hands it to the group under the
 * point; leave and drop both end the record. EdgeDropTarget shows drags and runs OnDragEnter, but
 * adds nothing on drop.
 */
#include "forms/PanelDropTarget.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/FunctionTrace.h"
#include "framework/ErrorSink.h"
#include "framework/Window.h"
#include "model/FirstRunPlan.h"
#include "model/PanelModel.h"
#include "model/ShortcutFactory.h"
#include "os/IOsSpecific.h"
#include "views/DragDropManager.h"
#include "views/PanelView.h"

#include <shlguid.h>

namespace {

// Runs a COM method's body: an exception is handed to the application and never reaches OLE.
template <typename F> HRESULT ComGuarded(F&& body) noexcept {
    // noexcept together with the catch-all keeps any exception from crossing into OLE: the
    // application's handler sees it and the caller gets E_UNEXPECTED.
    try {
        return body();
    } catch (...) {
        HandleCurrentException();
        return E_UNEXPECTED;
    }
}

std::wstring FileNameOf(const std::wstring& path) {
    // Either separator counts: C:\Links\App.lnk gives App.lnk, and a path without a separator
    // comes back whole.
    const std::size_t split = path.find_last_of(L"\\/");
    return split == std::wstring::npos ? path : path.substr(split + 1);
}

} // namespace

HRESULT STDMETHODCALLTYPE DropTargetFace::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only IUnknown and IDropTarget are answered, and the pointer handed back is counted like any
    // other.
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTargetFace::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&mRefCount));
}

ULONG STDMETHODCALLTYPE DropTargetFace::Release() {
    // The window owns the face; the count only answers COM.
    return static_cast<ULONG>(InterlockedDecrement(&mRefCount));
}

HRESULT DropTargetFace::Register(TDropTargetRegistration& registration) {
    // The helper only draws the shell's drag image. Without it mDropTargetHelper stays empty and
    // the Image methods do nothing.
    const HRESULT helper =
        CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&mDropTargetHelper));
    if (FAILED(helper)) {
        mDropTargetHelper.Reset();
        LOG_INF("DropTargetFace::Register", L"No drag images from the shell (0x"
                                                << std::hex << static_cast<unsigned long>(helper) << std::dec
                                                << L"); drags work without them");
    }
    // Registration runs even without the helper, and its result is what the caller sees.
    const HRESULT result = registration.Register(this);
    if (FAILED(result)) {
        LOG_ERR("DropTargetFace::Register", L"The window takes no drops: registering it failed (0x"
                                                << std::hex << static_cast<unsigned long>(result) << std::dec << L")");
    }
    return result;
}

void DropTargetFace::AdjustEffect(DWORD* effect) {
    // The platform layer may alter the effect; with no platform object or no effect, it stays as
    // given.
    if (mOsSpecific != nullptr && effect != nullptr) {
        mOsSpecific->AdjustDropEffect(*effect);
    }
}

void DropTargetFace::ImageDragEnter(IDataObject* data, POINTL point, DWORD* effect) {
    // The image is drawn with the adjusted effect; the effect returned to OLE is set afterwards by
    // the caller.
    if (mDropTargetHelper) {
        AdjustEffect(effect);
        POINT p{point.x, point.y};
        mDropTargetHelper->DragEnter(mWindow.Handle(), data, &p, *effect);
    }
}

void DropTargetFace::ImageDragOver(POINTL point, DWORD* effect) {
    if (mDropTargetHelper) {
        AdjustEffect(effect);
        POINT p{point.x, point.y};
        mDropTargetHelper->DragOver(&p, *effect);
    }
}

void DropTargetFace::ImageDragLeave() {
    if (mDropTargetHelper) {
        mDropTargetHelper->DragLeave();
    }
}

void DropTargetFace::ImageDrop(IDataObject* data, POINTL point, DWORD* effect) {
    if (mDropTargetHelper) {
        AdjustEffect(effect);
        POINT p{point.x, point.y};
        mDropTargetHelper->Drop(data, &p, *effect);
    }
}

POINT PanelDropTarget::ToClient(POINTL screen) const {
    POINT p{screen.x, screen.y};
    ScreenToClient(mWindow.Handle(), &p);
    return p;
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragEnter(IDataObject* data, DWORD /*keyState*/, POINTL point,
                                                     DWORD* effect) {
    return ComGuarded([&] {
        TRACE_FUNCTION("PanelDropTarget::DragEnter");
        // Without the data object the drag record cannot start, so the enter is refused, as it is
        // without an effect.
        if (data == nullptr || effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDragEnter(data, point, effect);
        // Any drag is welcome; what it brings is looked at on the drop.
        mDragState.Begin(ShellDrag{data});
        *effect = DROPEFFECT_LINK;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragOver(DWORD /*keyState*/, POINTL point, DWORD* effect) {
    return ComGuarded([&] {
        if (effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDragOver(point, effect);
        // The group under the pointer follows it with its insertion bar.
        const ViewDragArgs args{ToClient(point), mWindow.Handle()};
        mRoot.DragTo(&args);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragLeave() {
    return ComGuarded([&] {
        TRACE_FUNCTION("PanelDropTarget::DragLeave");
        // The scope ends the drag record when the lambda returns, on every path.
        const DragDropManager::EndScope end(mDragState);
        ImageDragLeave();
        // A leave carries no position, so the arguments hold (0,0) and only name the window.
        const ViewDragArgs args{POINT{0, 0}, mWindow.Handle()};
        mRoot.EndDrag(&args);
        // The group that showed where the shortcut would go shows it no more.
        if (IElementView* hovered = mRoot.GetHoverChild()) {
            hovered->DragLeave(&args);
        }
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::Drop(IDataObject* data, DWORD /*keyState*/, POINTL point, DWORD* effect) {
    return ComGuarded([&] {
        TRACE_FUNCTION("PanelDropTarget::Drop");
        // The drag ends here, whatever adding the shortcut does: the record must not keep the data
        // object, which goes with the drop.
        const DragDropManager::EndScope end(mDragState);
        // The scope above is built before this check, so even a refused drop ends the drag.
        if (effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDrop(data, point, effect);
        *effect = DROPEFFECT_LINK;
        const POINT client = ToClient(point);
        // The group that showed where the shortcut would go shows it no more; where it goes is
        // taken from the point.
        const ViewDragArgs args{client, mWindow.Handle()};
        if (IElementView* hovered = mRoot.GetHoverChild()) {
            hovered->DragLeave(&args);
        }
        DropAt(data, client);
        return S_OK;
    });
}

void PanelDropTarget::KeepDroppedName(const std::wstring& path, const std::wstring& dropped) {
    // A shortcut or an Internet shortcut carries a name its maker chose ("Registry Editor" for
    // regedit.exe): the copy shows that name. A program or a document shows its own as before.
    const FirstRunPlan::ItemKind kind = FirstRunPlan::KindOf(dropped);
    // Programs, documents and every other kind keep their own name.
    if (kind != FirstRunPlan::ItemKind::Shortcut && kind != FirstRunPlan::ItemKind::InternetShortcut) {
        return;
    }
    for (const auto& group : mModel.GetGroups()) {
        for (const auto& link : group->GetLinks()) {
            // The first link with the new path is the one DropAt has just placed, so the search
            // stops there.
            if (link->Path() == path) {
                link->SetOwnName(FirstRunPlan::NameOf(dropped));
                return;
            }
        }
    }
}

std::wstring PanelDropTarget::DropAt(IDataObject* data, POINT client) {
    // HitTest returns the root itself where no group lies under the point, and such drops are
    // ignored.
    if (mRoot.HitTest(client.x, client.y) == static_cast<IElementView*>(&mRoot)) {
        LOG_INF("PanelDropTarget::DropAt",
                L"Dropped on no group at " << client.x << L"," << client.y << L": nothing added");
        return L"";
    }
    std::wstring problem;
    // Without a links folder no path is asked for, so the empty-path check below covers both
    // causes.
    const std::wstring path =
        mLinksFolder.empty() ? std::wstring() : ShortcutFactory::NewShortcutPath(mLinksFolder, problem);
    if (path.empty()) {
        LOG_ERR("PanelDropTarget::DropAt",
                L"Nothing added for the drop: " << (problem.empty() ? L"there is no links folder" : problem));
        return L"";
    }
    std::wstring outcome;
    if (!ShortcutFactory::CreateShortcutFromDataObject(data, path, outcome)) {
        // Whatever was written at the new path is removed, so no partial shortcut stays in the
        // links folder.
        DeleteFileW(path.c_str());
        LOG_INF("PanelDropTarget::DropAt", L"Nothing added for the drop: " << outcome);
        return L"";
    }
    // Order matters: the link must be on a group before KeepDroppedName can find it by path, and
    // the model is marked changed after both.
    mRoot.DropLink(path, client);
    KeepDroppedName(path, outcome);
    mModel.SetChanged();
    LOG_INF("PanelDropTarget::DropAt",
            L"Added " << FileNameOf(path) << L" for " << outcome << L" at " << client.x << L"," << client.y);
    // Returns the new shortcut's path; every failure returns an empty string.
    return path;
}

HRESULT STDMETHODCALLTYPE EdgeDropTarget::DragEnter(IDataObject* data, DWORD /*keyState*/, POINTL point,
                                                    DWORD* effect) {
    return ComGuarded([&] {
        TRACE_FUNCTION("EdgeDropTarget::DragEnter");
        if (effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDragEnter(data, point, effect);
        // OnDragEnter is optional; with none set the drag is still accepted.
        if (OnDragEnter) {
            OnDragEnter();
        }
        *effect = DROPEFFECT_LINK;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE EdgeDropTarget::DragOver(DWORD /*keyState*/, POINTL point, DWORD* effect) {
    return ComGuarded([&] {
        if (effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDragOver(point, effect);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE EdgeDropTarget::DragLeave() {
    return ComGuarded([&] {
        ImageDragLeave();
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE EdgeDropTarget::Drop(IDataObject* data, DWORD /*keyState*/, POINTL point, DWORD* effect) {
    return ComGuarded([&] {
        TRACE_FUNCTION("EdgeDropTarget::Drop");
        if (effect == nullptr) {
            return E_INVALIDARG;
        }
        ImageDrop(data, point, effect);
        *effect = DROPEFFECT_LINK;
        // The drop is accepted with a link effect but leaves the panel as it was.
        LOG_INF("EdgeDropTarget::Drop", L"Dropped on the button: nothing added");
        return S_OK;
    });
}
