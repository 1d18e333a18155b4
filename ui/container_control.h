#pragma once
// Notifications of the four containers (WM_CONTROL).

#include "platform/messages.h"

platform::MsgParam onContainerControl(platform::WindowHandle window, platform::MsgParam mp1,
                                      platform::MsgParam mp2);

// The timer that lists the local tree's selection once it has rested for a moment.
inline constexpr std::uint32_t LOCAL_LISTING_TIMER_ID = 3;
inline constexpr int LOCAL_LISTING_DELAY_MS = 150;
// Changes on disk in the listed directory come in bursts: the list follows once
// they rest this long.
inline constexpr int LOCAL_CHANGE_DELAY_MS = 300;
void onLocalListingTimer(platform::WindowHandle client);
