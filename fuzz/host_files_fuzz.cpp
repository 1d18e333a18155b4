// libFuzzer target: any bytes as the group file and the host file (the part
// before the first NUL byte is the group file, the rest the host file; without
// one, both read the same bytes), read as the program reads them at start.
// Every text fits its field, every line makes at most one entry, and a group
// moved out of a host lands in a group.

#include "fuzz/fuzz_support.h"
#include "hostdir/host_files.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace {

void checkFields(const HostFields& fields) {
    for (const std::string* text :
         {&fields.account, &fields.localDir, &fields.remoteDir, &fields.filePattern,
          &fields.hostName, &fields.name, &fields.password, &fields.userId}) {
        fuzzCheck(text->size() <= HostTextLimit);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useTemporaryPasswordKey();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view groupText = input.substr(0, split);
    const std::string_view hostText =
        split == std::string_view::npos ? input : input.substr(split + 1);

    std::vector<HostFileEntry> groups = readGroupFile(groupText);
    const std::vector<HostFileEntry> hosts = readHostFile(hostText);
    const auto lines = [](std::string_view text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    };
    fuzzCheck(groups.size() <= lines(groupText));
    fuzzCheck(hosts.size() <= lines(hostText));
    std::unordered_set<std::uint32_t> groupIds;
    for (const HostFileEntry& group : groups) {
        checkFields(group.fields);
        fuzzCheck(group.fields.kind == (group.parentId != 0 ? HOST_SUBGROUP : HOST_TOP_GROUP));
        groupIds.insert(group.id);
    }
    for (const HostFileEntry& host : hosts) {
        checkFields(host.fields);
        fuzzCheck(host.fields.kind == HOST_ENTRY);
    }

    const std::vector<HostFileEntry> before = groups;
    placeGroupsInGroups(groups, hosts);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        fuzzCheck(groups[i].parentId == before[i].parentId ||
                  groupIds.contains(groups[i].parentId));
    }
    return 0;
}
