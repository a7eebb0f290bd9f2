// Identifiers the window, its resources and the test driver share. Plain
// macros, because the resource compiler reads this file too.
#pragma once

// The main window's class name; the test driver finds the window by it.
#define SKINPACK_WINDOW_CLASS L"SkinpackMainWindow"

// Child control identifiers: SKINPACK_FIRST_CONTROL_ID + the control's index in the
// layout table (creation order).
#define SKINPACK_FIRST_CONTROL_ID 1001

#define SKINPACK_ICON_ID 1
#define SKINPACK_MANIFEST_ID 1
