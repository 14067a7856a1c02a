/*
 * Packs a layout's group store and the shortcut files it names into one flat zip, tells whether a
 * zip is such an archive, and reads one back into groups whose links carry their file bytes.
 * Export, IsLayoutArchive and Import all bound the zip with ImportLimits, so an archive is written
 * within the same limits it is later read with. Import only reads. It resolves each store link to
 * an archive entry by name key, reports every entry it leaves out in skipped, and leaves the
 * writing to the caller, which sizes the job with ImportResult's counters.
 */
#include "model/LayoutArchive.h"

#include "foundation/archive/ZipEntryName.h"
#include "foundation/archive/ZipReader.h"
#include "foundation/ini/IniDocument.h"
#include "foundation/logging/Log.h"
#include "model/GroupStoreLayout.h"

#include <unordered_map>

namespace LayoutArchive {

using namespace Tessel::Common::Archive;

namespace {

// 32 MiB: the most the store is read with on export, and also the largest entry a read zip may
// hold.
constexpr std::uint64_t MaxStoreBytes = 32u << 20;

} // namespace

ZipLimits ImportLimits() {
    ZipLimits limits;
    limits.maxEntries = 2 * 20000 + 1;
    // Shortcut entries may be as large as the store here; Import narrows them to MaxShortcutBytes
    // itself.
    limits.maxEntrySize = MaxStoreBytes;
    limits.maxTotalSize = 256u << 20;
    limits.maxRatio = 200;
    return limits;
}

// Sums per naming: an entry named by three links counts its bytes three times, since three files
// will be written; a link without bytes adds nothing.
std::uint64_t ImportResult::BytesToWrite() const {
    std::uint64_t bytes = 0;
    for (const ImportedGroup& group : groups) {
        for (const ImportedLink& link : group.links) {
            bytes += link.bytes ? link.bytes->size() : 0;
        }
    }
    return bytes;
}

std::size_t ImportResult::ShortcutCount() const {
    std::size_t count = 0;
    for (const ImportedGroup& group : groups) {
        count += group.links.size();
    }
    return count;
}

ExportResult Export(IFileStore& files, const std::wstring& linksFolder, const ZipTime& time) {
    ExportResult result;
    std::string store;
    // The store goes into the zip exactly as read; it is decoded only to learn which files it
    // names.
    if (!files.Read(JoinStorePath(linksFolder, GroupStoreFileName), MaxStoreBytes, store)) {
        result.error = L"There are no groups to export: " + JoinStorePath(linksFolder, GroupStoreFileName) +
                       L" is missing or cannot be read";
        return result;
    }
    const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(files.DecodeText(store)));
    std::vector<ZipEntry> entries;
    entries.push_back({StoreEntryName, store});
    for (const std::wstring& name : summary.fileNames) {
        std::string bytes;
        // A name the zip format refuses is logged and left out instead of failing the whole
        // export.
        if (!CheckZipEntryName(name).empty()) {
            LOG_ERR("LayoutArchive::Export", L"Shortcut file name cannot be archived, left out: " << name);
            continue;
        }
        // 1 MiB, the same bound as MaxShortcutBytes, so Import never skips a file that export
        // wrote as too large.
        if (!files.Read(JoinStorePath(linksFolder, name), 1u << 20, bytes)) {
            LOG_INF("LayoutArchive::Export", L"Shortcut file missing or unreadable, left out: " << name);
            continue;
        }
        entries.push_back({name, std::move(bytes)});
    }
    ZipWriteResult written = WriteZip(entries, time, ImportLimits());
    if (!written.Ok()) {
        result.error = L"The archive could not be made: " + written.error;
        return result;
    }
    result.zip = std::move(written.bytes);
    result.groups = summary.groups.size();
    // The store is entry 0, so this counts the shortcut files actually included, not every file
    // the store names.
    result.shortcuts = entries.size() - 1;
    return result;
}

bool IsLayoutArchive(std::string_view zip) {
    const ZipReadResult read = ReadZip(zip, ImportLimits());
    // Any entry ReadZip skipped, any name that is neither the store nor a shortcut file name, or a
    // missing store makes this false; an empty archive is false too.
    if (!read.Ok() || !read.skipped.empty()) {
        return false;
    }
    bool store = false;
    for (const ZipEntry& entry : read.entries) {
        if (ZipEntryNameKey(entry.name) == ZipEntryNameKey(StoreEntryName)) {
            store = true;
        } else if (!IsShortcutFileName(entry.name)) {
            return false;
        }
    }
    return store;
}

ImportResult Import(std::string_view zip, IFileStore& decoder) {
    ImportResult result;
    ZipReadResult read = ReadZip(zip, ImportLimits());
    if (!read.Ok()) {
        result.error = L"The file is not an archive that can be read: " + read.error;
        return result;
    }
    for (const SkippedZipEntry& skipped : read.skipped) {
        result.skipped.push_back(L"Entry " + std::to_wstring(skipped.index) + L" \"" + skipped.name + L"\" skipped: " +
                                 skipped.reason);
    }
    struct Shared {
        std::wstring name;
        std::shared_ptr<const std::string> bytes;
    };
    std::unordered_map<std::wstring, Shared> byKey;
    const ZipEntry* store = nullptr;
    // Names are compared by ZipEntryNameKey. If several entries match the store, the last one
    // wins; a later entry whose key repeats an earlier one replaces it in byKey.
    for (ZipEntry& entry : read.entries) {
        if (ZipEntryNameKey(entry.name) == ZipEntryNameKey(StoreEntryName)) {
            // store points into read.entries, which is not resized afterwards. Its bytes stay in
            // place, while shortcut entries have theirs moved into shared strings.
            store = &entry;
        } else if (entry.bytes.size() > MaxShortcutBytes) {
            result.skipped.push_back(L"Entry \"" + entry.name + L"\" skipped: " + std::to_wstring(entry.bytes.size()) +
                                     L" bytes, more than a shortcut file holds");
        } else {
            byKey[ZipEntryNameKey(entry.name)] = {entry.name,
                                                  std::make_shared<const std::string>(std::move(entry.bytes))};
        }
    }
    if (store == nullptr) {
        result.error = L"The archive holds no groups.txt";
        return result;
    }
    const StoreSummary summary = SummarizeStore(Tessel::Common::IniDocument::Parse(decoder.DecodeText(store->bytes)));
    if (summary.badNames > 0) {
        result.skipped.push_back(std::to_wstring(summary.badNames) +
                                 L" entries of groups.txt name no shortcut file and were skipped");
    }
    std::unordered_map<std::wstring, bool> used;
    std::size_t withoutSection = 0;
    for (const StoreSummary::Group& group : summary.groups) {
        if (!group.hasSection) {
            ++withoutSection;
            continue;
        }
        ImportedGroup imported;
        imported.settings = group;
        if (!group.placeProblem.empty()) {
            // The number is the group's position among the groups imported so far plus one, not
            // its place in the store.
            result.skipped.push_back(L"Group " + std::to_wstring(result.groups.size() + 1) + L": " +
                                     group.placeProblem);
        }
        for (const StoreSummary::Link& link : group.links) {
            const auto found = byKey.find(ZipEntryNameKey(link.name));
            if (found == byKey.end()) {
                result.skipped.push_back(L"Shortcut " + link.name +
                                         L" is named by groups.txt but not in the "
                                         L"archive (or was refused); skipped");
                continue;
            }
            // Every link naming the same key shares one bytes pointer; used records the key so the
            // last pass can report entries no group named.
            used[found->first] = true;
            imported.links.push_back({link.name, found->second.bytes, link.showToolTip, link.ownName});
        }
        result.groups.push_back(std::move(imported));
    }
    if (withoutSection > 0) {
        result.skipped.push_back(std::to_wstring(withoutSection) +
                                 L" groups counted by groups.txt have no section of their own, hold nothing and were "
                                 L"skipped");
    }
    // byKey is unordered, so these lines come in no fixed order.
    for (const auto& [key, entry] : byKey) {
        if (!used.count(key)) {
            result.skipped.push_back(L"Entry \"" + entry.name + L"\" is named by no group; skipped");
        }
    }
    return result;
}

} // namespace LayoutArchive
