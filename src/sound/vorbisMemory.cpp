// Memory callbacks for libvorbisfile: reads never run past the bytes, seeks outside them fail.
#include "sound/vorbisMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

size_t memoryRead(void* destination, size_t size, size_t count, void* source) {
    auto* file = static_cast<VorbisMemoryFile*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t items = std::min(count, (file->size - file->position) / size);
    std::memcpy(destination, file->data + file->position, items * size);
    file->position += items * size;
    return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<VorbisMemoryFile*>(source);
    const auto size = static_cast<ogg_int64_t>(file->size);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(file->position);
    } else if (whence == SEEK_END) {
        base = size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (offset < -base || offset > size - base) {
        return -1;
    }
    file->position = static_cast<size_t>(base + offset);
    return 0;
}

long memoryTell(void* source) { return static_cast<long>(static_cast<VorbisMemoryFile*>(source)->position); }

} // namespace

int openVorbisMemory(VorbisMemoryFile* file, OggVorbis_File* decoder) {
    const ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    return ov_open_callbacks(file, decoder, nullptr, 0, callbacks);
}
