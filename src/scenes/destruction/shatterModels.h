// The destruction scene's imported models: twelve greetings that shatter under their own animation
// tracks and three instances of one tower, each with the world matrix of every node at its current
// animation time. Kept apart from the scene helpers' headers (the import declares its own Matrix4):
// matrices cross this boundary as 16 column-major floats.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class igfxContext;

constexpr int kGreetingCount = 12;
constexpr int kTowerCount = 3;
constexpr const char* kTowerPath = "data/models/Tower_01.DAE";

using NodeMatrix = std::array<float, 16>;

// "data/models/Greet_" + the greeting's code + ".DAE".
const char* greetingPath(int greeting);

// Imports the twelve greetings and the tower through the context's scene cache and uploads their
// meshes. Later calls return at once. False (with one error line each) when a scene is missing.
bool loadShatterModels(igfxContext* gfx);

// The root transform every node of a greeting or tower instance is placed under.
void setGreetingPlacement(int greeting, const NodeMatrix& placement);
void setTowerPlacement(int instance, const NodeMatrix& placement);

// Evaluates the greeting's node matrices at t when t differs from the last time evaluated (the
// cache starts unset, so the first call always evaluates). True when it evaluated.
bool updateGreeting(int greeting, float t);
// The towers follow their times every frame.
void updateTower(int instance, float t);

// Draws every piece (mesh) of a greeting or tower instance with its buffers bound by mask (1 << kind):
// setPiece gets the piece's node matrix before each draw.
using PieceUniforms = std::function<void(const float* nodeMatrix)>;
void drawGreeting(igfxContext* gfx, int greeting, uint32_t mask, const PieceUniforms& setPiece);
void drawTower(igfxContext* gfx, int instance, uint32_t mask, const PieceUniforms& setPiece);

// Vertex-attribute masks: positions only (the depth passes), positions and normals (the lit passes).
constexpr uint32_t kMaskPositions = 1u << 0;
constexpr uint32_t kMaskLit = (1u << 0) | (1u << 1);

// Forgets every model, matrix and cached time, so a test can load its own scenes.
void resetShatterModelsForTests();
