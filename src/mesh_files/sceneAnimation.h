// Evaluating imported node animations: the key search and interpolation shared by the import's
// resampling and by playback, the local matrix of a channel at a time, and the world matrix of every
// node for a normalised animation time under a root matrix.
#pragma once

#include "mesh_files/cImportedScene.h"

#include <cstddef>
#include <vector>

// The two keys around t and the weight of the second: i is the last key not after t (the first key
// when t comes before all of them), j the one after it (or i again at the end).
struct KeyPair {
    size_t i = 0;
    size_t j = 0;
    float f = 1.0f;
};

// times holds count >= 1 values. f is clamped to 0..1 and is 1 whenever the two keys coincide in
// index or in time, so it is never NaN.
KeyPair findKeys(const float* times, size_t count, float t);

// Spherical interpolation of two quaternions (any consistent component order), not renormalised.
void slerp(const float* a, const float* b, float f, float* out);

// Named apart from the scene helpers' identityMatrix: plug-ins link both libraries.
Matrix4 identityTransform();
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// translation(p) * scaling(s) * rotation(q), q as x, y, z, w.
Matrix4 composeTransform(const float* p, const float* s, const float* q);

// The channel's transform at normalised time t; the rest transform stands in for an incomplete one.
Matrix4 channelTransform(const SceneChannel& channel, float t, const Matrix4& rest);
// The node's local matrix at t: its channel when it has one, else its rest transform.
Matrix4 localNodeMatrix(const cImportedScene& scene, size_t node, float t);

// One world matrix per node: root * ancestors ... * local, each evaluated at t.
void nodeMatrices(const cImportedScene& scene, const Matrix4& root, float t, std::vector<Matrix4>& out);
