// The music player over the audio layer, with its log lines.
#include "sound/cSoundModule_bass.h"

#include "host/fileHelpers.h"
#include "sound/cSpectrumAnalyzer.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

struct ErrorName {
    int code;
    const char* name;
};

constexpr ErrorName kErrorNames[] = {
    {0, "BASS_OK"},
    {1, "BASS_ERROR_MEM"},
    {2, "BASS_ERROR_FILEOPEN"},
    {3, "BASS_ERROR_DRIVER"},
    {4, "BASS_ERROR_BUFLOST"},
    {5, "BASS_ERROR_HANDLE"},
    {6, "BASS_ERROR_FORMAT"},
    {7, "BASS_ERROR_POSITION"},
    {8, "BASS_ERROR_INIT"},
    {9, "BASS_ERROR_START"},
    {14, "BASS_ERROR_ALREADY"},
    {18, "BASS_ERROR_NOCHAN"},
    {19, "BASS_ERROR_ILLTYPE"},
    {20, "BASS_ERROR_ILLPARAM"},
    {21, "BASS_ERROR_NO3D"},
    {22, "BASS_ERROR_NOEAX"},
    {23, "BASS_ERROR_DEVICE"},
    {24, "BASS_ERROR_NOPLAY"},
    {25, "BASS_ERROR_FREQ"},
    {27, "BASS_ERROR_NOTFILE"},
    {29, "BASS_ERROR_NOHW"},
    {31, "BASS_ERROR_EMPTY"},
    {32, "BASS_ERROR_NONET"},
    {33, "BASS_ERROR_CREATE"},
    {34, "BASS_ERROR_NOFX"},
    {37, "BASS_ERROR_NOTAVAIL"},
    {38, "BASS_ERROR_DECODE"},
    {39, "BASS_ERROR_DX"},
    {40, "BASS_ERROR_TIMEOUT"},
    {41, "BASS_ERROR_FILEFORM"},
    {42, "BASS_ERROR_SPEAKER"},
    {43, "BASS_ERROR_VERSION"},
    {44, "BASS_ERROR_CODEC"},
    {45, "BASS_ERROR_ENDED"},
    {46, "BASS_ERROR_BUSY"},
};

constexpr const char* kLoadContext = "cSoundModule_bass::load";
constexpr int kDeviceRate = 44100;
constexpr int kUpdatePeriodMs = 15;
constexpr int kUpdateThreads = 2;

// The FFT request for a number of magnitudes; 0 for a size the layer does not offer.
uint32_t fftFlagForSize(int32_t size) {
    switch (size) {
    case 128:
        return AUDIO_DATA_FFT256;
    case 256:
        return AUDIO_DATA_FFT512;
    case 512:
        return AUDIO_DATA_FFT1024;
    case 1024:
        return AUDIO_DATA_FFT2048;
    case 2048:
        return AUDIO_DATA_FFT4096;
    case 4096:
        return AUDIO_DATA_FFT8192;
    case 8192:
        return AUDIO_DATA_FFT16384;
    default:
        return 0;
    }
}

} // namespace

const char* bassErrorName(int code) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "BASS_ERROR_UNKNOWN";
}

void cSoundModule_bass::checkBassError(const std::string& context) {
    const int code = audio_ErrorGetCode();
    if (code != 0) {
        std::cerr << "# ERRR: whoops, bass failed " << context << ". Errorcode: " << code << " "
                  << bassErrorName(code) << std::endl;
    }
}

void cSoundModule_bass::fatalBassError(const std::string& message) {
    std::cerr << "## ERRR: bass: Error(" << audio_ErrorGetCode() << "): " << message << std::endl;
    const std::string reason = audio_GetDriverError();
    if (!reason.empty()) {
        std::cerr << "##        " << reason << std::endl;
    }
    audio_Free();
    std::exit(0);
}

void cSoundModule_bass::init(void* windowHandle) {
    if ((audio_GetVersion() >> 16) != AUDIO_VERSION) {
        std::cerr << "## ERRR: BASS compile-time vs run-time version mismatch" << std::endl;
        return;
    }
    if (!audio_Init(1, kDeviceRate, AUDIO_DEVICE_LATENCY, windowHandle, nullptr)) {
        fatalBassError("Can't initialize device");
    }
}

bool cSoundModule_bass::load(const std::string& givenPath) {
    const std::string path = makeAbsolutePath(givenPath);

    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : std::streamoff(-1);
    if (size < 0) {
        std::cerr << "## ERRR: can't read music file \"" << path << "\"" << std::endl;
        return false;
    }
    m_fileData.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(m_fileData.data()), size)) {
        std::cerr << "## ERRR: can't read music file \"" << path << "\"" << std::endl;
        return false;
    }

    const int updatePeriod = audio_GetConfig(AUDIO_CONFIG_UPDATEPERIOD);
    AudioInfo info;
    audio_GetInfo(&info);
    const int buffering = 10 * (static_cast<int>(info.minbuf) + updatePeriod);
    audio_SetConfig(AUDIO_CONFIG_BUFFER, buffering);
    std::cout << "# bass buffering " << buffering << "ms" << std::endl;

    if (!audio_SetConfig(AUDIO_CONFIG_UPDATEPERIOD, kUpdatePeriodMs)) {
        std::cerr << "# WARN in " << kLoadContext << " error setting BASS_CONFIG_UPDATEPERIOD!" << std::endl;
    }
    if (!audio_SetConfig(AUDIO_CONFIG_UPDATETHREADS, kUpdateThreads)) {
        std::cerr << "# ERRR in " << kLoadContext << " error setting BASS_CONFIG_UPDATETHREADS!" << std::endl;
    }

    m_channel = audio_StreamCreateFile(true, m_fileData.data(), 0, m_fileData.size(), AUDIO_STREAM_PRESCAN);
    checkBassError("");

    if (m_channel != 0) {
        m_length = audio_ChannelGetLength(m_channel, AUDIO_POS_BYTE);
        std::cout << "# bass streaming file \"" << path << "\" [size: " << m_length << " bytes]";
    } else {
        std::cerr << "# bass didn't recognize the filetype: \"" << path << "\"" << std::endl;
    }

    if (m_length != 0) {
        const auto seconds = static_cast<int64_t>(audio_ChannelBytes2Seconds(m_channel, m_length));
        std::cout << "# [length: " << seconds / 60 << "m" << seconds % 60 << "s]" << std::endl;
    } else {
        std::cout << std::endl;
    }

    // Output is paused first as well: otherwise a device callback between starting the channel and
    // pausing could already play a buffer of the music, and the show would not begin at time 0.
    audio_Pause();
    audio_ChannelUpdate(m_channel, 0);
    audio_ChannelPlay(m_channel, true);
    audio_Pause();

    if (m_latency == -1) {
        AudioInfo latest;
        if (audio_GetInfo(&latest)) {
            m_latency = static_cast<int32_t>(latest.latency);
        }
    }
    std::cout << "# info: bass latency: " << m_latency << "ms" << std::endl;
    return true;
}

void cSoundModule_bass::fetchSpectrum(float* destination, int32_t* size, bool windowed) {
    const uint32_t fft = fftFlagForSize(*size);
    if (fft == 0) {
        std::cerr << kFftWindowError << std::endl;
        return;
    }
    const uint32_t flags = fft | AUDIO_DATA_FLOAT | (windowed ? 0u : AUDIO_DATA_FFT_NOWINDOW);
    audio_ChannelGetData(m_channel, destination, flags);
}

int32_t cSoundModule_bass::positionMs() const {
    const uint64_t bytes = audio_ChannelGetPosition(m_channel, AUDIO_POS_BYTE);
    const double seconds = audio_ChannelBytes2Seconds(m_channel, bytes);
    return static_cast<int32_t>(seconds * 1000.0);
}

void cSoundModule_bass::update() { audio_ChannelUpdate(m_channel, 0); }

void cSoundModule_bass::setVolume(float volume) {
    audio_ChannelSetAttribute(m_channel, AUDIO_ATTRIB_VOL, volume);
}
