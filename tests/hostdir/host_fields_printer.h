#pragma once
// Host fields as GoogleTest prints them, so that a failed comparison of two
// entries names every field.

#include "hostdir/host_record.h"

#include <ostream>

inline void PrintTo(const HostFields& fields, std::ostream* out) {
    *out << "{kind " << int(fields.kind) << ", name \"" << fields.name << "\", host \""
         << fields.hostName << "\", remote \"" << fields.remoteDir << "\", pattern \""
         << fields.filePattern << "\", local \"" << fields.localDir << "\", mode "
         << fields.transferMode << ", user \"" << fields.userId << "\", password \""
         << fields.password << "\", account \"" << fields.account << "\", auto " << fields.autoAdded
         << ", quick " << fields.quickSession << "}";
}
