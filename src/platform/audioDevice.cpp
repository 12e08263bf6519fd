// SDL2 implementation of the audio device and the sample-format converter.
#include "platform/audioDevice.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace platform {

namespace {

SDL_AudioDeviceID g_device = 0;
AudioCallback g_callback = nullptr;
void* g_user = nullptr;
int g_channels = 0;

void sdlCallback(void* /*userdata*/, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * g_channels);
    g_callback(g_user, reinterpret_cast<float*>(stream), frames);
}

} // namespace

bool openAudioDevice(int rate, int channels, AudioCallback callback, void* user, AudioDeviceInfo* info,
                     std::string* error) {
    if (g_device != 0) {
        *error = "audio device already open";
        return false;
    }
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    g_callback = callback;
    g_user = user;
    g_channels = channels;

    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = sdlCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for us when the hardware wants another format.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    info->rate = have.freq;
    info->channels = have.channels;
    info->bufferFrames = have.samples;
    return true;
}

void pauseAudioDevice(bool pause) {
    if (g_device != 0) {
        SDL_PauseAudioDevice(g_device, pause ? 1 : 0);
    }
}

void closeAudioDevice() {
    if (g_device != 0) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

cAudioConverter::~cAudioConverter() {
    if (m_stream != nullptr) {
        SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(m_stream));
    }
}

bool cAudioConverter::open(int srcRate, int srcChannels, int dstRate, int dstChannels, std::string* error) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(srcChannels), srcRate,
                                                 AUDIO_F32SYS, static_cast<Uint8>(dstChannels), dstRate);
    if (stream == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    if (m_stream != nullptr) {
        SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(m_stream));
    }
    m_stream = stream;
    m_srcChannels = srcChannels;
    m_dstChannels = dstChannels;
    return true;
}

bool cAudioConverter::put(const int16_t* frames, int count) {
    const int bytes = count * m_srcChannels * static_cast<int>(sizeof(int16_t));
    return SDL_AudioStreamPut(static_cast<SDL_AudioStream*>(m_stream), frames, bytes) == 0;
}

void cAudioConverter::flush() { SDL_AudioStreamFlush(static_cast<SDL_AudioStream*>(m_stream)); }

void cAudioConverter::clear() { SDL_AudioStreamClear(static_cast<SDL_AudioStream*>(m_stream)); }

int cAudioConverter::get(float* out, int count) {
    const int frameBytes = m_dstChannels * static_cast<int>(sizeof(float));
    const int got = SDL_AudioStreamGet(static_cast<SDL_AudioStream*>(m_stream), out, count * frameBytes);
    return got > 0 ? got / frameBytes : 0;
}

int cAudioConverter::availableFrames() const {
    const int frameBytes = m_dstChannels * static_cast<int>(sizeof(float));
    return SDL_AudioStreamAvailable(static_cast<SDL_AudioStream*>(m_stream)) / frameBytes;
}

} // namespace platform
