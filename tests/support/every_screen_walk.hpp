// Keys that take a session through every screen of the program once, then Exit.
#pragma once

#include <string>

namespace grimspire::testing {

// Meant for the demo save, whose files 1 and 5 are in use: file 1 has every page opened (a card
// of each kind, the first item of every inventory class, the relics), then file 5 is chosen for
// its checksum warning.
inline std::string every_screen_keys() {
    std::string keys = "1\n1\n2\n\n3\n\n4\n1\n\nb\n\n\n5\n";
    for (char inventory_class = '1'; inventory_class <= '8'; ++inventory_class) {
        keys += std::string(1, inventory_class) + "\n1\n\n\n";
    }
    return keys + "9\n\n\n6\n\n1\n5\n6\n\n7\n";
}

}  // namespace grimspire::testing
