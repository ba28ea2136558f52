// make-demo-save PATH: writes the demo save file that the README starts the inspector on.
#include <exception>
#include <iostream>

#include "fixture/save_fixture.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-demo-save PATH\n";
        return 2;
    }
    try {
        grimspire::fixture::write_file(argv[1], grimspire::fixture::demo_save().bytes());
    } catch (const std::exception& error) {
        std::cerr << "make-demo-save: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
