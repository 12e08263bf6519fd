// The kaleidoscope scene's post chain, logo overlay and "angel_post" pass.
#include "scenes/kaleido/kaleidoPost.h"

#include "report/engineAssert.h"
#include "post/post.h"
#include "scenes/common/cGuardedRenderTarget.h"
#include "scenes/common/sceneTracks.h"

namespace {

const char* const kAngelPost = "angel_post";

// Set until this copy of the plug-in has loaded "angel_post".
bool g_angelNotLoaded = true;

} // namespace

// The flag has static storage, so the program is loaded at most once per loaded copy of the
// plug-in, whichever caller asks first.
void kaleidoLoadAngelProgram(igfxContext* gfx) {
    if (g_angelNotLoaded) {
        gfx->loadProgram(kAngelPost, "data/shaders/post_angel.vert", "data/shaders/post_angel.frag");
        g_angelNotLoaded = false;
    }
}

void kaleidoAngelPass(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float a, float p) {
    // Sampling the texture that is being written is reported as an assertion; a null out skips the
    // check, and the pass runs either way.
    if (out != nullptr && tex == out->texture()) {
        reportAssertion("(in_tex != out_rt->texture()) ");
    }
    kaleidoLoadAngelProgram(gfx);
    post_pass(gfx, out, 0, kAngelPost, [&] {
        post_set_texture(gfx, kAngelPost, "tex0", tex);
        post_set_vector(gfx, kAngelPost, "time_s", post_vec(time));
        // Strength goes in y and position in z; x and w are zero.
        post_set_vector(gfx, kAngelPost, "parms", post_vec(0.0f, a, p, 0.0f));
    });
}

void kaleidoLogoOverlay(igfxContext* gfx, const Texture* under, PostTarget& out, float strength,
                        float overlaytex, const KaleidoPictures& pictures) {
    const bool event = overlaytex > 0.5f;
    const Texture* logo = event ? pictures.eventLogo : pictures.logo;
    // Example: a strength of 0.5 adds the event logo at 0.05 and the plain logo at 0.02.
    const float additive = strength * (event ? 0.1f : 0.04f);
    // The dodge result needs its own target because the add step reads it while writing out.
    cGuardedRenderTarget t = guardedTempTarget(gfx, 1);
    post_comp(gfx, logo, under, t.rt(), comp_dodge, strength, 1.0f);
    post_comp(gfx, logo, t.texture(), out, comp_add, additive, 1.0f);
    t.release();
}

void kaleidoPostChain(igfxContext* gfx, const cSceneTracks& tracks, float time, cGuardedRenderTarget& a,
                      const KaleidoPictures& pictures) {
    // Every pass reads one of a and b and writes the other, so no pass samples its own output.
    cGuardedRenderTarget b = guardedTempTarget(gfx, 1);

    const float sharpits = tracks("sharpits");
    const float sharpmono = tracks("sharpmono");
    post_sharpen(gfx, a.texture(), b.rt(), sharpits, 0.0125f, 0.8f, time, 0, sharpmono);

    if (tracks("renderbg") > 0.5f) {
        // The stripes go into a first and the sharpened picture is blended over them; otherwise
        // the sharpened picture simply goes back into a.
        a.rt()->bind(gfx, 3);
        post_copy(gfx, pictures.stripes);
        post_copy_blended(gfx, b.texture());
        a.rt()->unbind(gfx);
    } else {
        post_copy_to(gfx, b.texture(), a.rt());
    }

    // "fadeout" is the output white point in the levels' own 0..255 units: 255 leaves the picture as
    // it is, 0 is black.
    const levels_params fade = {0.0f, 255.0f, 1.0f, 0.0f, tracks("fadeout")};
    post_levels(gfx, a.texture(), b.rt(), &fade, time);
    post_fxaa(gfx, b.texture(), a.rt(), 1.0f);
    post_modulate_rnd(gfx, a.texture(), b.rt(), 1.125f, time);

    const float logoits = tracks("logoits");
    // Up to 0.003921569, zero included, the overlay is skipped but b is still copied into a, which
    // is where the glow pass reads.
    if (logoits > 0.003921569f) {
        kaleidoLogoOverlay(gfx, b.texture(), a.rt(), logoits, tracks("overlaytex"), pictures);
    } else {
        post_copy_to(gfx, b.texture(), a.rt());
    }

    const glow_levels glowLevels = {140.0f, 200.0f, 1.0f};
    const glow_weights glowWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    post_glow(gfx, a.texture(), b.rt(), &glowLevels, &glowWeights, time, 0.25f);
    const glow_levels streakLevels = {64.0f, 190.0f, 1.0f};
    const float streakDirection[2] = {1.0f, 0.0f};
    post_streaks_add(gfx, b.texture(), a.rt(), time, &streakLevels, 0.9f, streakDirection);

    const float angelits = tracks("angelits");
    const float angelpos = tracks("angelpos");
    kaleidoAngelPass(gfx, a.texture(), b.rt(), time, angelits, angelpos);

    // b holds the angel result, and it is drawn into whatever target is bound at this point.
    post_copy(gfx, b.texture());
    b.release();
    a.release();
}
