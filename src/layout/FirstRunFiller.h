#pragma once

#include "layout/GroupGeometry.h"
#include "model/FirstRunFill.h"

class PanelModel;

// The first-run fill as the panel offers it: the group "Desktop" from the user's and the public
// Desktop, the group "Programs" from the Start menu's program folders (the top level and one
// level of subfolders), sized to their content and placed in area (the panel's client area in
// the stored units) where they cover no group. Everything found and not taken is logged with
// the reason. The model is marked changed; the panel's save timer writes the store.
namespace FirstRunFiller {

FirstRunFill::Outcome FillFromDesktopAndStartMenu(PanelModel& model, GroupGeometry::Rect area,
                                                  const FirstRunFill::Titles& titles);

// The same from the given folders.
FirstRunFill::Outcome FillFrom(PanelModel& model, const FirstRunFill::Folders& folders, GroupGeometry::Rect area,
                               const FirstRunFill::Titles& titles = FirstRunFill::Titles{});

} // namespace FirstRunFiller
