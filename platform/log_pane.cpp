/*
 * Keeps the pane's lines and shown state, telling any attached observer after each change.
 */
#include "platform/log_pane.h"

namespace platform {

void LogPane::append(std::vector<LogLine> lines) {
    if (lines.empty()) {
        return;
    }
    // Counted before trimming, so the observer hears of every appended line even when older ones
    // then leave the front.
    const std::size_t count = lines.size();
    for (LogLine& line : lines) {
        m_lines.push_back(std::move(line));
    }
    while (m_lines.size() > MaxLines) {
        m_lines.pop_front();
    }
    if (m_observer) {
        m_observer->linesAdded(count);
    }
}

void LogPane::clear() {
    m_lines.clear();
    if (m_observer) {
        m_observer->cleared();
    }
}

void LogPane::setShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (m_observer) {
        m_observer->shownChanged();
    }
}

} // namespace platform
