// A still of a triangle mesh for looking at models without the show: a software rasteriser with a
// depth buffer, the camera fitted to the mesh's bounds from above and in front, violet diffuse light
// with white highlights. Faces are drawn from both sides; where the camera sees the back of a face
// (its normal points away) it is drawn dark red, so inside-out and flipped faces show at once.
#pragma once

#include "cRgbImage.h"

#include <vector>

struct PreviewMesh {
    std::vector<float> positions; // 3 per vertex, world space
    std::vector<float> normals;   // 3 per vertex
    std::vector<uint32_t> indices;
};

// Draws the mesh into the panel of the picture that starts at column x0 and is `width` wide. All
// panels of one picture share `boundsOf` (min x, y, z, max x, y, z) so they frame alike.
void drawPreview(const PreviewMesh& mesh, const float boundsOf[6], cRgbImage& picture, int x0, int width);
// The bounds of the mesh's positions.
void previewBounds(const PreviewMesh& mesh, float bounds[6]);
