#include "hostdir/host_record.h"

#include "shell/text_limit.h"

std::string limitHostText(std::string_view text) {
    return limitText(text, HostTextLimit);
}
