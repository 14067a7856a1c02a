/*
 * Answers screen readers' IAccessible questions about the panel from a PanelAccessSource.
 * Connection hands out a Node for the panel (group key 0). That node names its groups and band
 * controls by child ids, and gives each group a Node of its own, keyed by the group's key, whose
 * children are the group's shortcuts. Every node shares one heap cell holding the source pointer
 * with the Connection, so Disconnect nulls it for all of them at once and each later call returns
 * RPC_E_DISCONNECTED. Each call turns a child id into a Place with Resolve, then asks the source
 * for that place's Element.
 */
#include "forms/PanelAccessible.h"

#include "framework/Accessibility.h"

#include <algorithm>
#include <cstdint>

namespace PanelAccessible {

namespace {

using Place = PanelAccessSource::Place;
using Element = PanelAccessSource::Element;

// Ids of shortcuts on the panel's object carry the group in the high word.
constexpr LONG PanelWideIds = 0x10000;
// The cap keeps (group + 1) << 16 a positive LONG and keeps plain group ids below PanelWideIds: a
// group index is at most 0x7FFD, so the high word is at most 0x7FFE.
constexpr int MaxGroups = 0x7FFE;
// Shortcut counts are capped so that link + 1 fits in the low word of a panel-wide id; a group
// with more shortcuts shows readers only the first 0xFFFE.
constexpr int MaxLinks = 0xFFFE;

// Hands a reader a copy of the text: an empty string gives S_FALSE with a null BSTR, and a failed
// allocation gives E_OUTOFMEMORY.
HRESULT Text(const std::wstring& text, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (text.empty()) {
        return S_FALSE;
    }
    *out = Accessibility::MakeText(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The answer for a property the panel never has: a null BSTR with S_FALSE.
HRESULT Nothing(BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    return S_FALSE;
}

// Each setter zeroes the whole VARIANT first, so no field of an earlier answer survives next to
// the new type.
void SetEmpty(VARIANT* out) {
    *out = VARIANT{};
    out->vt = VT_EMPTY;
}

void SetId(VARIANT* out, LONG id) {
    *out = VARIANT{};
    out->vt = VT_I4;
    out->lVal = id;
}

// No AddRef is made here: the reference the caller holds passes into the VARIANT, so callers hand
// in a newly made Node.
void SetObject(VARIANT* out, IDispatch* object) {
    *out = VARIANT{};
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
}

// The panel's object (no group key) or one group's object.
class Node final : public Accessibility::ObjectBase {
public:
    // Group 0 makes the panel's object. Any other value is a group key that is looked up again on
    // every call, so the object follows its group when groups move, and reports it gone once the
    // key is no longer listed.
    Node(std::shared_ptr<PanelAccessSource*> source, std::uint64_t group) : mSource(std::move(source)), mGroup(group) {}

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) {
            return E_POINTER;
        }
        *parent = nullptr;
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        // A group's parent is always a fresh panel object sharing the same source; the panel's own
        // parent is the window's standard object, with S_FALSE when none comes.
        if (mGroup != 0) {
            *parent = new Node(mSource, 0);
            return S_OK;
        }
        IAccessible* window = Accessibility::StandardObject(source->AccessWindow(), OBJID_WINDOW);
        *parent = window;
        return window != nullptr ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        // Example: 3 groups and 2 band controls give 5, where ids 1 to 3 name the groups and 4 to
        // 5 the controls. Shortcuts are not counted here; on the panel object they are reached
        // only by panel-wide ids.
        if (mGroup == 0) {
            *count = static_cast<long>(Groups(*source)) + source->ControlCount();
            return S_OK;
        }
        // A group whose key is gone from GroupKeys reports its object as disconnected.
        const int group = GroupIndex(*source);
        if (group < 0) {
            return RPC_E_DISCONNECTED;
        }
        *count = std::min(source->ShortcutCount(group), MaxLinks);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        Place place;
        bool self = false;
        // The object itself is not a child of itself, so asking for it is refused.
        if (!Resolve(*source, child, place, self) || self) {
            return E_INVALIDARG;
        }
        // Groups are objects of their own; shortcuts and controls are told through their parent.
        if (mGroup == 0 && place.group >= 0 && place.link < 0) {
            *object = new Node(mSource, source->GroupKeys()[static_cast<std::size_t>(place.group)]);
            return S_OK;
        }
        // S_FALSE with a null object tells the reader to ask this object about that child id. This
        // covers controls, and shortcuts asked on either object.
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return WithElement(child, [&](const Element& e) { return Text(e.name, name); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return Nothing(value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) {
            return E_POINTER;
        }
        return WithElement(child, [&](const Element& e) {
            SetId(role, e.role);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) {
            return E_POINTER;
        }
        return WithElement(child, [&](const Element& e) {
            SetId(state, e.state);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
    // The topic is zeroed even though the file comes back null, so the caller never reads an unset
    // value.
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic != nullptr) {
            *topic = 0;
        }
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override { return Nothing(keys); }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        if (child == nullptr) {
            return E_POINTER;
        }
        SetEmpty(child);
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        // Describe turns the focused place into what this object may name. The panel object gives
        // a group object or a control id; a group object gives a shortcut id or itself; a place in
        // another group gives S_FALSE.
        return Describe(*source, source->FocusPlace(), child);
    }
    // Selection follows focus: the panel keeps no selection apart from the keyboard's.
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return get_accFocus(children); }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return WithElement(child, [&](const Element& e) { return Text(e.defaultAction, action); });
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        Place place;
        bool self = false;
        // A group object may select itself, which selects the group; the panel object cannot
        // select itself.
        if (!Resolve(*source, child, place, self) || (self && mGroup == 0)) {
            return E_INVALIDARG;
        }
        // Only focus or selection requests act; other flags, such as extending a selection, change
        // nothing and return S_FALSE.
        if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) == 0) {
            return S_FALSE;
        }
        return source->Select(place) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        // Width and height come from the screen rectangle's edges: a rectangle from (10,20) to
        // (110,44) gives 100 by 24.
        return WithElement(child, [&](const Element& e) {
            *left = e.screen.left;
            *top = e.screen.top;
            *width = e.screen.right - e.screen.left;
            *height = e.screen.bottom - e.screen.top;
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) {
            return E_POINTER;
        }
        SetEmpty(end);
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        long count = 0;
        // The child count bounds the ids, and it fails for a group whose key is gone, so
        // navigation stops there.
        if (FAILED(get_accChildCount(&count)) || start.vt != VT_I4) {
            return E_INVALIDARG;
        }
        // Only among this object's children, which are numbered from 1 in order.
        long next = 0;
        if (start.lVal == CHILDID_SELF) {
            // From the object itself only the first and last child lead anywhere; 0 sends any
            // other direction to S_FALSE below.
            next = direction == NAVDIR_FIRSTCHILD ? 1 : direction == NAVDIR_LASTCHILD ? count : 0;
        } else if (start.lVal >= 1 && start.lVal <= count) {
            // Example: with 5 children, NEXT from 5 gives 6, which is outside 1 to 5, so the
            // answer is S_FALSE; PREVIOUS from 1 gives 0 in the same way.
            next = direction == NAVDIR_NEXT ? start.lVal + 1 : direction == NAVDIR_PREVIOUS ? start.lVal - 1 : 0;
        } else {
            return E_INVALIDARG;
        }
        if (next < 1 || next > count) {
            return S_FALSE;
        }
        VARIANT id;
        SetId(&id, next);
        IDispatch* object = nullptr;
        // On the panel object a group id comes back as the group's own object; every other child
        // is named by its id.
        if (get_accChild(id, &object) == S_OK && object != nullptr) {
            SetObject(end, object);
        } else {
            SetId(end, next);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (child == nullptr) {
            return E_POINTER;
        }
        SetEmpty(child);
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        const Place place = source->PlaceAt(POINT{x, y});
        // The point lies on no element. The panel object claims it while it is inside the window;
        // a group object falls through to Describe, which gives S_FALSE for a place that is
        // nothing.
        if (mGroup == 0 && place.IsNothing()) {
            RECT window{};
            GetWindowRect(source->AccessWindow(), &window);
            if (!PtInRect(&window, POINT{x, y})) {
                return S_FALSE;
            }
            SetId(child, CHILDID_SELF);
            return S_OK;
        }
        return Describe(*source, place, child);
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        Place place;
        bool self = false;
        if (!Resolve(*source, child, place, self)) {
            return E_INVALIDARG;
        }
        // The panel itself or an empty place has no action, and reports the same code as a place
        // whose default action does nothing.
        return !place.IsNothing() && source->DoDefaultAction(place) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so no code outside the class can make a Node on the stack or delete one as a Node.
    ~Node() override = default;

    PanelAccessSource* Source() const { return *mSource; }

    // Groups beyond MaxGroups are never offered to readers.
    static int Groups(PanelAccessSource& source) {
        return static_cast<int>(std::min<std::size_t>(source.GroupKeys().size(), MaxGroups));
    }

    // Searches a fresh copy of the key list in order; -1 when the group has been removed.
    int GroupIndex(PanelAccessSource& source) const {
        const std::vector<std::uint64_t> keys = source.GroupKeys();
        const auto found = std::find(keys.begin(), keys.end(), mGroup);
        return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
    }

    // The place a child id names on this object; self for the object itself.
    bool Resolve(PanelAccessSource& source, const VARIANT& child, Place& place, bool& self) const {
        // Only 32-bit integer ids are understood; any other variant type fails as an invalid
        // argument.
        if (child.vt != VT_I4) {
            return false;
        }
        const LONG id = child.lVal;
        self = id == CHILDID_SELF;
        // A reader may hand any id: each is checked against its range before it is counted with.
        if (mGroup != 0) {
            // On a group object every place lies in that group, and ids 1 to n name its shortcuts.
            place.group = GroupIndex(source);
            if (place.group < 0) {
                return false;
            }
            if (self) {
                return true;
            }
            if (id < 1 || id > std::min(source.ShortcutCount(place.group), MaxLinks)) {
                return false;
            }
            place.link = static_cast<int>(id - 1);
            return true;
        }
        if (self) {
            return true;
        }
        if (id < 1) {
            return false;
        }
        const int groups = Groups(source);
        // Example: id 0x30005 splits into group word 3 and link word 5, giving place.group 2 and
        // place.link 4, provided there are at least 3 groups and that group has at least 5
        // shortcuts.
        if (id >= PanelWideIds) {
            const LONG group = id >> 16;
            const LONG link = id & 0xFFFF;
            if (group > groups || link < 1 ||
                link > std::min(source.ShortcutCount(static_cast<int>(group - 1)), MaxLinks)) {
                return false;
            }
            place.group = static_cast<int>(group - 1);
            place.link = static_cast<int>(link - 1);
            return true;
        }
        // Ids from 1 to the group count name groups, and the next ControlCount ids name band
        // controls. With 3 groups, id 5 passes the check below (5 - 3 = 2) and gives control 1.
        if (id <= groups) {
            place.group = static_cast<int>(id - 1);
            return true;
        }
        if (id - groups > source.ControlCount()) {
            return false;
        }
        place.control = static_cast<int>(id - 1 - groups);
        return true;
    }

    template <typename F> HRESULT WithElement(const VARIANT& child, F&& answer) const {
        PanelAccessSource* source = Source();
        if (source == nullptr) {
            return RPC_E_DISCONNECTED;
        }
        Place place;
        bool self = false;
        if (!Resolve(*source, child, place, self)) {
            return E_INVALIDARG;
        }
        // The most specific field decides: a link means a shortcut, otherwise a group, otherwise a
        // control. A Place with none of them is the panel itself.
        const Element element = place.link >= 0      ? source->ShortcutElement(place.group, place.link)
                                : place.group >= 0   ? source->GroupElement(place.group)
                                : place.control >= 0 ? source->ControlElement(place.control)
                                                     : source->PanelElement();
        return answer(element);
    }

    // How this object names a place below it: a child id, a group's object, or nothing.
    HRESULT Describe(PanelAccessSource& source, const Place& place, VARIANT* out) const {
        // A group object names only places in its own group: a shortcut by its index + 1, and the
        // group itself as CHILDID_SELF.
        if (mGroup != 0) {
            if (place.group < 0 || place.group != GroupIndex(source)) {
                return S_FALSE;
            }
            SetId(out, place.link >= 0 ? place.link + 1 : CHILDID_SELF);
            return S_OK;
        }
        if (place.control >= 0) {
            // Controls follow the groups, as in Resolve: with 3 groups, control 0 is id 4.
            SetId(out, Groups(source) + 1 + place.control);
            return S_OK;
        }
        if (place.group < 0 || place.group >= Groups(source)) {
            return S_FALSE;
        }
        // A group is handed out as its own object rather than as an id, keyed by the group's
        // current key.
        SetObject(out, new Node(mSource, source.GroupKeys()[static_cast<std::size_t>(place.group)]));
        return S_OK;
    }

    // Shared with the Connection and with every Node made from it; the pointer it holds is nulled
    // on Disconnect.
    std::shared_ptr<PanelAccessSource*> mSource;
    // The group's key, which no other group of the run gets; 0 for the panel's object.
    std::uint64_t mGroup;
};

} // namespace

// Builds the ids that Resolve reads on the panel object. A group out of range names the panel
// itself, and a link out of range names the group alone. Example: group 2 with link 4 gives (3 <<
// 16) | 5 = 0x30005, and group 2 with link -1 gives 3.
LONG EventChildId(int group, int link) {
    if (group < 0 || group >= MaxGroups) {
        return CHILDID_SELF;
    }
    if (link < 0 || link >= MaxLinks) {
        return group + 1;
    }
    return static_cast<LONG>((group + 1) << 16) | static_cast<LONG>(link + 1);
}

// The cell holding the source pointer lives as long as the Connection or any Node that still
// shares it.
Connection::Connection(PanelAccessSource& source) : mSource(std::make_shared<PanelAccessSource*>(&source)) {}

Connection::~Connection() {
    // From here on, nodes still held by readers see the source as gone.
    Disconnect();
}

LRESULT Connection::Answer(WPARAM wParam) {
    // After Disconnect, WM_GETOBJECT gets 0.
    if (*mSource == nullptr) {
        return 0;
    }
    IAccessible* root = Root();
    const LRESULT result = Accessibility::ResultFromObject(root, wParam);
    // The reference made by Root is dropped once ResultFromObject has made the result.
    root->Release();
    return result;
}

IAccessible* Connection::Root() {
    return new Node(mSource, 0);
}

// Nulls the pointer inside the shared cell, not the shared_ptr itself, so every Node holding a
// copy sees the change.
void Connection::Disconnect() {
    *mSource = nullptr;
}

} // namespace PanelAccessible
