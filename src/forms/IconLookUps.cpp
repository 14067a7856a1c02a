#include "forms/IconLookUps.h"

#include "forms/GroupViews.h"
#include "foundation/logging/Log.h"
#include "foundation/win32/DataFolder.h"
#include "foundation/win32/FunctionTrace.h"
#include "framework/Form.h"
#include "layout/GroupGeometry.h"
#include "model/PanelModel.h"

#include <unordered_map>
#include <unordered_set>

IconLookUps::IconLookUps(TForm& panel, PanelModel& model, GroupViews& views)
    : mPanel(panel), mModel(model), mViews(views), mProgress(panel, 1000, false) {
    mProgress.OnTimer = [this] { mProgress.SetEnabled(mIcons.CheckProgress()); };
}

void IconLookUps::SetFolders(const std::wstring& dataFolder, const std::wstring& linksFolder) {
    mDataFolder = dataFolder;
    mLinksFolder = linksFolder;
}

void IconLookUps::Start() {
    TRACE_FUNCTION("IconLookUps::Start");
    const Tessel::Common::DisplayScale scale = mPanel.Scale();
    // Icons of the sizes the screen's density needs, never stretched; each size has a cache file
    // of its own.
    mIcons.SetIconSizes(scale.Px(GroupGeometry::LargeIconSize), scale.Px(GroupGeometry::SmallIconSize));
    if (!mDataFolder.empty()) {
        // Only the entries of shortcuts on the panel are read from the cache, with their pictures.
        std::unordered_set<std::wstring_view> names;
        for (const auto& group : mModel.GetGroups()) {
            for (const auto& link : group->GetLinks()) {
                names.insert(link->FileName());
            }
        }
        mIcons.LoadCache(Tessel::Common::JoinPath(mDataFolder, mIcons.CacheFileName()),
                         [&names](std::wstring_view fileName) { return names.contains(fileName); });
    }
    // The listing the store's load checked the shortcut files against gives their stamps; a later
    // call (another display scale) lists the folder anew.
    std::unique_ptr<Tessel::Common::FolderFiles> files = mModel.TakeFolderListing();
    if (!files) {
        files = std::make_unique<Tessel::Common::FolderFiles>(mLinksFolder,
                                                              Tessel::Common::FolderFiles::Listing::WhenAsked);
    }
    // Groups on the panel's face first, then the rest, each in its order.
    std::vector<LinkItemModel*> shown;
    std::vector<LinkItemModel*> hidden;
    const RECT client = mPanel.ClientRect();
    for (const auto& view : mViews.All()) {
        const RECT bounds = view->GetPaintBounds();
        RECT overlap;
        const bool onFace = IntersectRect(&overlap, &bounds, &client) != FALSE;
        for (const auto& link : view->GetModel()->GetLinks()) {
            Tessel::Common::FolderFiles::Stamp stamp;
            if (files->ListedStamp(link->FileName(), stamp) &&
                mIcons.ApplyCached(*link, LinkItemModel::FileStamp{stamp.size, stamp.writeTime})) {
                continue;
            }
            (onFace ? shown : hidden).push_back(&*link);
        }
    }
    mIcons.ReleaseCache();
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    if (shown.empty()) {
        // Every icon came from the cache: the panel is complete once painted.
        PostMessageW(mPanel.Handle(), ResultsMessage, 0, 0);
    }
    Request(shown);
}

void IconLookUps::Restart() {
    if (mIcons.LargeIconSize() == mPanel.Scale().Px(GroupGeometry::LargeIconSize)) {
        return;
    }
    mIcons.Stop();
    SaveCache();
    for (const auto& group : mModel.GetGroups()) {
        for (const auto& link : group->GetLinks()) {
            link->ForgetLook();
        }
    }
    mAllShown = false;
    Start();
}

void IconLookUps::ReleaseAfterFirstPaint() {
    mPainted = true;
    RequestHeld();
}

void IconLookUps::ReleaseAfterSlide() {
    mSlidePending = false;
    RequestHeld();
}

void IconLookUps::RequestHeld() {
    if (!mHeld.empty()) {
        std::vector<LinkItemModel*> looks;
        looks.swap(mHeld);
        Request(looks);
    }
}

void IconLookUps::Request(const std::vector<LinkItemModel*>& links) {
    // The shell is asked once the panel has been painted (and the start's slide is over): the
    // start does not share the machine with the look-ups.
    if (!mPainted || mSlidePending) {
        mHeld.insert(mHeld.end(), links.begin(), links.end());
        return;
    }
    mIcons.TellResultsBy([window = mPanel.Handle()] { return PostMessageW(window, ResultsMessage, 0, 0) != FALSE; });
    mIcons.Request(links);
    if (!mIcons.Finished()) {
        mProgress.SetEnabled(true);
    }
}

void IconLookUps::TakeResults() {
    std::vector<ShortcutIcons::Result> results = mIcons.TakeResults();
    bool names = false;
    if (!results.empty()) {
        std::unordered_map<std::wstring, ShortcutIcons::Result*> byName;
        for (ShortcutIcons::Result& result : results) {
            byName[result.fileName] = &result;
        }
        for (const auto& view : mViews.All()) {
            const auto& links = view->GetModel()->GetLinks();
            for (std::size_t i = 0; i < links.size(); ++i) {
                LinkItemModel& link = *links[i];
                if (link.HasLook()) {
                    continue;
                }
                const auto found = byName.find(link.FileName());
                if (found == byName.end()) {
                    continue;
                }
                const ShortcutIcons::Result& r = *found->second;
                names = names || !r.displayName.empty();
                link.SetLook(r.large, r.small, r.displayName, r.stamp);
                view->InvalidateCell(mPanel.Handle(), static_cast<int>(i));
            }
        }
    }
    if (names && OnNamesArrived) {
        OnNamesArrived();
    }
    if (mIcons.Finished()) {
        SaveCache();
        if (!mAllShown) {
            // Paints what is waiting now, so that the line below follows the last icon's paint.
            UpdateWindow(mPanel.Handle());
            mAllShown = true;
            LOG_INF("TMainForm::TakeIconResults", L"All icons shown: " << AllLinks().size() << L" shortcuts");
        }
    }
}

void IconLookUps::Stop() {
    // A look-up that hangs is let go: the end of the program never waits for it.
    mIcons.Stop();
    SaveCache();
}

std::vector<const LinkItemModel*> IconLookUps::AllLinks() const {
    std::vector<const LinkItemModel*> links;
    for (const auto& group : mModel.GetGroups()) {
        for (const auto& link : group->GetLinks()) {
            links.push_back(&*link);
        }
    }
    return links;
}

void IconLookUps::SaveCache() {
    mIcons.SaveCacheIfChanged(AllLinks());
}
