// ferrolux-tool: the show author's command-line tool. One program, one subcommand per subject.
#include "modelCommand.h"
#include "musicCommand.h"
#include "tracksCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "tracks") {
        return runTracksCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "music") {
        return runMusicCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "model") {
        return runModelCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    if (!args.empty() && args[0] == "scene") {
        return runSceneCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    std::cerr << "usage: ferrolux-tool SUBJECT COMMAND ...\n" << kTracksUsage << kMusicUsage << kModelUsage;
    return args.empty() || args[0] == "--help" || args[0] == "-h" ? (args.empty() ? 2 : 0) : 2;
}
