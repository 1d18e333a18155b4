// libFuzzer target: any bytes as a FileZilla site list to import. A list that
// is refused brings nothing; one that is taken counts its sites and folders
// right, and every text of a site fits its field and holds no line break (it
// would end an FTP command early).

#include "fuzz/fuzz_support.h"
#include "hostdir/site_list_import.h"

#include <cstdint>
#include <string_view>

namespace {

struct Counts {
    std::size_t sites = 0;
    std::size_t folders = 0;
};

void checkNodes(const std::vector<SiteListNode>& nodes, Counts& counts) {
    for (const SiteListNode& node : nodes) {
        const HostFields& f = node.fields;
        for (const std::string* text : {&f.account, &f.localDir, &f.remoteDir, &f.filePattern,
                                        &f.hostName, &f.name, &f.password, &f.userId}) {
            fuzzCheck(text->size() <= HostTextLimit);
            fuzzCheck(text->find_first_of("\r\n") == std::string::npos);
        }
        if (f.kind == HOST_ENTRY) {
            ++counts.sites;
            fuzzCheck(node.children.empty());
        } else {
            fuzzCheck(f.kind == HOST_SUBGROUP);
            ++counts.folders;
        }
        checkNodes(node.children, counts);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ImportedSiteList list =
        readSiteList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (list.error.kind != SiteListError::Kind::None) {
        fuzzCheck(list.entries.empty() && list.notes.empty() && list.sites == 0 &&
                  list.folders == 0);
        return 0;
    }
    Counts counts;
    checkNodes(list.entries, counts);
    fuzzCheck(counts.sites == list.sites && counts.folders == list.folders);
    return 0;
}
