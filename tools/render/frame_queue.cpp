// The bounded hand-over of frames between the frame loop and the encoder's thread.
#include "tools/render/frame_queue.h"

#include <algorithm>

// Runs the consumer on a thread of its own, fed through a ring of buffers. Push waits for a free
// slot, fills it unlocked and then counts it; Work consumes the slot at head_ unlocked and then
// frees it. Close lets the thread finish what is queued, unless the consumer failed, and joins it
// before reading the result.
FrameQueue::FrameQueue(size_t frameWords, size_t depth, Consume consume)
    : frameWords_(frameWords),
      buffers_(std::max<size_t>(depth, 1), std::vector<uint32_t>(frameWords)),
      consume_(std::move(consume)),
      thread_(&FrameQueue::Work, this) {}

FrameQueue::~FrameQueue() {
  std::string ignored;
  Close(&ignored);
}

bool FrameQueue::Push(const uint32_t* pixels) {
  return Push([&](uint32_t* buffer) { std::copy(pixels, pixels + frameWords_, buffer); });
}

bool FrameQueue::Push(const std::function<void(uint32_t* buffer)>& fill) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return failed_ || filled_ < buffers_.size(); });
  if (failed_ || closing_) return false;
  // One thread may push at a time: filled_ grows after the fill, so two would pick the same slot.
  // With 3 buffers, head_ 2 and filled_ 2, the slot is 4 % 3 = 1.
  std::vector<uint32_t>& slot = buffers_[(head_ + filled_) % buffers_.size()];
  // The thread reads only the buffers counted in filled_, so this one is filled unlocked.
  hold.unlock();
  fill(slot.data());
  hold.lock();
  ++filled_;
  changed_.notify_all();
  return true;
}

bool FrameQueue::Close(std::string* error) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (failed_) *error = error_;
  return !failed_;
}

void FrameQueue::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return filled_ > 0 || closing_; });
    if (filled_ == 0) return;  // closing, and every frame consumed
    const std::vector<uint32_t>& frame = buffers_[head_];
    hold.unlock();
    std::string error;
    const bool ok = consume_(frame.data(), &error);
    hold.lock();
    head_ = (head_ + 1) % buffers_.size();
    --filled_;
    if (!ok) {
      failed_ = true;
      error_ = error;
    }
    changed_.notify_all();
    if (!ok) return;
  }
}
