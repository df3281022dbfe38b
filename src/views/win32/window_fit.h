// The placement rule on the monitors Windows has: each one's work area (the taskbar left free),
// its DPI and the frame a window gets there, so that the window opens inside a monitor and is
// drawn at the largest scale that fits it.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "model/window_placement.h"

namespace lansong::win32 {

// The monitors, the primary first, for a window of this style.
std::vector<MonitorArea> desktopMonitors(DWORD style, DWORD extendedStyle);

// The DPI the layout table is drawn at for a placement's scale.
UINT layoutDpiOf(const WindowPlacement& placement);
// The largest DPI up to a monitor's `dpi` at which the window fits its work area.
UINT fittingDpi(const ScreenRect& work, UINT dpi, DWORD style, DWORD extendedStyle);

// Where a window whose DPI became `dpi` goes, the system having suggested `suggested`: on the
// monitor of that place, inside its work area, at the largest scale up to the DPI's that fits.
WindowPlacement placementAfterDpiChange(const RECT& suggested, UINT dpi, DWORD style,
                                        DWORD extendedStyle);

}  // namespace lansong::win32
