#include "remote/batch/batch_connection.h"

#include "ftp/ftp_library.h"

#include <algorithm>
#include <cctype>
#include <string>

int useBatchConnection(int) {
    // Until the library opens more than one connection per login, every
    // thread shares the one; the batch still runs, its calls taking turns.
    return 0;
}

bool refusedAnotherConnection(std::uint32_t error) {
    if (error != FTP_ERR_CLOSED && error != FTP_ERR_LOGIN) {
        return false;
    }
    std::string reply = ftpLastReply();
    std::transform(reply.begin(), reply.end(), reply.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return reply.starts_with("421") || reply.find("too many") != std::string::npos;
}
