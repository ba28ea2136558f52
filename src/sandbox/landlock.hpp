// The Landlock layer of the sandbox, apart from the seccomp filter that follows it, so that the
// tests can apply it alone.
#pragma once

#include <cstdint>

namespace grimspire::sandbox::landlock {

// What the process may still open once restricted: nothing, any file for reading only, or for
// reading only the files beneath one folder.
enum class Opening : std::uint8_t {
    Nothing,
    ReadOnlyAnywhere,
    ReadOnlyBeneath,
};

// Restricts the process, for the rest of its life, to `opening`, with every right of the running
// kernel's Landlock ABI handled: no file written, truncated, made, removed, renamed or linked,
// no directory listed, nothing executed, no TCP port bound or connected to, no signal sent and no
// abstract socket reached outside the process. The caller has made sure the process can gain no
// privileges (PR_SET_NO_NEW_PRIVS). Gives 0, or the errno of the call that failed; 0 also where
// the kernel has no Landlock, which then restricts nothing.
// With ReadOnlyBeneath, `folder` names the folder.
int restrict_self(Opening opening, const char* folder = nullptr);

}  // namespace grimspire::sandbox::landlock
