// ferrolux-datagen: writes the generated files of the show's data folder.
//   ferrolux-datagen music OUT.ogg   the placeholder music track
#include "placeholder_music.h"
#include "vorbis_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: ferrolux-datagen music OUT.ogg\n");
    return 2;
}

int writeMusic(const std::string& path) {
    std::printf("ferrolux-datagen: synthesising %.1f s of music\n", kPlaceholderSeconds);
    const std::vector<float> frames = synthesisePlaceholderMusic();
    std::printf("ferrolux-datagen: encoding %s\n", path.c_str());
    VorbisSettings settings;
    settings.rate = kPlaceholderRate;
    settings.channels = 2;
    settings.quality = 0.4f;
    std::string error;
    if (!writeVorbisFile(path, frames, settings, &error)) {
        std::fprintf(stderr, "ferrolux-datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "music") == 0) {
        return writeMusic(argv[2]);
    }
    return usage();
}
