// Ogg Vorbis decoding from bytes in memory: the read/seek/tell callbacks libvorbisfile needs, shared
// by the audio layer, the composer's level check and the music tool.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

struct VorbisMemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Opens `decoder` over the bytes of `file`; 0 on success, else libvorbisfile's error code (the
// decoder is then not open). The bytes and the file record must outlive the decoder.
int openVorbisMemory(VorbisMemoryFile* file, OggVorbis_File* decoder);
