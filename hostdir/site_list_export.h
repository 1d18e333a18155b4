#pragma once
// Writing a group of the host tree as FileZilla's site list, so that a user can
// take the hosts back.

#include "hostdir/site_list.h"
#include "platform/container.h"

#include <string>
#include <vector>

// The group as one folder of a site list: its subgroups as folders, its hosts as
// sites. A host made below another host joins its group's folder; the entries
// the remote listing added and a quick connect session are left out.
SiteListNode siteListFolder(platform::Container* tree, const HostRecord* group);

// The number of sites in the nodes, and whether any of them has a password.
std::size_t siteCount(const std::vector<SiteListNode>& nodes);
bool anySitePassword(const std::vector<SiteListNode>& nodes);

// The file's content with the nodes under <Servers>. The file keeps passwords
// readable to whoever reads it (base64), so they are written only when asked
// for; without them a site that has one makes FileZilla ask for it.
std::string writeSiteList(const std::vector<SiteListNode>& nodes, bool withPasswords);
