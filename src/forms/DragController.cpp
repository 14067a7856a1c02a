/*
 * Turns the panel's mouse events into a press, a drag and its end on the root view. ButtonDown
 * records where the press was; Move turns it into a drag once the pointer has gone past the
 * threshold with the button held, then follows the pointer; ButtonUp or CaptureLost ends it.
 * mPressed and mDragging are the state the calls share, and each callback is called only when it
 * is set.
 */
#include "forms/DragController.h"

#include "views/LinkGroupView.h"
#include "views/PanelView.h"

#include <cstdlib>

void DragController::ButtonDown(POINT point, POINT cursor) {
    mDownPoint = point;
    mLastPoint = point;
    mLastCursor = cursor;
    mPressed = true;
}

void DragController::Move(HWND window, Tessel::Common::DisplayScale scale, POINT point, bool leftDown, POINT cursor) {
    // The threshold is checked on each axis on its own: with a threshold of 4 pixels, a move of
    // (5, 0) starts a drag and one of (3, 3) does not.
    const int threshold = scale.Px(DragThreshold);
    if (mPressed && !mDragging && leftDown &&
        (std::abs(point.x - mDownPoint.x) > threshold || std::abs(point.y - mDownPoint.y) > threshold)) {
        mDragging = true;
        if (OnDragStarted) {
            OnDragStarted();
        }
        // The view under the press point is raised and the drag begins there, not where the
        // pointer is now; DragTo then moves it to the current point, so the distance covered
        // before the threshold is not lost.
        IElementView* front = mRoot.BringToFront(mDownPoint.x, mDownPoint.y);
        if (auto* group = dynamic_cast<LinkGroupView*>(front); group != nullptr && OnGroupRaised) {
            OnGroupRaised(group);
        }
        const ViewDragArgs start{mDownPoint, window};
        mRoot.BeginDrag(&start);
        const ViewDragArgs to{point, window};
        mRoot.DragTo(&to);
    }
    // With no drag, or with the button found up before any ButtonUp, the move is plain hovering.
    if (!mDragging || !leftDown) {
        const ViewMouseArgs args{window, point};
        mRoot.MouseMove(&args);
    } else {
        const ViewDragArgs args{point, window};
        const bool handled = mRoot.DragTo(&args);
        // The window is moved by the change in screen coordinates, because client coordinates move
        // along with the window.
        if (!handled && point.y < scale.Px(MoveBandHeight) && OnMoveWindow) {
            // Dragging the empty top band moves the panel with the cursor.
            OnMoveWindow(cursor.x - mLastCursor.x, cursor.y - mLastCursor.y);
        }
        mLastPoint = point;
    }
    // This is updated on every move, so the next window move is measured from here.
    mLastCursor = cursor;
}

bool DragController::IsClickAt(POINT point, Tessel::Common::DisplayScale scale) const {
    const int slop = scale.Px(1);
    return std::abs(mDownPoint.x - point.x) <= slop && std::abs(mDownPoint.y - point.y) <= slop;
}

void DragController::ButtonUp(HWND window, POINT point) {
    // The press is over, whatever ending the drag does.
    const DragDropManager::EndScope end(mState);
    // Both flags are cleared before EndDrag and OnDropped run, so those calls see no press in
    // progress.
    const bool dragging = mDragging;
    mPressed = false;
    mDragging = false;
    if (dragging) {
        const ViewDragArgs args{point, window};
        mRoot.EndDrag(&args);
        if (OnDropped) {
            OnDropped();
        }
    }
}

void DragController::CaptureLost(HWND window) {
    const DragDropManager::EndScope end(mState);
    const bool dragging = mDragging;
    mPressed = false;
    mDragging = false;
    if (dragging) {
        // Cancels at the last point DragTo was given.
        mRoot.CancelDrag(window, mLastPoint);
        if (OnDropped) {
            OnDropped();
        }
    }
}
