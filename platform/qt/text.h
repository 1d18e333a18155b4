#pragma once
// Texts between the window system (UTF-8, "~" before a mnemonic) and Qt.

#include <QString>

#include <string>
#include <string_view>

namespace platform::qt {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

// "~x" marks the mnemonic x; Qt marks it with "&", so a literal "&" is doubled.
inline QString mnemonicText(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (QChar c : toQString(text)) {
        if (c == u'~') {
            result += u'&';
        } else if (c == u'&') {
            result += QStringLiteral("&&");
        } else {
            result += c;
        }
    }
    return result;
}

// The text without its mnemonic mark, for places that show no mnemonics.
inline QString plainText(std::string_view text) {
    QString result = toQString(text);
    result.remove(u'~');
    return result;
}

} // namespace platform::qt
