// The music player: the show's one music stream and its clock, over our audio layer.
// Loads the whole compressed file into memory, streams it paused and pre-buffered until the main
// loop starts output, and serves the playback position and the spectrum of what is heard.
#pragma once

#include "sound/audioLayer.h"

#include <cstdint>
#include <string>
#include <vector>

// Name of an error code of the audio layer ("BASS_ERROR_UNKNOWN" for codes without one).
const char* bassErrorName(int code);

class cSoundModule_bass {
public:
    cSoundModule_bass() = default;

    // Brings up the audio device; ends the process (code 0) when no device can be opened.
    void init(void* windowHandle);
    // Reads the file and creates the paused, pre-buffered stream. A file that is not a stream the
    // layer can play leaves the player without a channel and returns true (the show runs silent);
    // a file that cannot be read at all logs one line and returns false.
    bool load(const std::string& path);
    // Fills `*size` magnitudes of what is being heard; sizes are powers of two from 128 to 8192.
    void fetchSpectrum(float* destination, int32_t* size, bool windowed);

    // Music position in whole milliseconds; negative when there is no channel.
    int32_t positionMs() const;
    // Refills the playback buffer (once a frame).
    void update();
    void setVolume(float volume);

    AudioHandle channel() const { return m_channel; }
    uint64_t length() const { return m_length; }
    int32_t latency() const { return m_latency; }

    // Logs the layer's last error, if any, with the context, and carries on.
    static void checkBassError(const std::string& context);
    // Logs the message with the layer's last error code, releases the device and ends the process
    // with code 0.
    [[noreturn]] static void fatalBassError(const std::string& message);

private:
    AudioHandle m_channel = 0;
    uint64_t m_length = 0;
    int32_t m_latency = -1;
    std::vector<uint8_t> m_fileData; // the stream plays from this memory for the whole run
};
