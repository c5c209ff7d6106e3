// The sound ring on an SDL audio device: the device's callback plays the
// ring in a loop and advances an atomic play cursor. When the device stops
// calling back (a stalled or absent device), the cursor moves by the clock
// instead, so that pacing by the cursor never hangs.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/sound_output.h"

class SdlAudioRing : public AudioRing {
 public:
  ~SdlAudioRing() override { Close(); }
  bool Open(int rate, int channels, uint32_t ringBytes) override;
  void Close() override;
  bool Start() override;
  bool Stop() override;
  uint32_t PlayPosition() override;
  bool Write(uint32_t offset, const void* data, uint32_t bytes) override;
  bool Clear() override;
  // Bytes the device has taken since the ring opened.
  uint64_t BytesPlayed() const { return played_.load(); }
  // Bytes the cursor moved by the clock while the device was stalled.
  uint64_t BytesByClock() const { return byClock_; }
  SDL_AudioDeviceID Device() const { return device_; }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  std::vector<uint8_t> ring_;
  std::atomic<uint32_t> readPos_{0};
  std::atomic<uint64_t> played_{0};
  std::atomic<uint64_t> lastCallbackNs_{0};
  uint64_t clockRefNs_ = 0;
  uint64_t byClock_ = 0;
  uint32_t bytesPerSecond_ = 0;
  uint32_t blockAlign_ = 4;
  bool playing_ = false;
};
