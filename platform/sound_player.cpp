/*
 * Plays in-memory WAV images through ALSA, decoding them with libsndfile from memory through a
 * virtual I/O table. WavReader opens the decoder after PatchStreamedSize makes a placeholder size
 * field read as the real size, and both DecodeWavInfo and the ALSA player check Valid first.
 * SoundPlayer::Play guards a shared busy flag and passes the image to PlayImage. The ALSA player
 * writes chunks to a PCM device there, and the fake player records the request and can hold until
 * stopped.
 */
#include "platform/sound_player.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/wav_layout.h"

namespace {

// The decoder reads straight from the image in memory. A size that a streaming writer left as a
// placeholder is read as the size of the sound the file holds; the image itself stays as it is.
struct MemoryFile {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos = 0;
  // Where the size field starts in the image and how many patch bytes overlay it; zero bytes means
  // reads see the image unchanged.
  sf_count_t patchAt = 0;
  int patchBytes = 0;
  uint8_t patch[8] = {};
};

void PatchStreamedSize(MemoryFile& file) {
  WavSoundSpan sound;
  if (ReadWavLayout(file.data, static_cast<size_t>(file.size), sound) != WavImageVerdict::Good || !sound.streamed)
    return;
  // A size that does not fit the field leaves the image unpatched: with a 4-byte field, any sound
  // of 2^32 bytes or more shifts to nonzero.
  if (sound.sizeFieldBytes < 8 && sound.bytes >> (8 * sound.sizeFieldBytes) != 0) return;
  for (int i = 0; i < sound.sizeFieldBytes; ++i) {
    // Stores the size least significant byte first, or most significant first for a big-endian
    // layout: 0x1234 in a 4-byte little-endian field gives 34 12 00 00.
    const int shift = 8 * (sound.bigEndian ? sound.sizeFieldBytes - 1 - i : i);
    file.patch[i] = static_cast<uint8_t>(sound.bytes >> shift);
  }
  file.patchAt = static_cast<sf_count_t>(sound.sizeFieldAt);
  file.patchBytes = sound.sizeFieldBytes;
}

sf_count_t VioLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  sf_count_t to = base + offset;
  if (to < 0 || to > f->size) return -1;
  f->pos = to;
  return f->pos;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, count < 0 ? 0 : count);
  if (n > 0) std::memcpy(ptr, f->data + f->pos, static_cast<size_t>(n));
  // Overlays each patch byte that falls inside the bytes just copied: with patchAt 4, pos 2 and n
  // 10, patch byte 0 lands at ptr[2].
  for (int i = 0; i < f->patchBytes; ++i) {
    const sf_count_t at = f->patchAt + i - f->pos;
    if (at >= 0 && at < n) static_cast<uint8_t*>(ptr)[at] = f->patch[i];
  }
  f->pos += n;
  return n;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO kMemoryIo{VioLength, VioSeek, VioRead, VioWrite, VioTell};

constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
constexpr unsigned kLatencyUs = 100000;  // the most a stopped sound runs on after the stop
// A busy device is tried again every kPollMs for up to this long, which allows at most 20 retries
// after the first open.
constexpr int kBusyRetryMs = 1000;
constexpr int kPollMs = 50;

// A decoder open on one image, closed on every path.
class WavReader {
 public:
  WavReader(const uint8_t* data, size_t size) : file_{data, static_cast<sf_count_t>(size)} {
    std::memset(&info_, 0, sizeof info_);
    PatchStreamedSize(file_);
    handle_ = sf_open_virtual(&kMemoryIo, SFM_READ, &info_, &file_);
  }
  ~WavReader() {
    if (handle_) sf_close(handle_);
  }
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  // Accepts only WAV, WAVEX and RF64 containers with 1 to 8 channels, a rate of 1 to 384000 and at
  // least one frame.
  bool Valid() const {
    int type = info_.format & SF_FORMAT_TYPEMASK;
    return handle_ && (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64) &&
           info_.channels >= 1 && info_.channels <= kMaxChannels && info_.samplerate >= 1 &&
           info_.samplerate <= kMaxRate && info_.frames > 0;
  }
  const SF_INFO& Info() const { return info_; }
  // Reads count interleaved frames as 16-bit samples; the buffer must hold count times channels
  // values.
  sf_count_t Read(int16_t* frames, sf_count_t count) { return sf_readf_short(handle_, frames, count); }

 private:
  MemoryFile file_;
  SF_INFO info_;
  SNDFILE* handle_ = nullptr;
};

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool Stopping(const std::atomic<bool>& stop) { return stop.load(std::memory_order_relaxed); }

}  // namespace

bool DecodeWavInfo(const uint8_t* data, size_t size, WavInfo& info) {
  if (data == nullptr || size == 0) return false;
  WavReader reader(data, size);
  if (!reader.Valid()) return false;
  info.channels = reader.Info().channels;
  info.sampleRate = reader.Info().samplerate;
  info.frames = reader.Info().frames;
  return true;
}

const char* PlayResultText(PlayResult r) {
  switch (r) {
    case PlayResult::Played: return "played";
    case PlayResult::Stopped: return "stopped";
    case PlayResult::Busy: return "another sound is playing";
    case PlayResult::NoDevice: return "no sound device";
    case PlayResult::BadImage: return "not a playable WAV sound";
    case PlayResult::NoImage: return "no sound";
  }
  return "";
}

PlayResult SoundPlayer::Play(const SoundImage& image, PlayFlags flags, const std::atomic<bool>& stop,
                             std::string& error) {
  error.clear();
  if (!image || image->empty()) return PlayResult::NoImage;
  bool wasBusy = busy_.exchange(true);
  if (wasBusy && flags.noStop) return PlayResult::Busy;
  // Sounds of the program never interrupt each other; without noStop a request simply plays as well.
  PlayResult r = PlayImage(*image, flags, stop, error);
  // Only the call that found the flag clear clears it, so a play that joined an ongoing one leaves
  // it set for that one.
  if (!wasBusy) busy_ = false;
  return r;
}

PlayResult AlsaSoundPlayer::PlayImage(const std::vector<uint8_t>& image, PlayFlags flags,
                                      const std::atomic<bool>& stop, std::string& error) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsa); });

  WavReader reader(image.data(), image.size());
  if (!reader.Valid()) {
    error = "the decoder cannot read the sound";
    return PlayResult::BadImage;
  }
  // Opened without blocking, so a missing or busy device answers at once.
  snd_pcm_t* pcm = nullptr;
  int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  // Retries only while the device reports busy, waiting is allowed and no stop is asked; any other
  // error ends the loop at once.
  for (int waited = 0; rc == -EBUSY && !flags.noWait && waited < kBusyRetryMs && !Stopping(stop); waited += kPollMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  }
  if (rc < 0) {
    error = "sound device \"" + device_ + "\": " + snd_strerror(rc);
    // A device still busy after the retries reports Busy; any other failure reports NoDevice.
    return rc == -EBUSY ? PlayResult::Busy : PlayResult::NoDevice;
  }
  const SF_INFO& info = reader.Info();
  // Asks for interleaved signed 16-bit samples at the sound's own channels and rate, with ALSA
  // resampling allowed and about 100 ms of latency.
  rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(info.channels),
                          static_cast<unsigned>(info.samplerate), 1, kLatencyUs);
  if (rc < 0) {
    error = "sound device \"" + device_ + "\": " + snd_strerror(rc);
    snd_pcm_close(pcm);
    return PlayResult::NoDevice;
  }
  // Chunks of about 50 ms: the stop flag is looked at between them.
  const sf_count_t chunkFrames = std::max<sf_count_t>(info.samplerate / 20, 1);
  std::vector<int16_t> chunk(static_cast<size_t>(chunkFrames * info.channels));
  PlayResult result = PlayResult::Played;
  int64_t played = 0;
  for (;;) {
    if (Stopping(stop)) {
      result = PlayResult::Stopped;
      break;
    }
    sf_count_t got = reader.Read(chunk.data(), chunkFrames);
    if (got <= 0) break;
    const int16_t* at = chunk.data();
    while (got > 0) {
      if (Stopping(stop)) break;
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, at, static_cast<snd_pcm_uframes_t>(got));
      // The device buffer is full: wait up to one poll interval for room, then write the same
      // frames again.
      if (n == -EAGAIN) {
        snd_pcm_wait(pcm, kPollMs);
        continue;
      }
      if (n < 0) {
        // Recovers quietly from underruns and suspends; a failed recovery ends the play as
        // NoDevice.
        if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
          error = std::string("sound device: ") + snd_strerror(static_cast<int>(n));
          result = PlayResult::NoDevice;
          break;
        }
        continue;
      }
      got -= n;
      played += n;
      at += n * info.channels;
    }
    // A stop seen inside the inner loop leaves result as Played; the outer loop's own check then
    // turns it into Stopped.
    if (result != PlayResult::Played) break;
  }
  if (result == PlayResult::Played) {
    // What is still buffered is at most the latency; let it finish.
    snd_pcm_nonblock(pcm, 0);
    snd_pcm_drain(pcm);
  } else {
    snd_pcm_drop(pcm);
  }
  snd_pcm_close(pcm);
  lastFrames_ = played;
  return result;
}

void FakeSoundPlayer::Hold(bool on) { hold_ = on; }

std::vector<FakeSoundPlayer::Request> FakeSoundPlayer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

PlayResult FakeSoundPlayer::PlayImage(const std::vector<uint8_t>& image, PlayFlags flags,
                                      const std::atomic<bool>& stop, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({image.data(), image.size(), flags});
  }
  if (fail_ != PlayResult::Played) {
    error = PlayResultText(fail_);
    return fail_;
  }
  ++playing_;
  PlayResult r = PlayResult::Played;
  // While held, the play keeps running until the stop flag is set, checking every 2 ms.
  while (hold_) {
    if (Stopping(stop)) {
      r = PlayResult::Stopped;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  uint64_t sum = 0;
  // A plain byte sum of the image, so tests can tell which image finished: bytes 1, 2, 3 give 6.
  for (uint8_t b : image) sum += b;
  lastEndSum_ = sum;
  --playing_;
  return r;
}
