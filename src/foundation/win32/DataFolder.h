#pragma once

#include "foundation/version/FileVersion.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Tessel::Common {

// The user's documents folder. Should the system not know it, the local application data
// folder and then the temporary folder stand in, so the program still has a place for its data.
std::wstring GetDocumentsFolder();

// documents + "\Tilebay\" + major + "." + minor: each minor version starts from a folder of its own.
std::wstring MakeDataFolderPath(const std::wstring& documentsFolder, const FileVersion& version);

// Joins a folder and a name with exactly one "\" between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The full path of the running executable.
std::wstring GetProgramFilePath();

// The version of the running executable; all zero when it carries no version resource.
FileVersion ReadProgramFileVersion();

// The per-user data folder of this program version (not created here).
std::wstring GetDataFolderPath();

// True when a file or a folder of that name exists.
bool PathExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

// Tells whether files of a folder exist and what size and last-write time they have, for many
// names at once. The folder is listed once: beside the caller, on a thread of its own from
// construction on, so that the caller can read and parse while the system lists (the first
// question waits for the listing); or when first asked, on the caller's thread. A thread costs
// about 1 MiB of memory under Wine, and an ended thread's stack is only let go when the next
// thread ends, so listing beside pays only where there is much to do meanwhile.
// A name the listing did not show is checked on its own, so other spellings (letter case, short
// names) and files made since the listing still count. LimitTo stops the listing after that many
// entries, which bounds its cost in a folder of many more files than there are names to check.
// Its end waits for a listing still going no longer than FolderListingEndWaitMs.
class FolderFiles {
public:
    struct Stamp {
        std::uint64_t size = 0;
        std::uint64_t writeTime = 0;
    };

    enum class Listing { Beside, WhenAsked };

    explicit FolderFiles(std::wstring folder, Listing listing = Listing::Beside);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    // Lists no more than maxListed entries (all of them until called).
    void LimitTo(std::size_t maxListed);

    // Whether name (a file name in the folder, no folder part) is a file there, not a folder.
    bool Exists(std::wstring_view name) const;
    // The size and last-write time the listing showed for the file name; false when it did not
    // show that name.
    bool ListedStamp(std::wstring_view name, Stamp& stamp) const;
    // The names of the folder's files that begin with prefix, letter case ignored: those the
    // listing showed, or, where it did not see the whole folder (LimitTo stopped it, or the folder
    // could not be listed), those a search of the folder finds.
    std::vector<std::wstring> FilesStartingWith(const std::wstring& prefix) const;

private:
    struct Listed {
        std::size_t nameStart;
        std::size_t nameLength;
        Stamp stamp;
    };

    // What the listing found. Shared with the listing's thread, so that an end that does not
    // wait for a listing held up (a folder on a share that does not answer) leaves that thread
    // nothing freed to write to.
    struct Found {
        std::wstring folder;
        std::atomic<std::size_t> limit{SIZE_MAX};
        // Written by the listing only, read after Wait.
        std::wstring names;
        std::vector<Listed> listed;
        // Open addressing over listed: index + 1, 0 for a free slot.
        std::vector<std::uint32_t> index;
        bool listedWholeFolder = false;
        std::atomic<bool> ended{false};
    };

    static void List(Found& found);
    void Wait() const;
    const Listed* Find(std::wstring_view name) const;

    std::wstring mFolder;
    std::shared_ptr<Found> mFound;
    mutable std::thread mLister;
    mutable std::once_flag mWaited;
};

// How long the end of a FolderFiles waits for a listing still going before it leaves it.
inline constexpr unsigned FolderListingEndWaitMs = 300;

// The names of the files (not folders) in folder whose names begin with prefix, letter case
// ignored, as a search of the folder finds them now.
std::vector<std::wstring> SearchFilesStartingWith(const std::wstring& folder, const std::wstring& prefix);

// The size and last-write time of the file at path, as a listing gives them; both zero when the
// file cannot be read.
FolderFiles::Stamp StampOfFile(const std::wstring& path);

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::wstring& path);

} // namespace Tessel::Common
