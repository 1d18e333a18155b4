/*
 * Sends the passive command, an optional REST and the transfer command as one batch, then reads
 * their answers in sending order, connecting the data socket right after the passive answer.
 */
#include "ftp/pipelined_start.h"

#include <string>

namespace ftp::detail {

std::uint32_t startPipelined(ControlConnection& connection, std::string_view verb,
                             std::string_view argument, Socket& data, Reply& preliminary,
                             std::uint64_t& restartAt) {
    const std::string offset = std::to_string(restartAt);
    // With restartAt 0, REST is left out, so only two answers come back.
    const std::uint32_t sent =
        restartAt > 0 ? connection.sendTogether(
                            {{connection.passiveVerb(), {}}, {"REST", offset}, {verb, argument}})
                      : connection.sendTogether({{connection.passiveVerb(), {}}, {verb, argument}});
    if (sent != 0) {
        return sent;
    }
    Reply passive;
    // The passive answer is read first because it was sent first.
    if (const std::uint32_t error = connection.receive(passive)) {
        return error;
    }
    std::uint16_t port = 0;
    if (const std::uint32_t error = connection.takePassiveReply(passive, port)) {
        return error;
    }
    if (port == 0) {
        return FTP_ERR_DATA_CONNECTION; // the server no longer knows EPSV
    }
    // Some servers answer the transfer command only once the data connection
    // is there.
    if (const std::uint32_t error = connection.connectData(port, data)) {
        return error;
    }
    if (restartAt > 0) {
        Reply rest;
        if (const std::uint32_t error = connection.receive(rest)) {
            return error;
        }
        // Any code but 350 is a refusal, so the caller must send from byte 0; for example, 4096
        // with a 502 becomes 0.
        if (rest.code != 350) {
            restartAt = 0;
        }
    }
    // Read only after REST's answer, keeping the answers in order.
    return connection.receive(preliminary);
}

} // namespace ftp::detail
