// The scenes' pictures through the texture cache on a real driver, with the options each scene loads
// them with: the kaleidoscope's without mipmaps, the stairs' and the sky's with mipmaps (which the
// cache keeps only for power-of-two sides).
#include "gfx/textures.h"

#include "support/glContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneTextures, EveryPictureLoadsWithItsScenesOptions) {
    ASSERT_TRUE(ensureGlContext(64, 64));
    const struct Case {
        const char* path;
        int32_t mipmap;
    } cases[] = {
        {"data/textures/zet_logo_ana.jpg", 0}, {"data/textures/zorblit_ana.jpg", 0},
        {"data/textures/bg_stripes.jpg", 0},   {"data/textures/box_light.png", 1},
        {"data/textures/stair_light.png", 1},  {"data/textures/bg_purple.png", 1},
    };
    constexpr int32_t kClampToEdge = 2;
    cTextureCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Texture* texture =
            cache.loadTexture(std::string(FERROLUX_RUN_DIR) + "/" + c.path, c.mipmap, kClampToEdge, 0, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->name, 0u);
        EXPECT_GT(texture->width, 0);
        EXPECT_GT(texture->height, 0);
    }
}

} // namespace
