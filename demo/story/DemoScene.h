#pragma once

// Scene markers: each scene of the sample game announces itself on the
// debugger output ("demo: scene <name>"), which a developer's debugger shows
// and which the unattended tour of scripts/run-demo.sh reads (Wine's
// debugstr channel) to know what is on screen before it clicks on.
#include <windows.h>

#include <string>

namespace demo_scene {

inline void announce(const char* name)
{
    OutputDebugStringA(("demo: scene " + std::string(name) + "\n").c_str());
}

} // namespace demo_scene
