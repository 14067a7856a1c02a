/*
 * Carries out the edits of a group's shortcut list: insert, append, move, rename and delete. Each
 * edit raises OnLinksChanged only after the list or a name really changed. A move, rename or
 * delete whose index names no shortcut is logged and ignored, while an insertion position out of
 * range is clamped to the end instead.
 */
#include "model/LinkGroupModel.h"

#include "foundation/logging/Log.h"

#include <utility>

namespace {

// Positions at or beyond the end, and negative ones (compared as unsigned), mean the end.
std::size_t ClampToEnd(int position, std::size_t count) {
    // Going through unsigned int turns a negative position into a huge value (-1 becomes
    // 4294967295), which the comparison below then clamps to count.
    const auto unsignedPosition = static_cast<std::size_t>(static_cast<unsigned int>(position));
    return unsignedPosition > count ? count : unsignedPosition;
}

bool NamesALink(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

void LinkGroupModel::RaiseLinksChanged() {
    if (OnLinksChanged) {
        OnLinksChanged();
    }
}

LinkItemModel* LinkGroupModel::InsertLink(std::wstring fileName, std::wstring path, int index) {
    auto link = std::make_unique<LinkItemModel>(std::move(fileName), std::move(path));
    LinkItemModel* inserted = link.get();
    const std::size_t at = ClampToEnd(index, mLinks.size());
    mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(at), std::move(link));
    RaiseLinksChanged();
    return inserted;
}

LinkItemModel* LinkGroupModel::AppendLink(std::wstring fileName, std::wstring path) {
    return InsertLink(std::move(fileName), std::move(path), static_cast<int>(mLinks.size()));
}

// With four shortcuts, MoveLink(0, 1) or MoveLink(2, 2) hits the early return below and raises
// nothing.
void LinkGroupModel::MoveLink(int from, int to) {
    if (!NamesALink(from, mLinks.size())) {
        LOG_ERR("LinkGroupModel::MoveLink", L"No shortcut at " << from << L" of " << mLinks.size());
        return;
    }
    const auto source = static_cast<std::size_t>(from);
    std::size_t target = ClampToEnd(to, mLinks.size());
    if (target == source || target == source + 1) {
        // Dropped where it stands: the order is the same.
        return;
    }
    // Erasing the source shifts every later position down by one. Moving 1 to 3 in a list of four
    // therefore inserts at 2, just before the shortcut that stood at 3.
    if (source < target) {
        --target;
    }
    // The unique_ptr is moved out before the erase, so the shortcut survives the erase and only
    // changes its slot.
    auto link = std::move(mLinks[source]);
    mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(source));
    mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(target), std::move(link));
    RaiseLinksChanged();
}

void LinkGroupModel::RenameLink(int index, std::wstring name) {
    if (!NamesALink(index, mLinks.size())) {
        LOG_ERR("LinkGroupModel::RenameLink", L"No shortcut at " << index << L" of " << mLinks.size());
        return;
    }
    LinkItemModel& link = *mLinks[static_cast<std::size_t>(index)];
    const std::wstring before = link.OwnName();
    link.SetOwnName(std::move(name));
    // Compared after storing because SetOwnName flattens the name to one line. A name differing
    // only by a tab where a blank stood changes nothing and raises nothing.
    if (link.OwnName() != before) {
        RaiseLinksChanged();
    }
}

void LinkGroupModel::DeleteLink(int index) {
    if (!NamesALink(index, mLinks.size())) {
        LOG_ERR("LinkGroupModel::DeleteLink", L"No shortcut at " << index << L" of " << mLinks.size());
        return;
    }
    // The unique_ptr frees the shortcut object here.
    mLinks.erase(mLinks.begin() + index);
    RaiseLinksChanged();
}
