#pragma once

#include "framework/Window.h"
#include "model/ShortcutIcons.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class GroupViews;
class PanelModel;
class TForm;

// When the panel's shortcuts get their icons and names: from the cache at once, the rest from the
// icon worker, the panel's face first. Look-ups wait until the panel has been painted (and the
// start's slide is over, when there is one), so that a start does not share the machine with
// them. Results come back through a message to the panel, which hands it to TakeResults.
class IconLookUps {
public:
    // Posted to the panel when the worker has results waiting.
    static constexpr UINT ResultsMessage = WM_APP + 0x140;

    IconLookUps(TForm& panel, PanelModel& model, GroupViews& views);
    IconLookUps(const IconLookUps&) = delete;
    IconLookUps& operator=(const IconLookUps&) = delete;

    ShortcutIcons& Icons() { return mIcons; }
    // Called when a look-up brought display names: what searches by name looks again.
    std::function<void()> OnNamesArrived;

    // The data folder (the cache files) and the folder of the shortcut files.
    void SetFolders(const std::wstring& dataFolder, const std::wstring& linksFolder);
    // Gives every shortcut its look from the cache where it is current and asks for the rest,
    // with icons of the panel's display scale.
    void Start();
    // The display scale changed: the icons of the old size are kept in their cache and those of
    // the new size looked up (or read from their own cache).
    void Restart();
    void Request(const std::vector<LinkItemModel*>& links);
    // Look-ups are held until Release is called for both the first paint and, when the start
    // slides the panel in, the end of that slide.
    void HoldUntilSlideEnds() { mSlidePending = true; }
    bool SlidePending() const { return mSlidePending; }
    void ReleaseAfterFirstPaint();
    void ReleaseAfterSlide();
    // Takes what the worker found and shows it.
    void TakeResults();
    // Stops the worker (a look-up that hangs is let go) and writes the cache.
    void Stop();
    bool AllShown() const { return mAllShown; }

private:
    void SaveCache();
    void RequestHeld();
    std::vector<const LinkItemModel*> AllLinks() const;

    TForm& mPanel;
    PanelModel& mModel;
    GroupViews& mViews;
    std::wstring mDataFolder;
    std::wstring mLinksFolder;
    ShortcutIcons mIcons;
    bool mPainted = false;
    bool mSlidePending = false;
    // Shortcuts whose looks were asked for while look-ups were held.
    std::vector<LinkItemModel*> mHeld;
    bool mAllShown = false;
    // Lets look-ups that hang go, while looks are pending.
    TTimer mProgress;
};
