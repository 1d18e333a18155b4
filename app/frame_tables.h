#pragma once
// The tool-bar and status-line tables handed to the toolkit at start-up.

#include "platform/frame.h"

#include <array>

inline constexpr std::size_t TOOLBAR_ROWS = 35;
inline constexpr std::size_t STATUS_FIELDS = 3;

std::array<platform::ToolBarEntry, TOOLBAR_ROWS> toolBarTable();
std::array<platform::StatusFieldDef, STATUS_FIELDS>
statusLineTable(const platform::ResourceModule* module);
