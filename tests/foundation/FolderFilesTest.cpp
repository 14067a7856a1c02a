#include "support/TempFolder.h"

#include "foundation/win32/DataFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using Tessel::Common::FolderFiles;
using TestSupport::TempFolder;
using TestSupport::WriteFileBytes;

// Listed beside the caller or when first asked, the answers are the same: the listing's own, and
// for names it did not show, the file system's.
TEST(FolderFiles, AnswersTheSameWhetherListedBesideOrWhenAsked) {
    for (const FolderFiles::Listing listing : {FolderFiles::Listing::Beside, FolderFiles::Listing::WhenAsked}) {
        SCOPED_TRACE(listing == FolderFiles::Listing::Beside ? "beside" : "when asked");
        const TempFolder folder;
        WriteFileBytes(folder / L"a.lnk", "12345");
        WriteFileBytes(folder / L"B.LNK", "");
        ASSERT_TRUE(CreateDirectoryW((folder / L"c.lnk").c_str(), nullptr));
        const FolderFiles files(folder.Path(), listing);
        // Made after the listing may have run, before the first question.
        WriteFileBytes(folder / L"late.lnk", "");

        EXPECT_TRUE(files.Exists(L"a.lnk"));
        EXPECT_TRUE(files.Exists(L"b.lnk")) << "another letter case";
        EXPECT_TRUE(files.Exists(L"late.lnk"));
        EXPECT_FALSE(files.Exists(L"c.lnk")) << "a folder";
        EXPECT_FALSE(files.Exists(L"gone.lnk"));
        FolderFiles::Stamp stamp;
        ASSERT_TRUE(files.ListedStamp(L"a.lnk", stamp));
        EXPECT_EQ(stamp.size, 5u);
        EXPECT_NE(stamp.writeTime, 0u);
        EXPECT_FALSE(files.ListedStamp(L"gone.lnk", stamp));
    }
}

TEST(FolderFiles, AFolderThatIsGoneHasNoFilesEitherWay) {
    for (const FolderFiles::Listing listing : {FolderFiles::Listing::Beside, FolderFiles::Listing::WhenAsked}) {
        const TempFolder folder;
        const FolderFiles files(folder / L"gone", listing);
        FolderFiles::Stamp stamp;
        EXPECT_FALSE(files.Exists(L"a.lnk"));
        EXPECT_FALSE(files.ListedStamp(L"a.lnk", stamp));
    }
}

// The system hands a listing over in parts of a bounded size; every part counts, long names and
// names beyond ASCII included, and each file's stamp is its own.
TEST(FolderFiles, ListsEveryFileOfAFolderTooLargeForOnePart) {
    const TempFolder folder;
    const std::wstring longStem(180, L'x');
    constexpr int Count = 400;
    auto nameOf = [&longStem](int i) { return longStem + L"\u7ec4" + std::to_wstring(i) + L".lnk"; };
    for (int i = 0; i < Count; ++i) {
        WriteFileBytes(folder / nameOf(i), std::string(static_cast<std::size_t>(i % 7), 'a'));
    }
    const FolderFiles files(folder.Path(), FolderFiles::Listing::WhenAsked);
    int listed = 0;
    for (int i = 0; i < Count; ++i) {
        FolderFiles::Stamp stamp;
        if (files.ListedStamp(nameOf(i), stamp)) {
            ++listed;
            EXPECT_EQ(stamp.size, static_cast<std::uint64_t>(i % 7)) << i;
            EXPECT_EQ(stamp.writeTime, Tessel::Common::StampOfFile(folder / nameOf(i)).writeTime) << i;
        }
    }
    EXPECT_EQ(listed, Count);
}

// The names that begin alike come from the listing where it saw the whole folder, and from a
// search of the folder where it was cut short: never only the part a listing saw.
TEST(FolderFiles, NamesThatBeginAlikeComeWholeFromTheListingOrASearch) {
    const TempFolder folder;
    for (const wchar_t* name : {L"groups.txt", L"GROUPS.TXT.tmp", L"groups.txt.bak3.tmp", L"a.lnk", L"groups.lnk"}) {
        WriteFileBytes(folder / name, "");
    }
    ASSERT_TRUE(CreateDirectoryW((folder / L"groups.txt.old.tmp").c_str(), nullptr));
    const std::vector<std::wstring> expected{L"GROUPS.TXT.tmp", L"groups.txt", L"groups.txt.bak3.tmp"};

    const FolderFiles whole(folder.Path(), FolderFiles::Listing::WhenAsked);
    std::vector<std::wstring> names = whole.FilesStartingWith(L"groups.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);

    FolderFiles cut(folder.Path(), FolderFiles::Listing::WhenAsked);
    cut.LimitTo(4);
    names = cut.FilesStartingWith(L"groups.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}
