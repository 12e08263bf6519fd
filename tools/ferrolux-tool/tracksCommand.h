// `ferrolux-tool tracks ...`: compile sync sheets into track files, dump track files back to sheets,
// evaluate tracks as the show does, and plot them over the show's bar grid.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// args are the words after "tracks". Returns the process exit code.
int runTracksCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kTracksUsage;
