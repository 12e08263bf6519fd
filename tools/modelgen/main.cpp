// ferrolux-modelgen: writes the show's models into a folder.
//   ferrolux-modelgen DIR     every model the scenes load (OBJ and COLLADA), see showModels.h
#include "showModels.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ferrolux-modelgen DIR\n";
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    std::cout << "ferrolux-modelgen: writing the models into " << argv[1] << "\n";
    std::string error;
    if (!writeShowModels(argv[1], std::cout, &error)) {
        std::cerr << "ferrolux-modelgen: " << error << "\n";
        return 1;
    }
    return 0;
}
