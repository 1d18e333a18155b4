#pragma once
// Values of the whole process, written once on the main thread before the
// message loop runs and read by every thread afterwards.

#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/toolkit.h"

#include <cstdint>
#include <memory>

// The one literal in its four roles: client window class, profile application,
// resource module and toolkit header name.
inline constexpr char AppName[] = "QORFtp";

struct ProcessValues {
    platform::Profile* Profile = nullptr;
    const platform::ResourceModule* ResourceModule = nullptr;
    platform::Frame* FrameWindow = nullptr;
    platform::WindowHandle ClientWindow = nullptr;
    platform::HelpInstance* HelpInstance = nullptr;

    // Start-up options.
    char IncludePath[260] = {};
    char DriveRestriction[260] = {};
    std::uint32_t SkipNetworkDrives = 0;
    std::uint32_t KeepListingFile = 0;

    // Words handed to the toolkit; the program never writes them.
    std::uint32_t LayoutWord = 0;
    std::uint32_t ToolkitSharedWord = 0;
};

ProcessValues& processValues();

// Loads a string of the resource module (empty when there is no module).
std::string loadString(std::uint32_t id);
