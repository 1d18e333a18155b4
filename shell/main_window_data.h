#pragma once
// The client window's instance data: one per process, allocated at WM_CREATE and
// kept until the process ends. Dialogs get it as their creation parameter and
// every worker as its only argument.

#include "platform/container.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "platform/toolkit.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>

struct MainWindowData {
    // Toolkit window header.
    char AppName[12] = {};
    platform::Profile* Profile = nullptr;
    std::uint32_t* LayoutLock = nullptr; // while the word is nonzero, UM_LAYOUT does nothing
    std::uint32_t* ToolkitShared = nullptr;

    // Settings and flags. Written on the window thread; workers read them unlocked,
    // so they are atomic words.
    std::atomic<std::uint32_t> AutomaticLogoff{0};
    std::atomic<std::uint32_t> Closing{0};
    std::atomic<std::uint32_t> SecurityOn{0};
    std::atomic<std::uint32_t> DeleteContents{0};
    std::atomic<std::uint32_t> KeepGroups{0};
    std::atomic<std::uint32_t> GetUnique{0};
    std::atomic<std::uint32_t> PutUnique{0};
    std::atomic<std::uint32_t> EditAfterDownload{0};
    // What a transfer does with a target that exists (ExistingFileChoice): Ask
    // unless Options chose another default.
    std::atomic<std::uint32_t> ExistingFiles{0};
    // Connections a folder transfer uses to one login at once (1 to 10).
    std::atomic<std::uint32_t> Connections{4};

    char Account[260] = {};
    char CommandText[260] = {};
    char LocalTitle[260] = {};
    char RemoteTitle[260] = {};
    char Password[260] = {};
    char UserId[260] = {};

    platform::Container* LocalFiles = nullptr;    // 0x40F
    platform::Container* RemoteFiles = nullptr;   // 0x410
    platform::Container* LocalTree = nullptr;     // 0x411
    platform::Container* HostTree = nullptr;      // 0x412
    platform::Window* LocalFilesFrame = nullptr;  // 0x413
    platform::Window* RemoteFilesFrame = nullptr; // 0x414
    platform::Window* LocalTreeFrame = nullptr;   // 0x415
    platform::Window* HostTreeFrame = nullptr;    // 0x416
    platform::Menu* Menu = nullptr;

    platform::ToolkitList* TransferList = nullptr;
    platform::ToolkitList* DirectoryCache = nullptr;

    std::uint32_t DragSource = 0;
    std::atomic<std::uint32_t> LastSequence{0};
    std::uint32_t HostDialogMode = 0;
    // Set once the user was told that passwords cannot be kept (no key for them).
    bool PasswordNoticeShown = false;

    // The Connection dialog's numbers (settings/connection_settings.h).
    std::atomic<std::uint32_t> ReplyTimeout{30}; // seconds
};

// Container and frame window ids.
inline constexpr std::uint32_t ID_LOCALFILES = 0x40F;
inline constexpr std::uint32_t ID_REMOTEFILES = 0x410;
inline constexpr std::uint32_t ID_LOCALTREE = 0x411;
inline constexpr std::uint32_t ID_HOSTTREE = 0x412;
inline constexpr std::uint32_t ID_LOCALFILESFRAME = 0x413;
inline constexpr std::uint32_t ID_REMOTEFILESFRAME = 0x414;
inline constexpr std::uint32_t ID_LOCALTREEFRAME = 0x415;
inline constexpr std::uint32_t ID_HOSTTREEFRAME = 0x416;

// The instance data of the main window (kept in the frame's user word).
MainWindowData* mainWindowData();
