#pragma once

#include "foundation/geometry/DisplayScale.h"
#include "views/DragDropManager.h"

#include <windows.h>

#include <functional>

class LinkGroupView;
class PanelView;

// The mouse on the panel's face: a press, a drag that starts once the pointer has moved far
// enough with the button held (a group by its edge or corner, a shortcut out of its group, or the
// panel itself by its empty top band), and its end. It owns the drag state the views and the
// shell drop target share. A press ends either with the release or, when another window takes
// the mouse (Alt+Tab, a box that opens), with CaptureLost: then a group moved or resized stays
// where it was last drawn and keeps that place, a shortcut stays where it was, and nothing of the
// drag is left for the next press.
class DragController {
public:
    // Design pixels: a move farther than this with the button held starts a drag; a drag on
    // empty space above this moves the panel itself.
    static constexpr int DragThreshold = 4;
    static constexpr int MoveBandHeight = 29;

    explicit DragController(PanelView& root) : mRoot(root) {}
    DragController(const DragController&) = delete;
    DragController& operator=(const DragController&) = delete;

    DragDropManager& State() { return mState; }
    // The group the drag brought to the front (it now draws over the ones it overlaps).
    std::function<void(LinkGroupView* group)> OnGroupRaised;
    // A drag starts: a tooltip does not follow it.
    std::function<void()> OnDragStarted;
    // A drag ended with a release: shortcuts may have moved.
    std::function<void()> OnDropped;
    // The empty band was dragged: the panel's window moves by that much.
    std::function<void(int dx, int dy)> OnMoveWindow;

    // The left button went down at point (client) with the pointer at cursor (screen).
    void ButtonDown(POINT point, POINT cursor);
    // The pointer moved to point; leftDown says whether the button is still held.
    void Move(HWND window, Tessel::Common::DisplayScale scale, POINT point, bool leftDown, POINT cursor);
    // The button went up at point.
    void ButtonUp(HWND window, POINT point);
    // Another window took the mouse before the release.
    void CaptureLost(HWND window);

    // Whether a release at point (client) makes the last press a click: it is no farther from the
    // press than a pixel of the design.
    bool IsClickAt(POINT point, Tessel::Common::DisplayScale scale) const;
    bool Pressed() const { return mPressed; }
    bool Dragging() const { return mDragging; }
    // Where the last press was (client pixels).
    POINT DownPoint() const { return mDownPoint; }

private:
    PanelView& mRoot;
    DragDropManager mState;
    bool mPressed = false;
    bool mDragging = false;
    POINT mDownPoint{0, 0};
    // Where the drag was last drawn (client) and the pointer last was (screen).
    POINT mLastPoint{0, 0};
    POINT mLastCursor{0, 0};
};
