#pragma once
// The running shell with a host directory of known content, loaded at start-up
// from the files that configure() writes into the current directory.

#include "host_tree_fixture.h"

#include "hostdir/host_lookup.h"
#include "support/shell_fixture.h"

#include <string>

// Servers > Unix > Archive, and Servers > Mirrors > Copy; ids 1 to 5.
inline constexpr char KnownGroups[] = "1;0;Servers\n2;1;Unix\n4;1;Mirrors\n\n";
inline constexpr char KnownHosts[] = "3;2;Archive;archive;/pub; ;/srv/archive;1;guest; ;dept\n"
                                     "5;4;Copy;copy; ; ; ;0;anon; ;dept\n\n";

class HostShell : public ShellFixture {
  protected:
    void configure() override {
        writeFile(tempDir() + "/QORFTPG.ASC", KnownGroups);
        writeFile(tempDir() + "/QORFTPP.ASC", KnownHosts);
    }

    HostRecord* entry(std::uint32_t id) const {
        return findHostRecord(data->HostTree, nullptr, id);
    }

    // Selects the entry with this id (0: clears the selection).
    void select(std::uint32_t id) {
        if (id == 0) {
            if (HostRecord* selected = selectedHostRecord(data->HostTree)) {
                data->HostTree->setSelected(selected, false);
            }
            return;
        }
        HostRecord* record = entry(id);
        ASSERT_NE(record, nullptr) << id;
        data->HostTree->setSelected(record, true);
    }

    std::string hostTree() const { return outline(data->HostTree); }
};
