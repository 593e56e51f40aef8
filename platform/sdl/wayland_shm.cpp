// Windows of SDL's Wayland driver shown through wl_shm buffers of the backend's own, attached to
// the wl_surface SDL made for the window. SDL never draws into such a window: SDL 2.26 makes
// every window of its Wayland driver an OpenGL one, with an EGL window surface on the
// wl_surface, but no GL context, renderer or window surface is made for it, so nothing is ever
// swapped onto it, and the compositor shows exactly the pixels given here, without the software
// GL's upload and draw.
//
// Each window has a few buffers of its size, each in a memfd of its own, in the layout of the
// bitmaps (XRGB8888: blue, green, red and an unused byte, which the compositor ignores, so the
// ground's fourth byte never makes the window translucent). A present copies its block into a
// buffer the compositor does not hold (wl_buffer.release tracks that), attaches it, damages the
// block and commits; the frame callback of a paced window is asked for just before the commit
// (wayland_frames.cpp). A present that covers only part of the window first copies the rest from
// the buffer shown last, so every buffer holds the whole picture. When all buffers are held, one
// more is made, up to kMostBuffers; past that the present waits a little for a release, and
// without one its picture is lost, as a failed update's. A new window size retires the buffers of
// the old one: each goes once the compositor lets go of it.
//
// The buffers are not the bitmaps themselves: a compositor may keep reading the buffer a surface
// shows until another one replaces it (wlroots' pixman renderer does), so the one bitmap a window
// is drawn from could never be written again without a second one to show meanwhile.
//
// SDL keeps using the surface for its own state (the buffer scale, 1 for windows that are not
// high-DPI, its viewport's destination, the opaque region, the window geometry) and commits it
// on showing and hiding the window and on some configures; it detaches the buffer when it shows
// or hides the window, so nothing is attached while the window is hidden, and the next present
// after a show attaches the picture again. On an output with a scale above 1 the compositor
// scales the buffer up, as it does for every client that is not high-DPI.
//
// The buffers' events come on a queue of their own, read along with SDL's (its reading of the
// connection fills every queue) and dispatched here.
#include "platform/sdl/wayland_shm.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/sdl/faults.h"
#include "platform/sdl/internal.h"

namespace sdlbackend {
namespace {

constexpr size_t kMostBuffers = 3;      // buffers of one size a window may have at once
constexpr int kReleaseWaitMs = 100;     // how long a present waits for the compositor to let go

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;  // mapped, width × height, rows of exactly the width
  size_t bytes = 0;
  int width = 0, height = 0;
  bool held = false;  // attached and committed, not yet released by the compositor
};

void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }
const wl_buffer_listener kBufferListener = {onRelease};

struct ShmWindow {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  wl_event_queue* queue = nullptr;
  wl_shm* shm = nullptr;
  std::vector<std::unique_ptr<Buffer>> buffers;  // of the window's size
  std::vector<std::unique_ptr<Buffer>> retired;  // of an older size, still held
  Buffer* front = nullptr;                       // the one committed last
};

std::map<SDL_Window*, ShmWindow>& shmWindows() {
  static std::map<SDL_Window*, ShmWindow> map;
  return map;
}

void dropBuffer(Buffer& b) {
  // Destroying a buffer the compositor still holds is allowed while its memory stays as it was:
  // the compositor's own mapping keeps it, and this one is not written again.
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.pixels) munmap(b.pixels, b.bytes);
  b = Buffer{};
}

// A buffer of width × height in a memfd of its own; null, with nothing kept, when any step is
// refused.
std::unique_ptr<Buffer> makeBuffer(ShmWindow& w, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t bytes = stride * static_cast<size_t>(height);
  // The pool's size and the stride travel as 32-bit signed numbers.
  if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  const int fd = faultHere("memfd_create") ? -1 : memfd_create("orbwick-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  if (!faultHere("ftruncate") && ftruncate(fd, static_cast<off_t>(bytes)) == 0 &&
      !faultHere("mmap"))
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto b = std::make_unique<Buffer>();
  b->pixels = static_cast<uint32_t*>(memory);
  b->bytes = bytes;
  b->width = width;
  b->height = height;
  // The pool only hands the memory over; the buffer keeps it, and the compositor its own copy of
  // the descriptor.
  wl_shm_pool* pool = wl_shm_create_pool(w.shm, fd, static_cast<int32_t>(bytes));
  close(fd);
  if (pool) {
    b->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                          WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
  }
  if (!b->buffer) {
    dropBuffer(*b);
    return nullptr;
  }
  wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
  return b;
}

// Takes the releases that have come; retired buffers the compositor let go of go.
bool takeReleases(ShmWindow& w) {
  if (wl_display_dispatch_queue_pending(w.display, w.queue) < 0) return false;
  auto& r = w.retired;
  for (auto& b : r)
    if (!b->held) dropBuffer(*b);
  r.erase(std::remove_if(r.begin(), r.end(), [](const auto& b) { return !b->buffer; }), r.end());
  return true;
}

// Reads the connection for up to `ms` milliseconds, or until something came; false when the
// connection failed.
bool readConnection(ShmWindow& w, int ms) {
  while (wl_display_prepare_read_queue(w.display, w.queue) != 0)
    if (wl_display_dispatch_queue_pending(w.display, w.queue) < 0) return false;
  wl_display_flush(w.display);
  pollfd connection{wl_display_get_fd(w.display), POLLIN, 0};
  if (poll(&connection, 1, ms) > 0 && (connection.revents & POLLIN))
    return wl_display_read_events(w.display) == 0;
  wl_display_cancel_read(w.display);
  return (connection.revents & (POLLHUP | POLLERR)) == 0;
}

Buffer* freeBuffer(ShmWindow& w) {
  // The buffer shown last, when the compositor let go of it already, needs no copy of the rest.
  if (w.front && !w.front->held) return w.front;
  for (auto& b : w.buffers)
    if (!b->held) return b.get();
  return nullptr;
}

// A buffer of width × height that the compositor does not hold; null when none could be had.
Buffer* bufferFor(ShmWindow& w, int width, int height) {
  if (!takeReleases(w)) return nullptr;
  if (!w.buffers.empty() && (w.buffers[0]->width != width || w.buffers[0]->height != height)) {
    for (auto& b : w.buffers) {
      if (b->held)
        w.retired.push_back(std::move(b));
      else
        dropBuffer(*b);
    }
    w.buffers.clear();
    w.front = nullptr;
  }
  if (Buffer* b = freeBuffer(w)) return b;
  if (w.buffers.size() < kMostBuffers) {
    if (auto made = makeBuffer(w, width, height)) {
      w.buffers.push_back(std::move(made));
      return w.buffers.back().get();
    }
    return nullptr;
  }
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    const int left = kReleaseWaitMs - static_cast<int>(SDL_GetTicks() - start);
    if (left <= 0 || !readConnection(w, left) || !takeReleases(w)) return nullptr;
    if (Buffer* b = freeBuffer(w)) return b;
  }
}

void unbind(ShmWindow& w) {
  for (auto& b : w.buffers) dropBuffer(*b);
  for (auto& b : w.retired) dropBuffer(*b);
  w.buffers.clear();
  w.retired.clear();
  w.front = nullptr;
  if (w.shm) wl_shm_destroy(w.shm);
  if (w.queue) wl_event_queue_destroy(w.queue);
  w.shm = nullptr;
  w.queue = nullptr;
}

struct Globals {
  wl_registry* registry;
  wl_shm* shm;
};
void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t) {
  auto* found = static_cast<Globals*>(data);
  if (!found->shm && std::strcmp(interface, wl_shm_interface.name) == 0)
    found->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

}  // namespace

bool shmWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  ShmWindow w;
  w.display = info.info.wl.display;
  w.surface = info.info.wl.surface;
  w.queue = wl_display_create_queue(w.display);
  if (!w.queue) return false;
  // The registry on this queue, so that looking for wl_shm dispatches none of SDL's events.
  auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(w.display));
  Globals found{nullptr, nullptr};
  if (display) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), w.queue);
    found.registry = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
  }
  if (found.registry) {
    wl_registry_add_listener(found.registry, &kRegistryListener, &found);
    if (faultHere("wl_display_roundtrip_queue") ||
        wl_display_roundtrip_queue(w.display, w.queue) < 0) {
      if (found.shm) wl_shm_destroy(found.shm);
      found.shm = nullptr;
    }
    wl_registry_destroy(found.registry);
  }
  w.shm = found.shm;
  if (!w.shm) {
    unbind(w);
    return false;
  }
  shmWindows()[window] = std::move(w);
  return true;
}

void unshmWindow(SDL_Window* window) {
  auto it = shmWindows().find(window);
  if (it == shmWindows().end()) return;
  // The window goes: the surface lets go of its buffer before the buffers go (sway 1.7 crashes
  // on a destroyed buffer that a surface still shows).
  if (it->second.front) {
    wl_surface_attach(it->second.surface, nullptr, 0, 0);
    wl_surface_commit(it->second.surface);
  }
  unbind(it->second);
  wl_display_flush(it->second.display);
  shmWindows().erase(it);
}

bool shownThroughShm(SDL_Window* window) { return shmWindows().count(window) != 0; }

bool presentShm(SDL_Window* window, const PlPicture& picture, const PlRect& source, int32_t x,
                int32_t y) {
  auto it = shmWindows().find(window);
  if (it == shmWindows().end()) return false;
  ShmWindow& w = it->second;
  // Nothing is attached to the surface of a hidden window: SDL gives it its role again when it
  // shows it, and attaches nothing before.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) return true;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // The model clipped the block to the client; the window may have a new size it was not yet
  // told of.
  const int32_t w32 = std::min(source.right - source.left, width - x);
  const int32_t h32 = std::min(source.bottom - source.top, height - y);
  if (w32 <= 0 || h32 <= 0) return true;
  Buffer* b = bufferFor(w, width, height);
  if (!b) return false;
  const bool whole = x == 0 && y == 0 && w32 == width && h32 == height;
  if (!whole && w.front && w.front != b) std::memcpy(b->pixels, w.front->pixels, b->bytes);
  for (int32_t row = 0; row < h32; ++row)
    std::memcpy(b->pixels + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x,
                picture.top + (source.top + row) * picture.pitch + source.left,
                static_cast<size_t>(w32) * 4);
  wl_surface_attach(w.surface, b->buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(w.surface)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(w.surface, x, y, w32, h32);
  else
    wl_surface_damage(w.surface, x, y, w32, h32);  // the same: the buffer's scale is 1
  askForWaylandFrame(window);
  wl_surface_commit(w.surface);
  wl_display_flush(w.display);
  b->held = true;
  w.front = b;
  return true;
}

}  // namespace sdlbackend
