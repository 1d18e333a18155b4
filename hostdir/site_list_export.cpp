/*
 * Builds a site-list tree from a group of the host tree and writes it with Qt's XML stream writer.
 * siteListFolder walks the group through addHosts, which turns subgroups into nested folders and
 * puts hosts found below hosts into the same folder. writeSiteList then walks those nodes, writing
 * a Folder element for each group node and a Server element for each HOST_ENTRY node. The
 * withPasswords flag travels from writeSiteList down to each site and decides both whether Pass is
 * written and which logon type a site with a password gets.
 */
#include "hostdir/site_list_export.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace {

QString qtText(std::string_view text) {
    // The explicit size means the view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void addHosts(platform::Container* tree, const platform::ContainerRecord* parent,
              SiteListNode& folder) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        const HostRecord* entry = asHostRecord(child);
        // Records that are not host records, and those marked autoAdded or quickSession, are left
        // out together with everything below them.
        if (!entry || entry->autoAdded != 0 || entry->quickSession != 0) {
            continue;
        }
        if (entry->kind == HOST_ENTRY) {
            folder.children.push_back({entry->fields(), {}});
            addHosts(tree, entry, folder); // hosts made on a host stand beside it
        } else {
            folder.children.push_back(siteListFolder(tree, entry));
        }
    }
}

// Account wins over everything. Without a password, an empty user or "anonymous" in any case gives
// anonymous and any other user normal. With a password, normal only when it is written, else ask:
// user "bob" with a password and withPasswords false gives 2.
int logonType(const HostFields& host, bool withPasswords) {
    if (!host.account.empty()) {
        return SiteLogonAccount;
    }
    if (host.password.empty()) {
        return host.userId.empty() ||
                       QString::fromStdString(host.userId)
                               .compare(QLatin1String("anonymous"), Qt::CaseInsensitive) == 0
                   ? SiteLogonAnonymous
                   : SiteLogonNormal;
    }
    return withPasswords ? SiteLogonNormal : SiteLogonAsk;
}

void writeSite(QXmlStreamWriter& xml, const HostFields& host, bool withPasswords) {
    xml.writeStartElement("Server");
    // A host text no connection takes goes out as it is.
    const SiteAddress address =
        siteAddressOf(host.hostName)
            .value_or(SiteAddress{SiteProtocolTlsIfOffered, host.hostName, 21});
    xml.writeTextElement("Host", qtText(address.host));
    xml.writeTextElement("Port", QString::number(address.port));
    xml.writeTextElement("Protocol", QString::number(address.protocol));
    xml.writeTextElement("Type", "0");
    xml.writeTextElement("User", qtText(host.userId));
    if (withPasswords && !host.password.empty()) {
        xml.writeStartElement("Pass");
        xml.writeAttribute("encoding", "base64");
        // The password's raw bytes are base64-encoded, which the importer's base64 branch decodes
        // again.
        xml.writeCharacters(QString::fromLatin1(
            QByteArray(host.password.data(), static_cast<qsizetype>(host.password.size()))
                .toBase64()));
        xml.writeEndElement();
    }
    xml.writeTextElement("Logontype", QString::number(logonType(host, withPasswords)));
    if (!host.account.empty()) {
        xml.writeTextElement("Account", qtText(host.account));
    }
    xml.writeTextElement("Name", qtText(host.name));
    xml.writeTextElement("Comments", QString());
    xml.writeTextElement("LocalDir", qtText(host.localDir));
    xml.writeTextElement("RemoteDir", qtText(encodeSiteRemoteDir(host.remoteDir)));
    // Any non-zero transferMode is written as Binary.
    xml.writeTextElement("TransferMode", host.transferMode != 0 ? "Binary" : "ASCII");
    xml.writeEndElement();
}

void writeNodes(QXmlStreamWriter& xml, const std::vector<SiteListNode>& nodes, bool withPasswords) {
    for (const SiteListNode& node : nodes) {
        if (node.fields.kind == HOST_ENTRY) {
            writeSite(xml, node.fields, withPasswords);
            continue;
        }
        // The name goes out as text right after the start tag and before any child, which is where
        // readEntries collects a folder's name.
        xml.writeStartElement("Folder");
        xml.writeAttribute("expanded", "1");
        // The folder's name is its own text before its children.
        xml.writeCharacters(qtText(node.fields.name));
        writeNodes(xml, node.children, withPasswords);
        xml.writeEndElement();
    }
}

} // namespace

// Only the group's name is carried over; the node's other fields keep their defaults.
SiteListNode siteListFolder(platform::Container* tree, const HostRecord* group) {
    SiteListNode folder;
    folder.fields.kind = HOST_SUBGROUP;
    folder.fields.name = group->name;
    addHosts(tree, group, folder);
    return folder;
}

std::size_t siteCount(const std::vector<SiteListNode>& nodes) {
    std::size_t count = 0;
    for (const SiteListNode& node : nodes) {
        // A folder adds only the sites inside it: a folder with two sites and an empty subfolder
        // counts 2.
        count += node.fields.kind == HOST_ENTRY ? 1 : siteCount(node.children);
    }
    return count;
}

bool anySitePassword(const std::vector<SiteListNode>& nodes) {
    for (const SiteListNode& node : nodes) {
        // Searches depth-first and stops at the first non-empty password.
        if (!node.fields.password.empty() || anySitePassword(node.children)) {
            return true;
        }
    }
    return false;
}

std::string writeSiteList(const std::vector<SiteListNode>& nodes, bool withPasswords) {
    QByteArray content;
    QXmlStreamWriter xml(&content);
    // Auto formatting indents the output; the version attribute is written empty.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("FileZilla3");
    xml.writeAttribute("version", "");
    xml.writeAttribute("platform", "*nix");
    xml.writeStartElement("Servers");
    writeNodes(xml, nodes, withPasswords);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return content.toStdString();
}
