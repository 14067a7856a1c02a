/*
 * Keeps the icons and names of the panel's shortcuts in two icon atlases, one per size, fed from
 * an icon cache file and from shell look-ups on a worker thread. LoadCache reads the cache, and
 * ApplyCached gives an item its cached look when the shortcut file's size and write time still
 * match. Request queues the rest in Shared; RunLookUps takes them one by one, collects results
 * under the mutex and calls the tell callback. The owner then calls TakeResults to add the pixels
 * to the atlases, and calls CheckProgress to let go of a hung look-up. SaveCacheIfChanged writes
 * the cache from the items' current looks.
 */
#include "model/ShortcutIcons.h"

#include "foundation/logging/Log.h"
#include "foundation/win32/AtomicFile.h"
#include "foundation/win32/DataFolder.h"

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

using FileStamp = LinkItemModel::FileStamp;
using Look = LinkItemModel::Look;

namespace {

// How long the worker lets results gather before it tells the window again, so that the
// window takes them in batches while the shell is slow, not one message per shortcut.
constexpr auto PostInterval = std::chrono::milliseconds(40);

// The picture holds the large icon's largeSize * largeSize pixels first and the small icon's after
// them; for largeSize 32 this is the first 1024 pixels, or fewer when the picture is shorter.
std::vector<std::uint32_t> LargePart(const IconCacheFile::Picture& picture, int largeSize) {
    const std::size_t count = std::min(picture.size(), static_cast<std::size_t>(largeSize) * largeSize);
    return {picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Everything after the large part; empty when the picture is no longer than the large part.
std::vector<std::uint32_t> SmallPart(const IconCacheFile::Picture& picture, int largeSize) {
    const std::size_t start = std::min(picture.size(), static_cast<std::size_t>(largeSize) * largeSize);
    return {picture.begin() + static_cast<std::ptrdiff_t>(start), picture.end()};
}

// False with an empty problem when the file or its folder does not exist, which is simply no cache
// yet; otherwise problem says why. The size is checked against MaxFileBytes before any memory is
// taken.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& problem) {
    DWORD error = 0;
    const Tessel::Common::UniqueFileHandle file = Tessel::Common::OpenFileForReading(path, error);
    if (!file) {
        problem = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                      ? std::wstring()
                      : L"cannot be opened (error " + std::to_wstring(error) + L")";
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        problem = L"its size cannot be read (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > IconCacheFile::MaxFileBytes) {
        problem = L"larger than a cache may be (" + std::to_wstring(size.QuadPart) + L" bytes)";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        // At most 1 MiB per ReadFile call, so the count always fits a DWORD; a read of 0 bytes
        // before the end means the file got shorter, and is taken as a failure rather than looping
        // forever.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file.Get(), bytes.data() + done, chunk, &read, nullptr) || read == 0) {
            problem = L"cannot be read (error " + std::to_wstring(GetLastError()) + L")";
            return false;
        }
        done += read;
    }
    return true;
}

} // namespace

// State the UI thread shares with the workers, guarded by mutex. Workers hold it by shared_ptr, so
// a worker that was let go keeps its own Shared alive after the owner moved on to a new one.
struct ShortcutIcons::Shared {
    struct Arrived {
        std::wstring fileName;
        Look look;
        FileStamp stamp;
    };
    std::mutex mutex;
    // The _any variant, because the worker's wait also ends on its stop_token.
    std::condition_variable_any wake;
    // File name and path of each shortcut still to look up, in order.
    std::deque<std::pair<std::wstring, std::wstring>> requests;
    std::vector<Arrived> arrived;
    // How results are announced; empty once the owner stopped.
    ResultsWaiting tell;
    LookUpFunction lookUp;
    LookKeyFunction lookKey;
    int largeSize = IconCacheFile::LargeSize;
    int smallSize = IconCacheFile::SmallSize;
    // The worker that takes the queue; a worker with another number was let go.
    std::uint64_t activeWorker = 0;
    // The active worker's look-up under way, and since when.
    bool busy = false;
    std::wstring busyFile;
    std::chrono::steady_clock::time_point busySince;
    // The owner was told of results it has not taken yet.
    bool told = false;
};

// The atlases start at the sizes of the default cache file.
ShortcutIcons::ShortcutIcons()
    : mLarge(std::make_unique<IconAtlas>(IconCacheFile::LargeSize)),
      mSmall(std::make_unique<IconAtlas>(IconCacheFile::SmallSize)), mShared(std::make_shared<Shared>()) {}

// Changing sizes drops everything made for the old ones: the worker is stopped, and a fresh Shared
// means a late result of an old worker cannot land in the new queue. mStopped is cleared, so the
// object takes requests again. Unchanged sizes keep everything.
void ShortcutIcons::SetIconSizes(int largeSize, int smallSize) {
    if (largeSize == mLarge->IconSize() && smallSize == mSmall->IconSize()) {
        return;
    }
    Stop();
    mStopped = false;
    mShared = std::make_shared<Shared>();
    mWorker.reset();
    mRequested.clear();
    mCache = {};
    mCacheIndex.clear();
    mCachePictures.clear();
    mCachePath.clear();
    mChanged = false;
    mLarge = std::make_unique<IconAtlas>(largeSize);
    mSmall = std::make_unique<IconAtlas>(smallSize);
}

// Each size pair has its own file, so switching sizes does not overwrite the other cache; a large
// size of 48 gives "IconCache-48.bin".
std::wstring ShortcutIcons::CacheFileName() const {
    if (mLarge->IconSize() == IconCacheFile::LargeSize && mSmall->IconSize() == IconCacheFile::SmallSize) {
        return L"IconCache.bin";
    }
    return L"IconCache-" + std::to_wstring(mLarge->IconSize()) + L".bin";
}

ShortcutIcons::~ShortcutIcons() {
    Stop();
}

// A missing file passes quietly and leaves mChanged as it was. An unreadable or undecodable one
// marks the cache changed, so the next save writes it anew.
void ShortcutIcons::LoadCache(const std::wstring& path, const IconCacheFile::WantedName& wanted) {
    mCachePath = path;
    mCache = {};
    mCacheIndex.clear();
    mCachePictures.clear();
    std::string bytes;
    std::wstring problem;
    if (!ReadWholeFile(path, bytes, problem)) {
        if (!problem.empty()) {
            LOG_INF("ShortcutIcons::LoadCache",
                    L"The icon cache " << path << L" is ignored and made anew: " << problem);
            mChanged = true;
        }
        return;
    }
    IconCacheFile::ReadResult read = IconCacheFile::Decode(bytes, mLarge->IconSize(), mSmall->IconSize(), wanted);
    // The file's bytes go at once: only what the shortcuts use stays.
    std::string().swap(bytes);
    if (!read.ok) {
        LOG_INF("ShortcutIcons::LoadCache", L"The icon cache " << path << L" is ignored and made anew: " << read.error);
        mChanged = true;
        return;
    }
    mCache = std::move(read.contents);
    // One empty atlas slot pair per picture; ApplyCached fills it on first use.
    mCachePictures.resize(mCache.pictures.size());
    for (std::size_t i = 0; i < mCache.entries.size(); ++i) {
        // A file name that occurs twice keeps its last entry.
        mCacheIndex[mCache.entries[i].fileName] = i;
    }
    LOG_INF("ShortcutIcons::LoadCache",
            L"Icon cache read: " << mCache.entries.size() << L" shortcuts, " << mCache.pictures.size() << L" pictures");
}

// Assigning {} frees the memory, unlike clear; mCachePath stays, so a later save still goes to the
// same file.
void ShortcutIcons::ReleaseCache() {
    mCache = {};
    mCacheIndex = {};
    mCachePictures = {};
}

// True only when the cache has an entry for the item's file name and its size and write time equal
// the stamp; a changed shortcut file gives false and has to be looked up.
bool ShortcutIcons::ApplyCached(LinkItemModel& item, const FileStamp& stamp) {
    const auto found = mCacheIndex.find(item.FileName());
    if (found == mCacheIndex.end()) {
        return false;
    }
    const IconCacheFile::Entry& entry = mCache.entries[found->second];
    if (entry.fileSize != stamp.size || entry.writeTime != stamp.writeTime) {
        return false;
    }
    IconAtlas::Ref large;
    IconAtlas::Ref small;
    // NoPicture records that the shell had no icon; the item then gets empty refs and still counts
    // as having a look.
    if (entry.picture != IconCacheFile::NoPicture) {
        auto& placed = mCachePictures[entry.picture];
        // A picture goes into the atlases once; entries that share it reuse the refs placed the
        // first time.
        if (!placed.first && !placed.second) {
            const IconCacheFile::Picture& picture = mCache.pictures[entry.picture];
            const int largeSize = mLarge->IconSize();
            placed = {mLarge->Add(LargePart(picture, largeSize)), mSmall->Add(SmallPart(picture, largeSize))};
        }
        large = placed.first;
        small = placed.second;
    }
    item.SetLook(std::move(large), std::move(small), entry.displayName, stamp);
    return true;
}

// Under the lock, because the worker reads tell; ignored after Stop, which cleared it for good.
void ShortcutIcons::TellResultsBy(ResultsWaiting tell) {
    if (mStopped) {
        return;
    }
    std::lock_guard lock(mShared->mutex);
    mShared->tell = std::move(tell);
}

// mRequested holds each file name from its request until TakeResults delivers it, so asking again
// meanwhile queues nothing. A running worker is only woken; otherwise a new one starts unless
// MaxHangingLookUps workers already hang.
void ShortcutIcons::Request(const std::vector<LinkItemModel*>& items) {
    if (mStopped) {
        return;
    }
    std::size_t added = 0;
    {
        std::lock_guard lock(mShared->mutex);
        for (const LinkItemModel* item : items) {
            if (mRequested.insert(item->FileName()).second) {
                mShared->requests.emplace_back(item->FileName(), item->Path());
                ++added;
            }
        }
    }
    if (added == 0) {
        return;
    }
    LOG_DBG("ShortcutIcons::Request", L"Looking up the icons of " << added << L" shortcuts");
    if (mWorker && mWorker->Running()) {
        mShared->wake.notify_all();
        return;
    }
    // While too many look-ups hang, CheckProgress starts the next worker once one returns.
    if (static_cast<int>(mHanging.size()) < MaxHangingLookUps) {
        StartWorker();
    }
}

// Raising activeWorker makes the new id the only active one. The look-up functions and sizes are
// copied into Shared, so the worker never reads the owner's members.
void ShortcutIcons::StartWorker() {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mShared->mutex);
        mShared->lookUp = LookUp;
        mShared->lookKey = LookKey;
        mShared->largeSize = mLarge->IconSize();
        mShared->smallSize = mSmall->IconSize();
        id = ++mShared->activeWorker;
    }
    mWorker = std::make_unique<Tessel::Common::WorkerThread>();
    mWorker->Start([shared = mShared, id](std::stop_token stop) { RunLookUps(shared, id, stop); });
}

// Returns true while work remains. A look-up under way for at least HangingAfter gets its worker
// retired and moved to mHanging; a new worker then takes the queue, unless too many already hang.
bool ShortcutIcons::CheckProgress() {
    if (mStopped) {
        return false;
    }
    // Workers let go earlier whose look-up has returned since are done with.
    std::erase_if(mHanging, [](const auto& worker) { return !worker->Running(); });
    std::wstring hanging;
    bool queued = false;
    {
        std::lock_guard lock(mShared->mutex);
        queued = !mShared->requests.empty();
        if (mShared->busy && std::chrono::steady_clock::now() - mShared->busySince >= HangingAfter) {
            hanging = mShared->busyFile;
            mShared->busy = false;
            // The worker goes on with the look-up it is in, and then ends.
            ++mShared->activeWorker;
        }
    }
    if (!hanging.empty()) {
        LOG_ERR("ShortcutIcons::CheckProgress",
                L"Looking up the icon of " << hanging << L" has taken more than " << HangingAfter.count()
                                           << L" ms; it is let go, and the other shortcuts are looked up without it");
        mWorker->RequestStop();
        mHanging.push_back(std::move(mWorker));
    }
    if (queued && (!mWorker || !mWorker->Running())) {
        if (static_cast<int>(mHanging.size()) < MaxHangingLookUps) {
            StartWorker();
        } else if (!hanging.empty()) {
            LOG_ERR("ShortcutIcons::CheckProgress",
                    L"" << mHanging.size() << L" icon look-ups hang; the others wait until one returns");
        }
    }
    return !Finished();
}

// Clearing tell means no callback reaches the owner after this. The current worker gets StopWait
// to end; hanging workers are not waited for at all, and any still running are let go with their
// own Shared.
void ShortcutIcons::Stop() noexcept {
    if (mStopped) {
        return;
    }
    mStopped = true;
    {
        std::lock_guard lock(mShared->mutex);
        mShared->tell = nullptr;
        mShared->requests.clear();
    }
    mShared->wake.notify_all();
    int letGo = 0;
    if (mWorker && !mWorker->Stop(StopWait)) {
        ++letGo;
    }
    for (const auto& worker : mHanging) {
        if (!worker->Stop(std::chrono::milliseconds(0))) {
            ++letGo;
        }
    }
    if (letGo > 0) {
        LOG_INF("ShortcutIcons::Stop", L"" << letGo << L" icon look-ups did not end in time; they are let go");
    }
}

// The results are swapped out under the lock and added to the atlases outside it, so the worker is
// never held up by that. Clearing told lets the worker announce the next batch.
std::vector<ShortcutIcons::Result> ShortcutIcons::TakeResults() {
    std::vector<Shared::Arrived> arrived;
    {
        std::lock_guard lock(mShared->mutex);
        arrived.swap(mShared->arrived);
        mShared->told = false;
    }
    std::vector<Result> results;
    results.reserve(arrived.size());
    for (Shared::Arrived& a : arrived) {
        mRequested.erase(a.fileName);
        results.push_back(Result{std::move(a.fileName), mLarge->Add(a.look.large), mSmall->Add(a.look.small),
                                 std::move(a.look.displayName), a.stamp});
    }
    if (!results.empty()) {
        mChanged = true;
    }
    return results;
}

// A hung look-up had busy cleared by CheckProgress, so it does not keep this from being true.
bool ShortcutIcons::Finished() const {
    std::lock_guard lock(mShared->mutex);
    return mShared->requests.empty() && !mShared->busy && mShared->arrived.empty();
}

// Built from the items' current looks, not from the loaded cache, so shortcuts no longer in the
// panel drop out. True when nothing needs writing or no cache was loaded.
bool ShortcutIcons::SaveCacheIfChanged(const std::vector<const LinkItemModel*>& items) {
    if (!mChanged || mCachePath.empty()) {
        return true;
    }
    IconCacheFile::Contents contents;
    contents.largeSize = mLarge->IconSize();
    contents.smallSize = mSmall->IconSize();
    const std::size_t largePixelCount = static_cast<std::size_t>(contents.largeSize) * contents.largeSize;
    const std::size_t smallPixelCount = static_cast<std::size_t>(contents.smallSize) * contents.smallSize;
    // Shortcuts showing the same icons share one picture.
    std::map<std::pair<int, int>, std::uint32_t> pictures;
    for (const LinkItemModel* item : items) {
        if (!item->HasLook()) {
            continue;
        }
        IconCacheFile::Entry entry;
        entry.fileName = item->FileName();
        entry.fileSize = item->LookStamp().size;
        entry.writeTime = item->LookStamp().writeTime;
        entry.displayName = item->DisplayName();
        const IconAtlas::Ref& large = item->LargeIconRef();
        const IconAtlas::Ref& small = item->SmallIconRef();
        if (large || small) {
            // Items whose refs sit in the same atlas slots share one picture: two shortcuts to one
            // program, both at large slot 3 and small slot 3, store their pixels once.
            const auto key = std::make_pair(large.Slot(), small.Slot());
            auto found = pictures.find(key);
            if (found == pictures.end()) {
                // Zero-filled; an icon whose pixel count does not match its size stays zeros in
                // the file.
                IconCacheFile::Picture picture(largePixelCount + smallPixelCount);
                const std::vector<std::uint32_t> largePixels = large.Pixels();
                const std::vector<std::uint32_t> smallPixels = small.Pixels();
                if (largePixels.size() == largePixelCount) {
                    std::copy(largePixels.begin(), largePixels.end(), picture.begin());
                }
                if (smallPixels.size() == smallPixelCount) {
                    std::copy(smallPixels.begin(), smallPixels.end(),
                              picture.begin() + static_cast<std::ptrdiff_t>(largePixelCount));
                }
                contents.pictures.push_back(picture);
                found = pictures.emplace(key, static_cast<std::uint32_t>(contents.pictures.size() - 1)).first;
            }
            entry.picture = found->second;
        }
        contents.entries.push_back(std::move(entry));
    }
    DWORD error = 0;
    if (!Tessel::Common::ReplaceFileAtomically(mCachePath, IconCacheFile::Encode(contents), &error)) {
        LOG_ERR("ShortcutIcons::SaveCacheIfChanged",
                L"The icon cache " << mCachePath << L" could not be written (error " << error << L")");
        return false;
    }
    mChanged = false;
    LOG_INF("ShortcutIcons::SaveCacheIfChanged", L"Icon cache written: " << contents.entries.size() << L" shortcuts, "
                                                                         << contents.pictures.size() << L" pictures");
    return true;
}

// COM is initialised as an apartment for the shell calls and uninitialised only when that
// succeeded.
void ShortcutIcons::RunLookUps(const std::shared_ptr<Shared>& shared, std::uint64_t id, std::stop_token stop) {
    // Below the user interface: a paint or a click never waits for the shell's look-ups.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Shortcuts that name the same icon location and target look the same: the shell is asked
    // once for each.
    std::map<std::wstring, Look> seen;
    // Set one interval back, so the first result is announced at once.
    auto lastPost = std::chrono::steady_clock::now() - PostInterval;
    for (;;) {
        std::pair<std::wstring, std::wstring> request;
        ShortcutIcons::LookUpFunction lookUp;
        ShortcutIcons::LookKeyFunction lookKey;
        int largeSize = 0;
        int smallSize = 0;
        {
            std::unique_lock lock(shared->mutex);
            // Ends when a stop is requested, or when this worker is no longer the active one, even
            // if requests remain.
            if (!shared->wake.wait(lock, stop, [&] { return !shared->requests.empty(); }) ||
                shared->activeWorker != id) {
                break;
            }
            request = std::move(shared->requests.front());
            shared->requests.pop_front();
            shared->busy = true;
            shared->busyFile = request.first;
            shared->busySince = std::chrono::steady_clock::now();
            lookUp = shared->lookUp;
            lookKey = shared->lookKey;
            largeSize = shared->largeSize;
            smallSize = shared->smallSize;
        }
        const auto& [fileName, path] = request;
        const Tessel::Common::FolderFiles::Stamp read = Tessel::Common::StampOfFile(path);
        const FileStamp stamp{read.size, read.writeTime};
        Look look;
        try {
            // An empty key cannot be shared, so such a shortcut is always looked up on its own.
            const std::wstring key = lookKey(path);
            if (const auto known = seen.find(key); !key.empty() && known != seen.end()) {
                look = known->second;
            } else {
                look = lookUp(path, largeSize, smallSize);
                if (!key.empty()) {
                    seen.emplace(key, look);
                }
            }
        } catch (...) {
            // No look: the cell keeps its placeholder.
            look = Look{};
        }
        const auto now = std::chrono::steady_clock::now();
        ResultsWaiting tell;
        bool active = false;
        {
            std::lock_guard lock(shared->mutex);
            // The result is kept even from a retired worker, so the file is delivered and can be
            // requested again.
            shared->arrived.push_back({fileName, std::move(look), stamp});
            active = shared->activeWorker == id;
            if (active) {
                shared->busy = false;
            }
            // Announces only when none is pending, and then only once the queue is empty, this
            // worker was retired, or 40 ms passed since the last announcement. told is set only
            // when a callback exists.
            if (!shared->told && (shared->requests.empty() || !active || now - lastPost >= PostInterval)) {
                shared->told = static_cast<bool>(shared->tell);
                tell = shared->tell;
            }
        }
        if (tell) {
            lastPost = now;
            // Called outside the lock; false means the announcement was not delivered, so told is
            // cleared again.
            if (!tell()) {
                // The next result announces this one too.
                std::lock_guard lock(shared->mutex);
                shared->told = false;
            }
        }
        if (!active) {
            // Let go while this look-up hung: another worker has the queue.
            break;
        }
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}
