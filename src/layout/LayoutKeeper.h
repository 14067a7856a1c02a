#pragma once

#include "foundation/time/IDateTime.h"
#include "layout/GroupGeometry.h"
#include "model/LayoutArchive.h"
#include "model/LayoutImport.h"
#include "model/LayoutSnapshots.h"
#include "model/WindowsFileStore.h"

#include <memory>
#include <string>
#include <vector>

class PanelModel;

// The layout's snapshots, export and import on the real file system, for the panel and for the
// command line alike.
class LayoutKeeper {
public:
    // dataFolder holds "Settings.ini", "Data" and "Snapshots". Removes snapshots a kill cut short.
    void SetDataFolder(const std::wstring& dataFolder);
    const std::wstring& DataFolder() const { return mDataFolder; }

    // Keeps today's snapshot before the first change of the day; see LayoutSnapshots.
    void KeepBeforeChange(bool storeIsSound);
    std::vector<LayoutSnapshots::Info> Snapshots();
    LayoutSnapshots::RestoreResult Restore(const std::wstring& name);
    // The same for any thread, with a keeper of the snapshots of its own, so that nothing of
    // this object is touched there; progress hears the files done of how many.
    static LayoutSnapshots::RestoreResult RestoreIn(const std::wstring& dataFolder, const std::wstring& name,
                                                    const LayoutSnapshots::Progress& progress);

    // What an existing file at an export's path may be for the export to replace it: any file
    // (the user chose the path in the save dialog, which asked), or only an archive that export
    // wrote (a request from the command line, which asks nobody).
    enum class Replacing { AnyFile, OnlyLayoutArchive };
    // Writes the layout in the Data folder as it is on disk to a zip file; the reason on failure,
    // else empty. The path must be a full one (a drive or a share), outside the data folder (the
    // store, the shortcut files, the snapshots, the settings and the log are never written by
    // it), and not a folder; the zip takes its place in one rename, through a temporary file of
    // its own beside it.
    std::wstring Export(const std::wstring& zipPath, Replacing replacing);
    // The same for any thread, from the layout in dataFolder.
    static std::wstring ExportIn(const std::wstring& dataFolder, const std::wstring& zipPath, Replacing replacing);
    // Why path cannot be an export's target, else empty; see Export.
    static std::wstring ExportTargetProblem(const std::wstring& dataFolder, const std::wstring& zipPath,
                                            Replacing replacing);
    // Reads a zip file's groups; every entry left out is logged. Any thread may call it.
    static LayoutArchive::ImportResult Read(const std::wstring& zipPath);

    // An import in two parts: the slow one for any thread (the archive read and its files written
    // into dataFolder, all or nothing; no model touched), the quick one on the model's thread
    // (the day's snapshot kept, the groups added in area). A prepared import not finished is
    // given up with Abandon, which removes its files.
    struct PreparedImport {
        LayoutArchive::ImportResult import;
        WrittenImport written;

        std::wstring Error() const { return !import.Ok() ? import.error : written.error; }
    };
    static PreparedImport PrepareImport(const std::wstring& zipPath, const std::wstring& dataFolder,
                                        std::size_t existingGroups);
    LayoutImportOutcome FinishImport(PanelModel& model, const PreparedImport& prepared, GroupGeometry::Rect area,
                                     bool storeIsSound);
    static void Abandon(const PreparedImport& prepared) { RemoveWrittenImport(prepared.written); }
    // Adds the groups read to the model, placed in area (design units) where they cover none of
    // its groups when possible; the state before is kept as today's snapshot first.
    // Where the model's groups stand, in stored units, as placing new groups beside them needs.
    static std::vector<GroupGeometry::Rect> GroupBounds(const PanelModel& model);
    LayoutImportOutcome AddTo(PanelModel& model, const LayoutArchive::ImportResult& import, GroupGeometry::Rect area,
                              bool storeIsSound);

    // "2026-12-09" or "2026-12-09 14:03:05" for a snapshot's folder name.
    static std::wstring DisplayName(const std::wstring& snapshotName);

    // A path that names a drive or a share: C:\... or \\server\... A relative one would be
    // read against whatever folder the program was started in.
    static bool IsFullPath(const std::wstring& path);
    // The path made full against the current folder, "." and ".." resolved; as given when the
    // system cannot.
    static std::wstring FullPath(const std::wstring& path);

private:
    std::wstring mDataFolder;
    WindowsFileStore mFiles;
    Tessel::Common::DateTime mClock;
    std::unique_ptr<LayoutSnapshots> mSnapshots;
};
