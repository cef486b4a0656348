#pragma once
// The sound output the AVI player streams a clip's sound to, and how the system's own is found:
// it lives in the sound module (tess-sound.so, beside the program), which alone links Qt
// Multimedia and is opened at the first clip played with sound. The module exports one
// function, kSoundFactoryName, making a device (nullptr when the system has no sound output).

#include <cstdint>
#include <functional>
#include <vector>

// A sound output taking 16-bit PCM buffers in order; it calls BufferDone on the user-
// interface thread as each queued buffer finishes playing.
class TAudioDevice {
 public:
  virtual ~TAudioDevice() = default;
  virtual bool Open(int channels, int sampleRate) = 0;
  virtual void Write(std::vector<uint8_t> buffer) = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Drops what is queued and closes the device.
  virtual void Close() = 0;
  std::function<void()> BufferDone;
};

inline constexpr const char* kSoundModuleName = "tess-sound.so";
// extern "C" TAudioDevice* TessMakeSystemAudioDevice(): a new device the caller owns.
inline constexpr const char* kSoundFactoryName = "TessMakeSystemAudioDevice";
