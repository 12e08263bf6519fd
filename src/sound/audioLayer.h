// Our audio layer: a small streaming library with one operation per call the music player needs.
// Output goes through the platform's audio device (float stereo at the rate given to audio_Init);
// streams decode Ogg Vorbis from memory or from a file with libvorbisfile; positions and lengths
// are bytes of 16-bit PCM at the stream's own rate and channel count.
//
// Every call sets the last error code (audio_ErrorGetCode), 0 on success. The codes are the ones
// the player's error-name table knows. Calls come from one thread; the device callback runs on
// its own thread and shares the stream state with the calls under one lock.
#pragma once

#include <cstdint>

using AudioHandle = uint32_t;

// Version of this layer: the high 16 bits are compared with the version the player was built for.
constexpr uint32_t AUDIO_VERSION = 0x0204;
constexpr uint32_t AUDIO_VERSION_FULL = (AUDIO_VERSION << 16) | 0x0001;

enum AudioErrorCode : int {
    AUDIO_OK = 0,
    AUDIO_ERROR_MEM = 1,
    AUDIO_ERROR_FILEOPEN = 2,
    AUDIO_ERROR_DRIVER = 3,
    AUDIO_ERROR_HANDLE = 5,
    AUDIO_ERROR_FORMAT = 6,
    AUDIO_ERROR_POSITION = 7,
    AUDIO_ERROR_INIT = 8,
    AUDIO_ERROR_START = 9,
    AUDIO_ERROR_ALREADY = 14,
    AUDIO_ERROR_ILLTYPE = 19,
    AUDIO_ERROR_ILLPARAM = 20,
    AUDIO_ERROR_DEVICE = 23,
    AUDIO_ERROR_NOPLAY = 24,
    AUDIO_ERROR_NOTAVAIL = 37,
    AUDIO_ERROR_DECODE = 38,
    AUDIO_ERROR_FILEFORM = 41,
    AUDIO_ERROR_ENDED = 45,
    AUDIO_ERROR_UNKNOWN = -1,
};

// audio_Init flags
constexpr uint32_t AUDIO_DEVICE_LATENCY = 0x100; // measure the output latency at init

// audio_GetConfig / audio_SetConfig options
enum AudioConfigOption : int {
    AUDIO_CONFIG_BUFFER = 0,        // ms of decoded audio kept ahead of the device (10 ... 5000)
    AUDIO_CONFIG_UPDATEPERIOD = 1,  // ms between buffer refills (0, or 5 ... 100)
    AUDIO_CONFIG_UPDATETHREADS = 2, // refill threads (0 ... 8); refills also happen on demand
};

struct AudioInfo {
    uint32_t minbuf = 0;  // smallest useful buffer, ms: one device callback
    uint32_t latency = 0; // output delay, ms (0 unless measured at init)
    uint32_t freq = 0;    // device rate
};

// Stream flags
constexpr uint32_t AUDIO_STREAM_PRESCAN = 0x20000; // accepted: lengths are always exact here

// Position modes
constexpr uint32_t AUDIO_POS_BYTE = 0;

// Attributes
constexpr uint32_t AUDIO_ATTRIB_VOL = 2;

// audio_ChannelGetData: AUDIO_DATA_AVAILABLE (no buffer needed) answers how much decoded data waits
// in the playback buffer, in bytes of 16-bit frames at the stream's rate; an FFT request is
// AUDIO_DATA_FFT<N>, N samples giving N/2 float magnitudes.
constexpr uint32_t AUDIO_DATA_AVAILABLE = 0;
constexpr uint32_t AUDIO_DATA_FFT = 0x80000000u;
constexpr uint32_t AUDIO_DATA_FFT_SIZE_MASK = 0x0000000Fu; // log2(N) - 8
constexpr uint32_t AUDIO_DATA_FFT256 = AUDIO_DATA_FFT | 0;
constexpr uint32_t AUDIO_DATA_FFT512 = AUDIO_DATA_FFT | 1;
constexpr uint32_t AUDIO_DATA_FFT1024 = AUDIO_DATA_FFT | 2;
constexpr uint32_t AUDIO_DATA_FFT2048 = AUDIO_DATA_FFT | 3;
constexpr uint32_t AUDIO_DATA_FFT4096 = AUDIO_DATA_FFT | 4;
constexpr uint32_t AUDIO_DATA_FFT8192 = AUDIO_DATA_FFT | 5;
constexpr uint32_t AUDIO_DATA_FFT16384 = AUDIO_DATA_FFT | 6;
constexpr uint32_t AUDIO_DATA_FFT_NOWINDOW = 0x20; // no Hann window before the transform
constexpr uint32_t AUDIO_DATA_FLOAT = 0x40000000u; // magnitudes as floats (the only form offered)

constexpr uint64_t AUDIO_INVALID_POSITION = ~uint64_t{0};

uint32_t audio_GetVersion();
// device 1 or -1: the default output device. window and clsid are accepted and unused.
bool audio_Init(int device, uint32_t freq, uint32_t flags, void* window, const void* clsid);
int audio_GetConfig(int option);
bool audio_SetConfig(int option, int value);
bool audio_GetInfo(AudioInfo* info);
// mem true: `file` points at `length` bytes that must outlive the stream; false: `file` is a path.
AudioHandle audio_StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length, uint32_t flags);
int audio_ErrorGetCode();
uint64_t audio_ChannelGetLength(AudioHandle handle, uint32_t mode);
double audio_ChannelBytes2Seconds(AudioHandle handle, uint64_t bytes);
uint64_t audio_ChannelGetPosition(AudioHandle handle, uint32_t mode);
// Decodes ahead until the configured buffer length is ready (lengthMs 0) or lengthMs more.
bool audio_ChannelUpdate(AudioHandle handle, uint32_t lengthMs);
bool audio_ChannelPlay(AudioHandle handle, bool restart);
bool audio_Pause();
bool audio_Start();
bool audio_ChannelSetAttribute(AudioHandle handle, uint32_t attrib, float value);
bool audio_ChannelGetAttribute(AudioHandle handle, uint32_t attrib, float* value);
// Returns the number of bytes written (or buffered, for AUDIO_DATA_AVAILABLE), or -1.
int32_t audio_ChannelGetData(AudioHandle handle, void* buffer, uint32_t flags);
bool audio_Free();
// Why the last audio_Init could not open the device, in the driver's words; "" when it could.
const char* audio_GetDriverError();
