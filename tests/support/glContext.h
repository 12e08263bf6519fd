// A real GL context for tests that look at pixels: a small window on the X server named by DISPLAY
// (Xvfb in the test scripts) with the GL table loaded. One per test process.
#pragma once

#include <cstdint>
#include <vector>

// Creates the window and context on first use and makes it current; fails the test without a display.
// Returns false when no context could be made.
bool ensureGlContext(int width = 64, int height = 64);

// Presents the back buffer (rarely needed: tests read the back buffer directly).
void swapGlContext();

// RGBA bytes of the framebuffer region, bottom row first.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);
