// Hands frames from the frame loop to a thread that codes them, through a few buffers used in
// turn: the loop computes the next frames while one is coded, waits only when every buffer is
// full, and the memory stays the same however long the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameQueue {
 public:
  // Codes one frame on the queue's thread; false with a one-line reason stops the queue.
  using Consume = std::function<bool(const uint32_t* pixels, std::string* error)>;

  // Starts the thread, with depth buffers of frameWords words each.
  FrameQueue(size_t frameWords, size_t depth, Consume consume);
  ~FrameQueue();  // Close()s the queue if it is open
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // Copies a frame in, waiting while every buffer holds one; false once the consumer failed.
  bool Push(const uint32_t* pixels);
  // As Push, the frame made in place by fill(buffer) on the calling thread (scaled, say).
  bool Push(const std::function<void(uint32_t* buffer)>& fill);
  // Waits until every frame pushed is consumed and stops the thread; false with the consumer's
  // reason if it failed.
  bool Close(std::string* error);

 private:
  void Work();

  const size_t frameWords_;
  std::vector<std::vector<uint32_t>> buffers_;
  Consume consume_;
  std::mutex lock_;
  std::condition_variable changed_;
  size_t head_ = 0;    // the buffer the thread consumes next
  size_t filled_ = 0;  // buffers from head_ on that hold a frame
  bool closing_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;
};
