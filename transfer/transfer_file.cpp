/*
 * Converts a TransferItem to and from one text line of ten ';'-separated fields, and moves the
 * whole TransferList through the file. readTransferList parses each line with parseTransferLine
 * and appends the item under a fresh Sequence. writeTransferList formats every item with
 * formatTransferLine and replaces the file in one atomic write. Fields are written in the order
 * the parser reads them by index: Binary, Account, LocalDirectory, RemoteDirectory, FileName,
 * Host, Password, UserId, Result, Direction. Selected, Sequence, Done and Reply are never written,
 * so after every read they are zero or freshly numbered.
 */
#include "transfer/transfer_file.h"

#include "platform/atomic_file.h"
#include "platform/toolkit.h"
#include "settings/protected_password.h"
#include "shell/text_field_codec.h"
#include "shell/text_limit.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t FieldCount = 10;

// Splits at every ';' with no escaping here, so "1;a;" gives three fields with the last one empty,
// and a line without ';' gives one field. Any count other than ten then rejects the line.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = line.find(';', start);
        fields.push_back(line.substr(start, semicolon == std::string_view::npos
                                                ? std::string_view::npos
                                                : semicolon - start));
        if (semicolon == std::string_view::npos) {
            return fields;
        }
        start = semicolon + 1;
    }
}

// Accepts only a whole unsigned decimal that fits: "", "12x", "-1" and numbers above 4294967295
// all fail.
bool parseNumber(std::string_view text, std::uint32_t& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A text that does not fit its 260-byte field makes the line unreadable: cutting
// a directory or a file name would name another one.
bool copyField(std::string_view field, char (&target)[260]) {
    return copyWholeText(decodeTextField(field), target);
}

} // namespace

std::string formatTransferLine(const TransferItem& item) {
    std::string line = std::to_string(item.Binary);
    for (const char* text :
         {item.Account, item.LocalDirectory, item.RemoteDirectory, item.FileName, item.Host}) {
        line += ';';
        line += encodeTextField(text);
    }
    line += ';';
    line += encodeTextField(protectPassword(item.Password));
    line += ';';
    line += encodeTextField(item.UserId);
    // std::to_string promotes Direction to a number, so it is written as "1", not as a character.
    line += ';' + std::to_string(item.Result) + ';' + std::to_string(item.Direction) + '\n';
    return line;
}

std::optional<TransferItem> parseTransferLine(std::string_view line) {
    // The length rule counts the line break, as the file holds it.
    if (line.empty() || line.front() == ' ' || line.size() + 1 <= 6) {
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.size() != FieldCount) {
        return std::nullopt;
    }
    TransferItem item;
    std::uint32_t direction = 0;
    if (!parseNumber(fields[0], item.Binary) || !parseNumber(fields[8], item.Result) ||
        !parseNumber(fields[9], direction)) {
        return std::nullopt;
    }
    item.Direction = static_cast<std::uint8_t>(direction);
    if (!copyField(fields[1], item.Account) || !copyField(fields[2], item.LocalDirectory) ||
        !copyField(fields[3], item.RemoteDirectory) || !copyField(fields[4], item.FileName) ||
        !copyField(fields[5], item.Host) || !copyField(fields[7], item.UserId)) {
        return std::nullopt;
    }
    // The protected form is longer than the password it holds: it is decrypted
    // whole, and only the password is held to the field's limit.
    const std::string password =
        limitText(unprotectPassword(decodeTextField(fields[6])), sizeof item.Password - 1);
    // The copy includes the terminator; limitText capped the text at 259 bytes, so it fits the
    // 260-byte field.
    std::memcpy(item.Password, password.c_str(), password.size() + 1);
    item.Selected = 0;
    return item;
}

void readTransferList(MainWindowData* data) {
    // A file that cannot be opened fails the first getline, so the loop never runs.
    std::ifstream in(TRANSFER_FILE_NAME, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of a CRLF line so that the last field, Direction, still parses.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (auto item = parseTransferLine(line)) {
            item->Sequence = ++data->LastSequence;
            platform::ListAdd(data->TransferList, &*item);
        }
    }
}

bool writeTransferList(MainWindowData* data) {
    std::string content;
    TransferItem item;
    const std::uint32_t count = platform::ListCount(data->TransferList);
    // An item the list cannot return is left out of the file.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (platform::ListGet(data->TransferList, platform::ListSelector::byIndex(i), &item)) {
            content += formatTransferLine(item);
        }
    }
    return platform::writeFileAtomically(TRANSFER_FILE_NAME, content);
}
