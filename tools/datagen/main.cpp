// ferrolux-datagen: writes the generated files of the show's data folder.
//   ferrolux-datagen textures DIR    DIR/default_white.png and DIR/default_black.png
//   ferrolux-datagen effects DIR     DIR/vignette02.png and DIR/noise.png (post-effect pictures)
//   ferrolux-datagen loadscreen FILE.jpg   the loading picture (the show's title card)
//   ferrolux-datagen scenes DIR      the scenes' pictures (logos, backgrounds, light maps)
#include "defaultTextures.h"
#include "effectTextures.h"
#include "loadscreen.h"
#include "sceneImages.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: ferrolux-datagen textures DIR\n"
                         "       ferrolux-datagen effects DIR\n"
                         "       ferrolux-datagen loadscreen FILE.jpg\n"
                         "       ferrolux-datagen scenes DIR\n");
    return 2;
}

int writeTextures(const std::string& folder) {
    std::printf("ferrolux-datagen: writing the default textures into %s\n", folder.c_str());
    std::string error;
    if (!defaulttextures::writeDefaultTextures(folder, &error)) {
        std::fprintf(stderr, "ferrolux-datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int writeEffectTextures(const std::string& folder) {
    std::printf("ferrolux-datagen: writing the post-effect textures into %s\n", folder.c_str());
    std::string error;
    if (!effecttextures::writeEffectTextures(folder, &error)) {
        std::fprintf(stderr, "ferrolux-datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int writeSceneImages(const std::string& folder) {
    std::printf("ferrolux-datagen: drawing the scenes' pictures into %s\n", folder.c_str());
    std::string error;
    if (!sceneimages::writeSceneImages(folder, &error)) {
        std::fprintf(stderr, "ferrolux-datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "loadscreen") == 0) {
        std::printf("ferrolux-datagen: drawing the loading picture %s\n", argv[2]);
        std::string error;
        if (!writeLoadscreen(argv[2], &error)) {
            std::fprintf(stderr, "ferrolux-datagen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "textures") == 0) {
        return writeTextures(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "effects") == 0) {
        return writeEffectTextures(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "scenes") == 0) {
        return writeSceneImages(argv[2]);
    }
    return usage();
}
