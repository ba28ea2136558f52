// grimspire-inspect SAVE: a read-only console inspector for a Grimspire save file.
#include <unistd.h>

#include <string>
#include <vector>

#include "program/program.hpp"
#include "sandbox/sandbox.hpp"

int main(int argc, char** argv) {
    // Nothing a parent left open is held a moment longer than it takes to start.
    grimspire::sandbox::close_inherited_descriptors();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    grimspire::DescriptorInput input(STDIN_FILENO);
    grimspire::DescriptorOutput output(STDOUT_FILENO);
    grimspire::DescriptorOutput error(STDERR_FILENO);
    return grimspire::run_inspector(arguments, input, output, error,
                                    grimspire::Confinement::Sandbox);
}
