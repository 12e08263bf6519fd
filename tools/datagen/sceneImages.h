// The scenes' pictures, drawn in the show's look: near-black grounds, the violet (121, 85, 255)
// palette and white highlights, with fine grain against banding. Every picture is deterministic.
//   zet_logo_ana.jpg   the show's logo, white strokes in a violet halo on black (an additive overlay)
//   zorblit_ana.jpg    the logo of the party the show is released at, the same way
//   bg_stripes.jpg     the kaleidoscope's background: soft diagonal violet stripes
//   box_light.png      the stairs' box: a glowing frame and grid; alpha holds the light
//   stair_light.png    the stairs' steps: red = the front light band, green = the back one,
//                      blue = the tread's grooves (the scene tints each band with its own light)
//   bg_purple.png      the destruction's sky sphere: a violet nebula with stars, wrapping in u
// The PNGs used with mipmaps have power-of-two sides; the JPEGs are 24-bit colour.
#pragma once

#include <string>

namespace sceneimages {

// Writes every picture above into the folder; false with the reason on the first failure.
bool writeSceneImages(const std::string& folder, std::string* error);

} // namespace sceneimages
