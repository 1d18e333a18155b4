#pragma once
// Starting a transfer in one round trip: the passive command, REST and the
// transfer command go out together, and their answers are taken in the order
// they were sent.

#include "ftp/control_connection.h"

#include <cstdint>
#include <string_view>

namespace ftp::detail {

// For a connection whose passive command has worked before: sends it, REST
// (when restartAt > 0) and "verb argument" in one piece, connects the data
// socket as soon as the port is known, and takes the answers in order. On
// success preliminary holds the transfer command's answer (1xx, or the
// refusal for the caller to judge) and restartAt is 0 when the server
// refused REST. Any other failure returns at once, leaving answers on their
// way: the connection is out of step.
std::uint32_t startPipelined(ControlConnection& connection, std::string_view verb,
                             std::string_view argument, Socket& data, Reply& preliminary,
                             std::uint64_t& restartAt);

} // namespace ftp::detail
