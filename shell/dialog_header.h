#pragma once
// Fills the toolkit header at the start of a dialog's window data.

#include "platform/toolkit.h"

#include <cstdint>

void fillDialogHeader(platform::DialogHeader& header, std::uint32_t confirmId);
