// The one seam between the framework and the system: every service the program asks of the
// desktop (time, locks, the C runtime generator, the message queue, windows, drawing, text,
// the shell) is declared here. Values that cross it keep the desktop system's numbers.
// Two backends implement it: platform/headless (in memory, for tests and tools) and
// platform/sdl (SDL2 with FreeType and fontconfig, for the real program).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Handles. Opaque; null means "none" or failure, as on the desktop system.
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

// ---------------------------------------------------------------------------------------------
// Numbers that cross the seam.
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

// ---------------------------------------------------------------------------------------------
// Time.
int64_t plQueryCounter();    // monotonic high-resolution tick count
int64_t plQueryFrequency();  // ticks per second
void plSleep(uint32_t milliseconds);

// ---------------------------------------------------------------------------------------------
// Synchronisation.
struct PlLock {
  void* impl;  // null until plLockInit
};
void plLockInit(PlLock* lock);
void plLockEnter(PlLock* lock);
void plLockLeave(PlLock* lock);
void plLockDelete(PlLock* lock);
int32_t plInterlockedIncrement(volatile int32_t* value);  // returns the new value
int32_t plInterlockedDecrement(volatile int32_t* value);

// ---------------------------------------------------------------------------------------------
// Work shared between threads. plRunParallel runs task(context, k) for every k in [0, count) on
// the calling thread and the layer's worker threads, and returns when every one has run. Tasks
// run in any order and at the same time, so they must write disjoint memory and call nothing
// else of the layer. A call made from inside a task, or while another thread's call runs, runs
// its tasks on the calling thread alone.
typedef void (*PlTask)(void* context, int32_t k);
void plRunParallel(int32_t count, PlTask task, void* context);
// The threads plRunParallel shares work between, the caller included: ORBWICK_THREADS when set
// (1 to 64), otherwise the processors available, at most 12.
int32_t plParallelThreads();
void plSetParallelThreads(int32_t threads);  // 1 to 64; 1 makes every call run on the caller
// Work is coming: sleeping workers wake now and wait a little for it, so a frame does not pay
// for their waking when it hands them work.
void plParallelPrepare();
// How many rows each task takes when `rows` rows are shared out: two tasks per thread, and at
// least 16 rows. Work that shares the same rows this way again, such as the next frame's
// drawing, has each band handled by the same processor as the time before.
int32_t plRowsPerShare(int32_t rows);
// Work on rows from..to-1 of something shared out by rows.
typedef void (*PlRowsTask)(void* context, int32_t from, int32_t to);
// Runs task over rows 0..rows-1 with plRunParallel, one task for each share of plRowsPerShare.
void plRunRows(int32_t rows, PlRowsTask task, void* context);

// ---------------------------------------------------------------------------------------------
// C runtime: the generator rand() that the program relies on, a 32-bit linear congruential
// generator starting from state 1: state = state * 214013 + 2531011, result bits 16..30.
int32_t plRand();
uint64_t plRandCalls();  // how many values plRand() has produced in this process

// ---------------------------------------------------------------------------------------------
// The thread's message queue.
struct PlMessage {
  PlWindow window;
  uint32_t message;
  PlWParam first;
  PlLParam second;
  uint32_t time;
  PlPoint point;
};
// Takes (or looks at) one message. window null: any window of the thread. filterMin and
// filterMax 0: any message; otherwise only numbers in [filterMin, filterMax].
bool plPeekMessage(PlMessage* out, PlWindow window, uint32_t filterMin, uint32_t filterMax,
                   uint32_t removeFlag);
bool plTranslateMessage(const PlMessage* message);
PlResult plDispatchMessage(const PlMessage* message);
bool plPostMessage(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
void plPostQuitMessage(int32_t exitCode);

// ---------------------------------------------------------------------------------------------
// Windows.
struct PlWindowClass {
  uint32_t style;
  PlWindowProc procedure;
  int32_t classExtra;
  int32_t windowExtra;
  PlInstance instance;
  PlIcon icon;
  PlCursor cursor;
  PlGdiObject background;
  const char* menuName;
  const char* className;
};
uint16_t plRegisterClass(const PlWindowClass* windowClass);  // class atom, 0 on failure

PlWindow plCreateWindow(uint32_t exStyle, const char* className, const char* caption,
                        uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                        PlWindow parent, void* menu, PlInstance instance, void* param);
intptr_t plSetWindowUserData(PlWindow window, intptr_t value);  // returns the previous value
intptr_t plGetWindowUserData(PlWindow window);
PlResult plDefWindowProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second);
bool plShowWindow(PlWindow window, int32_t command);  // true if it was visible before
bool plSetForegroundWindow(PlWindow window);
bool plMoveWindow(PlWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint);
bool plDestroyWindow(PlWindow window);
bool plIsWindow(PlWindow window);
bool plGetWindowRect(PlWindow window, PlRect* rect);  // outer rectangle, screen coordinates
bool plGetClientRect(PlWindow window, PlRect* rect);  // (0, 0, client width, client height)

struct PlPaint {
  PlDC dc;
  bool erase;
  PlRect paint;  // the rectangle to repaint
};
PlDC plBeginPaint(PlWindow window, PlPaint* paint);
bool plEndPaint(PlWindow window, const PlPaint* paint);

PlDC plGetDC(PlWindow window);  // null window: the screen
int32_t plReleaseDC(PlWindow window, PlDC dc);

PlIcon plLoadApplicationIcon();
PlCursor plLoadArrowCursor();
PlGdiObject plGetStockWhiteBrush();
bool plDestroyIcon(PlIcon icon);

uint32_t plGetLastError();
void plSetLastError(uint32_t code);
// The system's text for an error code, or null when it has none. Free with plFreeText.
char* plFormatSystemMessage(uint32_t flags, uint32_t code, uint32_t language);
void plFreeText(char* text);
int32_t plMessageBox(PlWindow owner, const char* text, const char* caption, uint32_t style);

// ---------------------------------------------------------------------------------------------
// Shell and common controls.
struct PlNotifyIconData {
  uint32_t size;  // 88 in the first form of the record
  PlWindow window;
  uintptr_t id;  // unique per window object: the object's address
  uint32_t flags;
  uint32_t callbackMessage;
  PlIcon icon;
  char tip[64];
};
bool plShellNotifyIcon(uint32_t request, const PlNotifyIconData* data);

struct PlCommonControlsInit {
  uint32_t size;
  uint32_t classes;
};
bool plInitCommonControls(const PlCommonControlsInit* init);

// ---------------------------------------------------------------------------------------------
// Drawing.
struct PlBitmapInfoHeader {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // negative: rows top-down
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
PlGdiObject plCreateDIBSection(PlDC dc, const PlBitmapInfoHeader* info, uint32_t usage,
                               void** bits, void* section, uint32_t offset);
PlDC plCreateCompatibleDC(PlDC dc);  // null: compatible with the screen
PlGdiObject plSelectObject(PlDC dc, PlGdiObject object);  // returns the object replaced
bool plDeleteObject(PlGdiObject object);
bool plDeleteDC(PlDC dc);
bool plBitBlt(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
              int32_t sourceX, int32_t sourceY, uint32_t rasterOp);
// plBitBlt from a bitmap that is drawn as it is copied: draw(context, from, to) is run over
// every row of the bitmap selected into `source` (rows counted from the top of the picture),
// as plRunRows runs it, and the rows of the block that a task has just drawn are copied by the
// same thread, unless the copy must wait for every row (a block within one bitmap, or pixels
// converted to the target's format). draw runs as a task of plRunParallel. Returns false,
// having drawn nothing, where plBitBlt would fail. Without draw it is plBitBlt; the record
// shows it as the BitBlt it makes.
bool plBitBltDrawn(PlDC target, int32_t x, int32_t y, int32_t width, int32_t height, PlDC source,
                   int32_t sourceX, int32_t sourceY, uint32_t rasterOp, PlRowsTask draw,
                   void* context);
int32_t plGetDeviceCaps(PlDC dc, int32_t index);

PlDrawDib plDrawDibOpen();
bool plDrawDibDraw(PlDrawDib drawDib, PlDC target, int32_t x, int32_t y, int32_t width,
                   int32_t height, const PlBitmapInfoHeader* info, const void* bits,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   uint32_t flags);
bool plDrawDibClose(PlDrawDib drawDib);

// ---------------------------------------------------------------------------------------------
// Text.
struct PlLogFont {
  int32_t height;  // positive: cell height in pixels
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];
};
PlGdiObject plCreateFontIndirect(const PlLogFont* font);
int32_t plSetBkMode(PlDC dc, int32_t mode);

struct PlGlyphMetrics {
  uint32_t blackBoxX;
  uint32_t blackBoxY;
  int32_t originX;  // glyph origin: x of the black box's left column
  int32_t originY;  // distance from the baseline up to the black box's top row
  int16_t cellIncX;
  int16_t cellIncY;
};
struct PlFixed {
  uint16_t fract;
  int16_t value;
};
struct PlMat2 {
  PlFixed m11, m12, m21, m22;
};
// Without a buffer (size 0): fills the metrics and returns the bitmap's size in bytes.
// With one: also writes the bitmap (rows padded to 4 bytes, 17 gray levels 0..16).
// PL_GDI_ERROR on failure.
uint32_t plGetGlyphOutline(PlDC dc, uint32_t code, uint32_t format, PlGlyphMetrics* metrics,
                           uint32_t bufferSize, void* buffer, const PlMat2* transform);
struct PlKerningPair {
  uint16_t first;
  uint16_t second;
  int32_t amount;
};
// With a null buffer: the number of pairs of the selected font. Otherwise the pairs copied.
uint32_t plGetKerningPairs(PlDC dc, uint32_t count, PlKerningPair* pairs);

// ---------------------------------------------------------------------------------------------
// The program's entry, defined by the program and called by the layer's process entry.
int WinMain(PlInstance instance, PlInstance previous, char* commandLine, int showState);
