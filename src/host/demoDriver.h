// The demo driver: brings the subsystems up in order and runs the show until the music ends.
#pragma once

// Window, first picture, audio device and music. Ends the process on the failures that leave
// no show to run.
void startUp();

// Plays the music and presents frames until the music position passes the end mark, then logs
// "out of demo...".
void runMainLoop();
