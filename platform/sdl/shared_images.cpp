// Windows on X screens of 15 to 24 bits shown through MIT-SHM images of the backend's own. A
// show only queues the put (XShmPutImage, then XFlush) and the program goes on drawing; it
// waits for the server only when it is about to write into the image again while the last put
// is not known to be done. The put asks for a ShmCompletion event, so by the next frame its
// serial has usually come back without a round trip, and no wait is left. Each segment is marked
// for removal (IPC_RMID) as soon as the server has attached it, so that none outlives the
// process. A display that offers no shared memory (remote, without the extension, or refusing
// the segment) is left to SDL's window surface.
//
// Once a window is shown this way, the bitmaps the model makes get their pixel memory from
// images of the same kind where the image keeps the bitmap's layout (32 bits a pixel, blue in
// the low byte, rows of exactly the width): a present from such a bitmap puts its own image,
// and nothing is copied. Before the bitmap is written again, settle() waits for those puts.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

struct SharedWindow {
  Display* display;
  ::Window window;
  Visual* visual;
  int depth;
  GC gc;
  int completion;           // the type of the ShmCompletion event on this display
  XImage* image;            // null until made, and after a failure
  XShmSegmentInfo segment;  // the image's: its puts name it, so it stays where it is
  uint32_t format;          // SDL's name for the image's pixel layout
  unsigned long lastPut;    // the request number of the last put; 0 once the server took it
};

std::map<SDL_Window*, SharedWindow>& sharedWindows() {
  static std::map<SDL_Window*, SharedWindow> map;
  return map;
}

// The bitmaps whose memory is an image: records of the same kind without a window.
std::set<SharedWindow*>& sharedBitmaps() {
  static std::set<SharedWindow*> set;
  return set;
}
// The kind of image a bitmap may be, from the first window shown through a shared image.
SharedWindow bitmapKind = {};

// The server may attach only a segment of this machine: the display's host part names none, or
// the local socket.
bool localDisplay(Display* display) {
  const char* name = DisplayString(display);
  const char* colon = name ? std::strrchr(name, ':') : nullptr;
  if (!colon) return false;
  const size_t host = static_cast<size_t>(colon - name);
  return host == 0 || name[0] == '/' || (host == 4 && std::strncmp(name, "unix", 4) == 0);
}

// The attach is answered by an error when the server cannot reach the segment; errors of
// other requests go on to the handler that was set before.
unsigned long attachRequest = 0;
bool attachRefused = false;
XErrorHandler handlerBefore = nullptr;
int onAttachError(Display* display, XErrorEvent* error) {
  if (error->serial == attachRequest) {
    attachRefused = true;
    return 0;
  }
  return handlerBefore ? handlerBefore(display, error) : 0;
}

bool attach(SharedWindow& s) {
  if (faultHere("XShmAttach")) return false;
  attachRefused = false;
  attachRequest = NextRequest(s.display);
  handlerBefore = XSetErrorHandler(onAttachError);
  const bool sent = XShmAttach(s.display, &s.segment);
  XSync(s.display, False);
  XSetErrorHandler(handlerBefore);
  return sent && !attachRefused;
}

void dropImage(SharedWindow& s) {
  if (!s.image) return;
  // Queued after every put of the image: the server reads its pixels before it lets go.
  XShmDetach(s.display, &s.segment);
  shmdt(s.segment.shmaddr);
  s.image->data = nullptr;  // the segment's, already detached
  XDestroyImage(s.image);
  s.image = nullptr;
  s.lastPut = 0;
}

// An image of width × height in a segment of its own, attached by the server; false, with
// nothing kept, when any step is refused.
bool makeImage(SharedWindow& s, int width, int height) {
  XShmSegmentInfo& segment = s.segment;
  segment = XShmSegmentInfo{};
  XImage* image =
      faultHere("XShmCreateImage")
          ? nullptr
          : XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return false;
  const uint32_t format = SDL_MasksToPixelFormatEnum(
      image->bits_per_pixel, static_cast<Uint32>(image->red_mask),
      static_cast<Uint32>(image->green_mask), static_cast<Uint32>(image->blue_mask), 0);
  const int nativeOrder = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  segment.shmid = -1;
  if (format != SDL_PIXELFORMAT_UNKNOWN && image->byte_order == nativeOrder &&
      static_cast<int>(SDL_BYTESPERPIXEL(format)) * 8 == image->bits_per_pixel)
    segment.shmid = faultHere("shmget") ? -1 : shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* memory = segment.shmid < 0 || faultHere("shmat") ? reinterpret_cast<void*>(-1)
                                                         : shmat(segment.shmid, nullptr, 0);
  bool attached = false;
  if (memory != reinterpret_cast<void*>(-1)) {
    segment.shmaddr = static_cast<char*>(memory);
    segment.readOnly = False;
    attached = attach(s);
  }
  // Both sides hold it now, or it is given up: it goes when the last one lets go.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
    XDestroyImage(image);
    return false;
  }
  image->data = segment.shmaddr;
  s.image = image;
  s.format = format;
  s.lastPut = 0;
  return true;
}

void release(std::map<SDL_Window*, SharedWindow>::iterator it) {
  dropImage(it->second);
  XFreeGC(it->second.display, it->second.gc);
  sharedWindows().erase(it);
}

// Before the image is written: the server must have taken the pixels of the last put. Reading
// the completion events that have come tells how far it got without asking it.
void awaitLastPut(SharedWindow& s) {
  if (!s.lastPut) return;
  XEvent event;
  while (LastKnownRequestProcessed(s.display) < s.lastPut &&
         XCheckTypedEvent(s.display, s.completion, &event)) {
  }
  if (LastKnownRequestProcessed(s.display) < s.lastPut) XSync(s.display, False);
  s.lastPut = 0;
}

// Queues the put of a block of `from`'s image (the window's own, or a bitmap's) into the window
// of `to`, and notes its request so that the image is not written before the server took it.
void put(SharedWindow& to, SharedWindow& from, int sx, int sy, int x, int y, int width,
         int height) {
  if (faultHere("XShmPutImage")) return;  // this picture is lost, as a failed update's
  const unsigned long request = NextRequest(to.display);
  if (XShmPutImage(to.display, to.window, to.gc, from.image, sx, sy, x, y,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), True))
    from.lastPut = request;
  XFlush(to.display);
}

}  // namespace

bool shareWindow(SDL_Window* window, const SDL_SysWMinfo& info, const XWindowAttributes& a) {
  Display* display = info.info.x11.display;
  if (!localDisplay(display) || faultHere("XShmQueryExtension") || !XShmQueryExtension(display))
    return false;
  GC gc = faultHere("XCreateGC") ? nullptr : XCreateGC(display, info.info.x11.window, 0, nullptr);
  if (!gc) return false;
  auto it = sharedWindows()
                .emplace(window, SharedWindow{display, info.info.x11.window, a.visual, a.depth, gc,
                                              XShmGetEventBase(display) + ShmCompletion, nullptr,
                                              XShmSegmentInfo{}, 0, 0})
                .first;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!makeImage(it->second, width, height)) {
    release(it);
    return false;
  }
  if (!bitmapKind.display && it->second.format == SDL_PIXELFORMAT_XRGB8888) {
    bitmapKind = it->second;
    bitmapKind.window = 0;
    bitmapKind.gc = nullptr;
    bitmapKind.image = nullptr;
  }
  return true;
}

void* newSharedPixels(int32_t width, int32_t height, uint32_t** pixels) {
  if (!bitmapKind.display) return nullptr;
  auto* b = new SharedWindow(bitmapKind);
  if (!makeImage(*b, width, height)) {
    delete b;
    return nullptr;
  }
  if (b->format != SDL_PIXELFORMAT_XRGB8888 || b->image->bytes_per_line != width * 4) {
    dropImage(*b);
    delete b;
    return nullptr;
  }
  sharedBitmaps().insert(b);
  *pixels = reinterpret_cast<uint32_t*>(b->image->data);
  return b;
}

void freeSharedPixels(void* shared) {
  auto* b = static_cast<SharedWindow*>(shared);
  if (!sharedBitmaps().erase(b)) return;
  dropImage(*b);  // the server reads what it was given before it lets go
  delete b;
}

void settleShared() {
  for (SharedWindow* b : sharedBitmaps()) awaitLastPut(*b);
}

void forgetShared() {
  for (SharedWindow* b : sharedBitmaps()) {
    dropImage(*b);
    delete b;
  }
  sharedBitmaps().clear();
  bitmapKind = {};
}

bool presentShared(SDL_Window* window, const PlPicture& picture, const PlRect& source, int32_t x,
                   int32_t y) {
  auto* b = static_cast<SharedWindow*>(picture.shared);
  auto it = sharedWindows().find(window);
  if (!b || !sharedBitmaps().count(b) || it == sharedWindows().end()) return false;
  SharedWindow& s = it->second;
  if (s.display != b->display || s.depth != b->depth ||
      picture.top != reinterpret_cast<const uint32_t*>(b->image->data) ||
      picture.pitch != picture.width)
    return false;
  put(s, *b, source.left, source.top, x, y, source.right - source.left,
      source.bottom - source.top);
  return true;
}

void unshareWindow(SDL_Window* window) {
  auto it = sharedWindows().find(window);
  if (it != sharedWindows().end()) release(it);
}

bool sharedWindow(SDL_Window* window) { return sharedWindows().count(window) != 0; }

bool sharedCanvas(SDL_Window* window, Canvas* canvas) {
  auto it = sharedWindows().find(window);
  if (it == sharedWindows().end()) return false;
  SharedWindow& s = it->second;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width != s.image->width || height != s.image->height) {
    dropImage(s);
    // Without an image at the new size the window is SDL's from now on.
    if (!makeImage(s, width, height)) {
      release(it);
      return false;
    }
  }
  awaitLastPut(s);
  *canvas = Canvas{reinterpret_cast<uint8_t*>(s.image->data), s.image->bytes_per_line,
                   s.image->width, s.image->height, s.format};
  return true;
}

bool showShared(SDL_Window* window, const SDL_Rect& rect) {
  auto it = sharedWindows().find(window);
  if (it == sharedWindows().end()) return false;
  put(it->second, it->second, rect.x, rect.y, rect.x, rect.y, rect.w, rect.h);
  return true;
}

}  // namespace sdlbackend
