#include "forms/PanelStart.h"

#include "forms/IconLookUps.h"
#include "foundation/logging/Log.h"
#include "framework/Form.h"
#include "views/PanelView.h"

void PanelStart::Painted() {
    if (mPaintedOnce) {
        return;
    }
    mPaintedOnce = true;
    LOG_INF("TMainForm::FormPaint", L"First paint of the panel done");
    PostMessageW(mPanel.Handle(), AfterFirstPaintMessage, 0, 0);
    mIcons.ReleaseAfterFirstPaint();
}

void PanelStart::AfterFirstPaint() {
    if (OnFirstPaintShown) {
        OnFirstPaintShown();
    }
    // The picture later paints copy from, when the first paint was drawn straight (once the
    // start's slide is over, when there is one).
    if (!mRoot.KeepsPicture() && !mIcons.SlidePending()) {
        SetKeepsPicture(true);
    }
}

void PanelStart::SlideEnded() {
    if (!mIcons.SlidePending()) {
        return;
    }
    // The picture is made while the look-ups are still held: the shortcuts it draws without a
    // look join the held ones instead of being asked for one by one (some 1,600 requests and as
    // many wakes of the worker with 2,000 shortcuts on a first start), and the worker does not
    // share the machine with the drawing. Then the look-ups go in one batch, the panel's face
    // first.
    if (mPaintedOnce && !mRoot.KeepsPicture()) {
        SetKeepsPicture(true);
    }
    mIcons.ReleaseAfterSlide();
}

void PanelStart::SetKeepsPicture(bool keeps) {
    if (keeps == mRoot.KeepsPicture()) {
        return;
    }
    mRoot.SetKeepsPicture(keeps);
    if (keeps && mPanel.Handle() != nullptr) {
        const HDC screen = GetDC(mPanel.Handle());
        mRoot.MakePicture(screen);
        ReleaseDC(mPanel.Handle(), screen);
    }
    LOG_DBG("TMainForm::SetKeepsPicture",
            (keeps ? L"The panel keeps its picture" : L"The panel draws straight and keeps no picture"));
}
