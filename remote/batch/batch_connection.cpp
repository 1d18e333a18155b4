/*
 * Picks the calling thread's library connection and recognises a server refusing one more.
 */
#include "remote/batch/batch_connection.h"

#include "ftp/ftp_library.h"

int useBatchConnection(int index) {
    return ftpUseConnection(index) == 0 ? index : ftpConnectionInUse();
}

bool refusedAnotherConnection(std::uint32_t error) {
    return error == FTP_ERR_TOO_MANY_CONNECTIONS;
}
