// grimspire-inspect SAVE: a read-only console inspector for a Grimspire save file.
#include <unistd.h>

#include <string>
#include <vector>

#include "program/program.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    grimspire::DescriptorInput input(STDIN_FILENO);
    grimspire::DescriptorOutput output(STDOUT_FILENO);
    grimspire::DescriptorOutput error(STDERR_FILENO);
    return grimspire::run_inspector(arguments, input, output, error,
                                    grimspire::Confinement::Sandbox);
}
