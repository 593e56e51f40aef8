// The one seam between the framework and the system: every service the program asks of the
// desktop goes through the headers below. Values that cross it keep the desktop system's numbers.
//
// The services, each implemented once by the desktop model in platform/desktop/:
//   platform/time.h      the counter and sleeping
//   platform/windows.h   the message queue, windows, painting, icons, last error, message box
//   platform/draw.h      DIB sections, device contexts, block transfers, palette drawing
//   platform/text.h      outline fonts, glyph bitmaps, kerning pairs
//   platform/shell.h     the notification area and the common controls
// The model asks a display driver (platform/driver.h) for the few things only a display can do:
// platform/headless (in memory, for tools and tests) and platform/sdl (SDL2 with FreeType and
// fontconfig, for the real program); a program picks one when it links. A service the display
// lacks is answered as refused (false, null or the error code), as the notification area is
// where there is none; it is not emulated.
//
// Implemented once, in platform/common/, for the model and every driver:
//   platform/common/sync.h      locks and interlocked counts
//   platform/common/crt.h       the C runtime generator rand()
//   platform/common/parallel.h  work shared between threads
// platform/types.h holds the handles, records and numbers; platform/entry.h the program's entry
// and the layer's end. Code that needs only some of the services includes only their headers;
// this one includes them all.
#pragma once

#include "platform/common/crt.h"
#include "platform/common/parallel.h"
#include "platform/common/sync.h"
#include "platform/draw.h"
#include "platform/entry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/windows.h"
