/*
 * Tests how imported groups are shifted onto the panel. Offset gives one shift for all imported
 * rectangles: zero when none covers an existing group, otherwise a shift that keeps every moved
 * rectangle inside the area and clear of the existing ones. BoundsOf turns a stored group's place,
 * column count and shortcut count into a rectangle. The last test feeds stored text through
 * SummarizeStore, so X and Y are read as clamped positions before they are placed. Overlaps and
 * Moved are local helpers that only check results.
 */
#include "layout/ImportPlacement.h"

#include "model/LinkGroupSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using GroupGeometry::Point;
using GroupGeometry::Rect;

// Half-open test: rectangles that only share an edge do not overlap, so a placement flush against
// an existing group passes.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Applies the single offset from Offset to one rectangle, the same way the import shifts each
// group.
Rect Moved(const Rect& r, Point by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// The area that moved groups must stay inside. Its top edge at 28 leaves a strip above it outside
// the area.
const Rect Area{0, 28, 1720, 780};

// With no existing group, or with one at 1000..1200 by 400..600 that clears both imported
// rectangles, nothing has to move.
TEST(ImportPlacement, GroupsThatCoverNothingStayWhereTheyWere) {
    const std::vector<Rect> imported{{40, 48, 340, 200}, {500, 48, 800, 300}};
    EXPECT_EQ(ImportPlacement::Offset({}, imported, Area).x, 0);
    EXPECT_EQ(ImportPlacement::Offset({}, imported, Area).y, 0);
    EXPECT_EQ(ImportPlacement::Offset({{1000, 400, 1200, 600}}, imported, Area).x, 0);
}

TEST(ImportPlacement, GroupsThatWouldCoverOthersMoveTogetherToAFreePlaceOnThePanel) {
    const struct {
        const char* what;
        std::vector<Rect> existing;
    } cases[] = {
        {"their own copies", {{40, 48, 340, 200}, {500, 48, 800, 300}}},
        {"a wide group across the top", {{0, 28, 1400, 320}}},
        {"scattered groups", {{40, 48, 340, 200}, {600, 400, 900, 700}, {1200, 60, 1500, 500}}},
    };
    // Each of the three layouts overlaps at least one of these two rectangles at offset zero, so
    // Offset must find a real shift.
    const std::vector<Rect> imported{{40, 48, 340, 200}, {500, 48, 800, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One shared offset keeps the two imported groups in their relative arrangement. Each
        // moved rectangle is then checked against all four edges of the area and against every
        // existing group.
        const Point offset = ImportPlacement::Offset(c.existing, imported, Area);
        for (const Rect& i : imported) {
            const Rect placed = Moved(i, offset);
            EXPECT_GE(placed.left, Area.left);
            EXPECT_GE(placed.top, Area.top);
            EXPECT_LE(placed.right, Area.right);
            EXPECT_LE(placed.bottom, Area.bottom);
            for (const Rect& e : c.existing) {
                EXPECT_FALSE(Overlaps(placed, e));
            }
        }
    }
}

// The only existing rectangle is the whole area, so no free place exists. The offset must still be
// non-zero on both axes so the copy does not sit exactly on its original.
TEST(ImportPlacement, AFullPanelStillMovesTheCopyOffItsOriginal) {
    const std::vector<Rect> full{Area};
    const std::vector<Rect> imported{{40, 48, 340, 200}};
    const Point offset = ImportPlacement::Offset(full, imported, Area);
    EXPECT_NE(offset.x, 0);
    EXPECT_NE(offset.y, 0);
}

// BoundsOf puts the top-left corner at the stored x and y. With column 4, four shortcuts fill one
// row and a fifth starts another, so the height grows while the width stays the same.
TEST(ImportPlacement, BoundsFollowTheColumnsAndRowsOfTheGroup) {
    StoreSummary::Group group;
    group.x = 100;
    group.y = 50;
    group.column = 4;
    const Rect four = ImportPlacement::BoundsOf(group, 4);
    const Rect five = ImportPlacement::BoundsOf(group, 5);
    EXPECT_EQ(four.left, 100);
    EXPECT_EQ(four.top, 50);
    EXPECT_EQ(five.Width(), four.Width());
    EXPECT_GT(five.Height(), four.Height()) << "a fifth shortcut starts a second row";
}

} // namespace

// Places from a crafted store or archive: each reads as a number within reach (a word or an
// overflowing number as 0, a far one as the edge of reach, with the reason), and the imported
// groups then land inside the panel's area, with no arithmetic overflowing on the way (the host
// build runs this under the undefined-behaviour sanitizer).
TEST(ImportPlacement, PlacesFromAnyStoredNumberLandOnThePanelClamped) {
    // stored is the text written for X and Y, read is the position expected after reading, and
    // problem says whether the summary records a reason. Together 16384 being kept and -16385
    // being clamped pin the reach at 16384 each way. Values just past the int range are still
    // clamped, while the twenty-digit value and the exponent form read as 0.
    const struct {
        const wchar_t* stored;
        int read;
        bool problem;
    } cases[] = {
        {L"2147483647", MaxGroupPosition, true},
        {L"-2147483648", -MaxGroupPosition, true},
        {L"2147483646", MaxGroupPosition, true},
        {L"-2147483647", -MaxGroupPosition, true},
        {L"2147483648", MaxGroupPosition, true},
        {L"-2147483649", -MaxGroupPosition, true},
        {L"99999999999999999999", 0, true},
        {L"1e10", 0, true},
        {L"-0", 0, false},
        {L"16384", 16384, false},
        {L"-16385", -MaxGroupPosition, true},
        {L"640", 640, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::wcslen(c.stored)));
        // Group-0 takes the stored value for both X and Y. Group-1 shares only the stored X and
        // keeps Y=8 and Column=100, so the pair can span from the extreme of reach to a row near
        // zero.
        const std::wstring text = std::wstring(L"[Group]\r\nGroupCount=2\r\n[Group-0]\r\nX=") + c.stored + L"\r\nY=" +
                                  c.stored + L"\r\nLinkCount=0\r\n[Group-1]\r\nX=" + c.stored +
                                  L"\r\nY=8\r\nColumn=100\r\nLinkCount=0\r\n";
        const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(text));
        ASSERT_EQ(summary.groups.size(), 2u);
        EXPECT_EQ(summary.groups[0].x, c.read);
        EXPECT_EQ(summary.groups[0].y, c.read);
        // placeProblem is empty for in-reach values and for -0, and non-empty whenever the stored
        // place was replaced or clamped.
        EXPECT_EQ(!summary.groups[0].placeProblem.empty(), c.problem) << summary.groups[0].placeProblem;

        std::vector<Rect> imported;
        for (const StoreSummary::Group& g : summary.groups) {
            // Each summarized group becomes a rectangle for 40 shortcuts, built from its clamped
            // place.
            imported.push_back(ImportPlacement::BoundsOf(g, 40));
        }
        // A much wider area than the panel, with one existing group in its top-left corner to push
        // against.
        const Rect area{0, 28, 20000, 1000};
        const Point offset = ImportPlacement::Offset({{0, 28, 300, 200}}, imported, area);
        // The groups stand apart by up to the whole reach (the second at the top): they keep
        // their arrangement, and the corner of the two lands on the panel.
        int left = MaxGroupPosition;
        // left and top start at the limit of reach and drop to the smallest landed coordinate.
        // That coordinate must fall inside the area.
        int top = MaxGroupPosition;
        for (const StoreSummary::Group& g : summary.groups) {
            // The sum is formed in long long, so adding an offset to an extreme position cannot
            // overflow int. It is then clamped back into reach.
            const int x = ClampedGroupPosition(static_cast<long long>(g.x) + offset.x);
            const int y = ClampedGroupPosition(static_cast<long long>(g.y) + offset.y);
            EXPECT_GE(x, area.left);
            EXPECT_GE(y, area.top);
            left = std::min(left, x);
            top = std::min(top, y);
        }
        EXPECT_LT(left, area.right);
        EXPECT_LT(top, area.bottom);
    }
}
