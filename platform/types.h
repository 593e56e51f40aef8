// The types and numbers that cross the seam between the framework and the system: opaque
// handles, rectangles and points, and the desktop system's numbers for messages, styles, raster
// operations and last-error codes.
#pragma once

#include <cstddef>
#include <cstdint>

// Opaque handles; null means "none" or failure, as on the desktop system.
typedef struct PlInstance_* PlInstance;  // module instance
typedef struct PlWindow_* PlWindow;      // a system window
typedef struct PlDC_* PlDC;              // a device context
typedef struct PlGdi_* PlGdiObject;      // bitmaps, fonts, brushes
typedef struct PlIcon_* PlIcon;
typedef struct PlCursor_* PlCursor;
typedef struct PlDrawDib_* PlDrawDib;    // a palette-display drawing context

typedef intptr_t PlResult;  // a window procedure's answer
typedef uintptr_t PlWParam;
typedef intptr_t PlLParam;
typedef PlResult (*PlWindowProc)(PlWindow window, uint32_t message, PlWParam first, PlLParam second);

struct PlRect {
  int32_t left, top, right, bottom;
};
struct PlPoint {
  int32_t x, y;
};

enum : uint32_t {
  PL_WM_DESTROY = 0x0002,
  PL_WM_SIZE = 0x0005,
  PL_WM_PAINT = 0x000F,
  PL_WM_CLOSE = 0x0010,
  PL_WM_QUIT = 0x0012,
  PL_WM_ERASEBKGND = 0x0014,
  PL_WM_GETDLGCODE = 0x0087,
  PL_WM_KEYDOWN = 0x0100,
  PL_WM_KEYUP = 0x0101,
  PL_WM_CHAR = 0x0102,
  PL_WM_SYSKEYDOWN = 0x0104,
  PL_WM_MOUSEMOVE = 0x0200,
  PL_WM_LBUTTONDOWN = 0x0201,
  PL_WM_RBUTTONDOWN = 0x0204,
};

enum : uint32_t { PL_PM_NOREMOVE = 0, PL_PM_REMOVE = 1 };

// Window styles and class styles.
enum : uint32_t {
  PL_WS_OVERLAPPEDWINDOW = 0x00CF0000u,
  PL_WS_POPUP = 0x80000000u,
  PL_WS_CLIPSIBLINGS = 0x04000000u,
  PL_WS_EX_TOOLWINDOW = 0x00000080u,
  PL_CS_VREDRAW = 0x0001u,
  PL_CS_HREDRAW = 0x0002u,
  PL_CS_GLOBALCLASS = 0x4000u,
};

enum : int32_t { PL_SW_HIDE = 0, PL_SW_SHOWNORMAL = 1, PL_SW_MINIMIZE = 6, PL_SW_MAXIMIZE = 3 };

enum : uint32_t {
  PL_SRCCOPY = 0x00CC0020u,
  PL_BI_RGB = 0,
  PL_DIB_RGB_COLORS = 0,
  PL_DDF_SAME_HDC = 4,
  PL_TRANSPARENT = 1,
  PL_PROOF_QUALITY = 2,
  PL_GGO_GRAY4_BITMAP = 5,
  PL_GDI_ERROR = 0xFFFFFFFFu,
  PL_MB_ICONINFORMATION = 0x40,
  PL_FORMAT_MESSAGE_FLAGS = 0x1300,  // allocate buffer | ignore inserts | from system
  PL_LANG_USER_DEFAULT = 0x400,
};

enum : int32_t { PL_BITSPIXEL = 12 };

// Last-error codes the backends set, with the desktop system's numbers.
enum : uint32_t {
  PL_ERROR_INVALID_HANDLE = 6,
  PL_ERROR_NOT_ENOUGH_MEMORY = 8,
  PL_ERROR_GEN_FAILURE = 31,
  PL_ERROR_NOT_SUPPORTED = 50,
  PL_ERROR_INVALID_PARAMETER = 87,
  PL_ERROR_MESSAGE_NOT_FOUND = 317,
  PL_ERROR_NO_DISPLAY = 1167,
  PL_ERROR_INVALID_WINDOW_HANDLE = 1400,
  PL_ERROR_CLASS_NOT_FOUND = 1407,
  PL_ERROR_CLASS_ALREADY_EXISTS = 1410,
  PL_ERROR_INVALID_ICON_HANDLE = 1414,
};

// Shell notification area.
enum : uint32_t { PL_NIM_ADD = 0, PL_NIM_MODIFY = 1, PL_NIM_DELETE = 2 };
enum : uint32_t { PL_NIF_MESSAGE = 1, PL_NIF_ICON = 2, PL_NIF_TIP = 4 };
