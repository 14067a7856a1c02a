#pragma once

#include <windows.h>

#include <functional>

class IconLookUps;
class PanelView;
class TForm;

// How the panel comes on the screen at the start: the first paint is drawn straight, and what it
// does not need waits until it is on the screen (the drop target, the shell's look-ups) and, when
// the start ends with a slide, until the slide is over (the picture later paints copy from, the
// look-ups). A panel that comes into view needs that picture to be shown within a frame (drawing
// it anew on the way in takes about 65 ms, the window showing black meanwhile).
class PanelStart {
public:
    // Posted by the first paint: what it did not need is done then.
    static constexpr UINT AfterFirstPaintMessage = WM_APP + 0x142;

    PanelStart(TForm& panel, PanelView& root, IconLookUps& icons) : mPanel(panel), mRoot(root), mIcons(icons) {}
    PanelStart(const PanelStart&) = delete;
    PanelStart& operator=(const PanelStart&) = delete;

    // Run once the first paint is on the screen.
    std::function<void()> OnFirstPaintShown;

    // The panel was painted; the first time, what waits for the first paint follows.
    void Painted();
    // Handles AfterFirstPaintMessage.
    void AfterFirstPaint();
    // The start's slide is over.
    void SlideEnded();
    // Whether the panel keeps its rendered picture for the next paints; kept, it is made at once.
    void SetKeepsPicture(bool keeps);

private:
    TForm& mPanel;
    PanelView& mRoot;
    IconLookUps& mIcons;
    bool mPaintedOnce = false;
};
