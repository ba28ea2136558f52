// The installed release program is a static PIE: the kernel loads it, and the C library linked
// into it, at a new address each run, so that an attacker cannot know where its code lies.
#include <gtest/gtest.h>
#include <sys/personality.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture/save_fixture.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

// Where the first mapping of `program` starts in a /proc/PID/maps text; 0 if it has none.
std::uintptr_t load_address(const std::string& maps, const std::string& program) {
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        const auto path = line.find('/');
        if (path != std::string::npos && line.substr(path) == program) {
            return std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        }
    }
    return 0;
}

// Why addresses would not change here whatever the program is: randomisation turned off for
// the machine (kernel.randomize_va_space) or for this process and its children (setarch -R,
// a debugger).
std::string randomisation_off() {
    std::ifstream setting("/proc/sys/kernel/randomize_va_space");
    int level = -1;
    if (setting >> level && level == 0) return "kernel.randomize_va_space is 0";
    if ((personality(0xffffffff) & ADDR_NO_RANDOMIZE) != 0) {
        return "this process runs with ADDR_NO_RANDOMIZE";
    }
    return "";
}

TEST(ReleaseProgramTest, LoadsAtANewAddressEachRun) {
    if (const std::string reason = randomisation_off(); !reason.empty()) {
        GTEST_SKIP() << "address-space randomisation is off: " << reason;
    }
    fixture::SaveFixture save;
    save.slots[0] = fixture::slot_in_use();
    const TempSaveFile file(save.bytes());
    const std::string program = std::filesystem::canonical(GRIMSPIRE_INSPECT_BINARY);

    std::uintptr_t addresses[2] = {};
    for (std::uintptr_t& address : addresses) {
        InspectorProcess inspector({file.path()});
        // Waiting for its first answer, the program is loaded and has read the save.
        ASSERT_TRUE(inspector.read_until(main_menu(1))) << inspector.transcript();
        address = load_address(inspector.memory_map(), program);
        ASSERT_NE(address, 0u) << program << " is not in its own memory map:\n"
                               << inspector.memory_map();
        ASSERT_TRUE(inspector.send("7\n"));
        ASSERT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.exit_status(), 0);
    }
    EXPECT_NE(addresses[0], addresses[1]) << std::hex << "both runs at 0x" << addresses[0];
}

}  // namespace
}  // namespace grimspire::testing
