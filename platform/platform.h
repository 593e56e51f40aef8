// The one seam between the framework and the system: every service the program asks of the
// desktop goes through the headers below. Values that cross it keep the desktop system's numbers.
//
// What a backend supplies: every function declared in
//   platform/time.h      the counter and sleeping
//   platform/windows.h   the message queue, windows, painting, icons, last error, message box
//   platform/draw.h      DIB sections, device contexts, block transfers, palette drawing
//   platform/text.h      outline fonts, glyph bitmaps, kerning pairs
//   platform/shell.h     the notification area and the common controls
// A service the system lacks is answered as refused (false, null or the error code), as the
// notification area is where there is none; it is not emulated.
//
// Implemented once, in platform/common/, for every backend:
//   platform/common/sync.h      locks and interlocked counts
//   platform/common/crt.h       the C runtime generator rand()
//   platform/common/parallel.h  work shared between threads
//   platform/common/simd.h      the vector instructions the pixel kernels use
// platform/types.h holds the handles, records and numbers; platform/entry.h the program's entry.
//
// Two backends: platform/headless (in memory, for tests and tools) and platform/sdl (SDL2 with
// FreeType and fontconfig, for the real program). Code that needs only some of the services
// includes only their headers; this one includes them all.
#pragma once

#include "platform/common/crt.h"
#include "platform/common/parallel.h"
#include "platform/common/simd.h"
#include "platform/common/sync.h"
#include "platform/draw.h"
#include "platform/entry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/windows.h"
