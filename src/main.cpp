// grimspire-inspect SAVE: a read-only console inspector for a Grimspire save file.
#include <iostream>
#include <string>
#include <vector>

#include "console/console_io.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return grimspire::run_inspector(arguments, std::cin, std::cout);
}
