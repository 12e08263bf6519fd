// Rendering the show offline: after the usual start-up (on a hidden, possibly off-screen window,
// without the audio device) every kept frame is drawn at its fixed time, read back without stalling
// the drawing (two pixel buffers, and a writer thread that encodes), and written to a video, PNG
// files or a contact sheet. Shows progress on the terminal and ends with a timing table.
#pragma once

#include "host/captureOptions.h"

#include <cstdio>

// Checks and makes the output's folder before anything starts: false after one line on `terminal`.
bool prepareCaptureOutput(const CaptureOptions& options, FILE* terminal);

// Runs the whole capture; returns the exit code (0 when every frame was written).
int runCapture(const CaptureOptions& options, FILE* terminal);
