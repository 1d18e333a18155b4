/*
 * Parses a site-list document with Qt's pull reader into an ImportedSiteList: a tree of folder and
 * site nodes, counts of each, and notes on sites that could not be taken over whole.
 * SiteListReader checks the root element, then descends through Servers and nested Folder elements
 * with readEntries and readFolder. It collects each Server's child texts into ServerElements and
 * converts them in siteOf, which adds the notes. The first failure is kept in the list's error,
 * and readSiteList then empties every other result, so a caller gets either an error or a result.
 */
#include "hostdir/site_list_import.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

using Note = SiteListNote::Kind;

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// A name is shown on one line: each line break (and tab) becomes one blank.
std::string oneLine(const QString& text) {
    QString line = text;
    // "\r\n" goes first, so a two-character line break becomes one blank, not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return utf8(line);
}

std::optional<int> number(const QString& text) {
    bool ok = false;
    // Surrounding blanks are trimmed: " 22 " gives 22, while "" or "abc" gives nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// What a <Server> holds, as the file gives it.
struct ServerElements {
    QString host;
    QString port;
    QString protocol;
    QString user;
    QString pass;
    // Empty when the Pass element has no encoding attribute.
    QString passEncoding;
    // Tells a missing Pass element apart from an empty one.
    bool hasPass = false;
    QString logonType;
    QString keyFile;
    QString account;
    QString name;
    QString localDir;
    QString remoteDir;
    QString transferMode;
};

class SiteListReader {
  public:
    SiteListReader(std::string_view xml, ImportedSiteList& list)
        : m_reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size()))),
          m_list(list) {}

    void read() {
        bool sawServers = false;
        // Only the first start element is checked, and it must be the FileZilla3 root; the inner
        // loop then reads the root's children. A DTD anywhere before the root fails at once. A
        // root without Servers fails as NotASiteList, and a reader error after any of this as
        // NotXml.
        while (!m_reader.atEnd() && !m_failed) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::DTD) {
                fail(SiteListError::Kind::DocumentType);
                return;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            if (m_reader.name() != QLatin1String("FileZilla3")) {
                fail(SiteListError::Kind::NotASiteList);
                return;
            }
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() == QLatin1String("Servers")) {
                    sawServers = true;
                    readEntries(m_list.entries, nullptr);
                } else {
                    m_reader.skipCurrentElement();
                }
            }
        }
        if (m_reader.hasError()) {
            fail(SiteListError::Kind::NotXml);
        } else if (!m_failed && !sawServers) {
            fail(SiteListError::Kind::NotASiteList);
        }
    }

  private:
    void fail(SiteListError::Kind kind) {
        // Only the first failure is kept; line, column and message come from the reader as it
        // stands at that call.
        if (m_failed) {
            return;
        }
        m_failed = true;
        m_list.error.kind = kind;
        m_list.error.line = m_reader.lineNumber();
        m_list.error.column = m_reader.columnNumber();
        m_list.error.detail = utf8(m_reader.errorString());
    }

    // The children of <Servers> or of a <Folder>, up to its end. A folder's
    // name is its own text before its first child element.
    void readEntries(std::vector<SiteListNode>& entries, QString* name) {
        bool childSeen = false;
        // Nested elements are consumed whole by readFolder, readServer or skipCurrentElement, so
        // the next end tag is the one closing this element. Invalid also returns, leaving the
        // error to read(). Text after the first child element is not added to the name.
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid) {
                return;
            }
            if (token == QXmlStreamReader::Characters && name && !childSeen) {
                *name += m_reader.text();
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            childSeen = true;
            if (m_reader.name() == QLatin1String("Folder")) {
                readFolder(entries);
            } else if (m_reader.name() == QLatin1String("Server")) {
                readServer(entries);
            } else {
                m_reader.skipCurrentElement();
            }
        }
    }

    void readFolder(std::vector<SiteListNode>& entries) {
        SiteListNode folder;
        folder.fields.kind = HOST_SUBGROUP;
        QString name;
        // The notes of the entries inside name their site from this folder on;
        // the folder's own name goes in front of them once it is known, and the
        // folders around it go in front in turn.
        const std::size_t firstNote = m_list.notes.size();
        readEntries(folder.children, &name);
        // Trimming removes the indentation the name text picks up before the first child.
        folder.fields.name = limitHostText(oneLine(name.trimmed()));
        // Inner folders prefix their notes first and each enclosing folder goes in front later: a
        // site S in folder B inside folder A ends as "A / B / S".
        for (std::size_t i = firstNote; i < m_list.notes.size(); ++i) {
            m_list.notes[i].site = folder.fields.name + " / " + m_list.notes[i].site;
        }
        entries.push_back(std::move(folder));
        ++m_list.folders;
    }

    void readServer(std::vector<SiteListNode>& entries) {
        ServerElements server;
        // Each element name maps to the member that takes its text, matched case-sensitively; a
        // repeated element overwrites the earlier text.
        const std::pair<const char*, QString ServerElements::*> texts[] = {
            {"Host", &ServerElements::host},
            {"Port", &ServerElements::port},
            {"Protocol", &ServerElements::protocol},
            {"User", &ServerElements::user},
            {"Logontype", &ServerElements::logonType},
            {"Keyfile", &ServerElements::keyFile},
            {"Account", &ServerElements::account},
            {"Name", &ServerElements::name},
            {"LocalDir", &ServerElements::localDir},
            {"RemoteDir", &ServerElements::remoteDir},
            {"TransferMode", &ServerElements::transferMode},
        };
        while (m_reader.readNextStartElement()) {
            const auto element = m_reader.name();
            if (element == QLatin1String("Pass")) {
                // Pass is handled apart because its encoding attribute must be read before
                // readElementText moves past the start tag.
                server.hasPass = true;
                server.passEncoding =
                    m_reader.attributes().value(QLatin1String("encoding")).toString();
                server.pass = m_reader.readElementText();
                continue;
            }
            const auto known = std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) {
                return element == QLatin1String(t.first);
            });
            if (known != std::end(texts)) {
                server.*(known->second) = m_reader.readElementText();
            } else {
                m_reader.skipCurrentElement(); // bookmarks, comments, settings we lack
            }
        }
        entries.push_back(siteOf(server));
        ++m_list.sites;
    }

    void note(const std::string& site, Note kind, std::string detail = {}) {
        m_list.notes.push_back({site, kind, std::move(detail)});
    }

    // A text the host keeps as it is: one that does not fit, or that holds a
    // line break (it would end an FTP command early), stays empty with a note.
    std::string field(const QString& text, const char* element, const std::string& site) {
        std::string value = utf8(text);
        // The limit counts UTF-8 bytes, and a value over it is dropped whole, not cut short.
        if (value.size() > HostTextLimit || value.find_first_of("\r\n") != std::string::npos) {
            note(site, Note::FieldLeftEmpty, element);
            return {};
        }
        return value;
    }

    SiteListNode siteOf(const ServerElements& server) {
        SiteListNode node;
        HostFields& f = node.fields;
        f.kind = HOST_ENTRY;
        const QString host = server.host.trimmed();
        // A site without a Name is named after its trimmed host.
        f.name = limitHostText(oneLine(server.name.isEmpty() ? host : server.name));
        const std::string site = f.name; // readFolder puts the folders in front

        // A missing protocol counts as 0; an unknown one is noted, but the site is still imported.
        const int protocol = number(server.protocol).value_or(SiteProtocolTlsIfOffered);
        if (!siteProtocolScheme(protocol)) {
            note(site, Note::UnknownProtocol, std::to_string(protocol));
        }
        // A missing port becomes 0, which siteHostText leaves out of the host text.
        const int port = number(server.port).value_or(0);
        const std::string hostText = siteHostText(protocol, utf8(host), port);
        f.hostName = field(QString::fromStdString(hostText), "Host", site);
        // A host left out for a line break has its note already.
        if (f.hostName == hostText && !siteAddressOf(hostText)) {
            note(site, Note::InvalidHost, utf8(host));
        }

        // A missing Logontype counts as normal.
        const int logon = number(server.logonType).value_or(SiteLogonNormal);
        if (logon == SiteLogonAnonymous) {
            f.userId = "anonymous";
        } else {
            f.userId = field(server.user, "User", site);
        }
        switch (logon) {
        case SiteLogonAnonymous:
            break;
        case SiteLogonAsk:
        case SiteLogonInteractive:
            note(site, Note::PasswordAsked);
            break;
        case SiteLogonKeyFile:
            note(site, Note::KeyFile, utf8(server.keyFile));
            break;
        case SiteLogonNormal:
        case SiteLogonAccount:
            f.password = password(server, site);
            break;
        // An unknown logon type is noted, yet its password is still taken.
        default:
            note(site, Note::UnknownLogonType, std::to_string(logon));
            f.password = password(server, site);
            break;
        }
        // The account is kept only for the account logon type.
        if (logon == SiteLogonAccount) {
            f.account = field(server.account, "Account", site);
        }
        f.localDir = field(server.localDir, "LocalDir", site);
        // When the remote directory cannot be decoded, it stays empty and the note carries the raw
        // text.
        if (const std::optional<std::string> remote = decodeSiteRemoteDir(utf8(server.remoteDir))) {
            f.remoteDir = field(QString::fromStdString(*remote), "RemoteDir", site);
        } else {
            note(site, Note::RemoteDirUnreadable, utf8(server.remoteDir));
        }
        // Only "ASCII", trimmed and in any case, gives 0; anything else, including a missing
        // element, gives 1.
        f.transferMode =
            server.transferMode.trimmed().compare(QLatin1String("ASCII"), Qt::CaseInsensitive) == 0
                ? 0
                : 1;
        return node;
    }

    // base64 in newer files, in clear in older ones (no encoding attribute);
    // another encoding is FileZilla's own encryption, which only it can undo.
    std::string password(const ServerElements& server, const std::string& site) {
        // A Pass that is not valid base64, or one in any other named encoding, gives an empty
        // password with a PasswordUnreadable note.
        if (!server.hasPass) {
            return {};
        }
        if (server.passEncoding.isEmpty()) {
            return field(server.pass, "Pass", site);
        }
        if (server.passEncoding == QLatin1String("base64")) {
            const auto decoded = QByteArray::fromBase64Encoding(
                server.pass.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                return field(QString::fromUtf8(*decoded), "Pass", site);
            }
        }
        note(site, Note::PasswordUnreadable);
        return {};
    }

    QXmlStreamReader m_reader;
    ImportedSiteList& m_list;
    bool m_failed = false;
};

} // namespace

ImportedSiteList readSiteList(std::string_view xml) {
    ImportedSiteList list;
    SiteListReader(xml, list).read();
    // Counts are reset together with the lists, so an error result never reports sites or folders.
    if (list.error.kind != SiteListError::Kind::None) {
        list.entries.clear();
        list.notes.clear();
        list.sites = 0;
        list.folders = 0;
    }
    return list;
}
