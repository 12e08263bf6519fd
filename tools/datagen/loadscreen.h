// The loading picture of the show: a title card in the show's violet palette, 1920×817 (the 2.35:1
// letterbox), the title in glowing strokes above the middle line where the progress bar runs.
#pragma once

#include <string>

// Writes the picture as a JPEG; false with a reason on failure.
bool writeLoadscreen(const std::string& path, std::string* error);
