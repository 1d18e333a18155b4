#pragma once
// The message log pane below the panes: the lines the logic hands it (the last
// MaxLines of them), whether it is shown, and the texts and command of its own
// menu. Owned by the frame, used on the window thread; a backend shows it and
// touches nothing of it while it is hidden.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform {

// Errors stand out; commands and replies read apart from notes.
enum class LogLineKind { Note, Command, Reply, Error };

struct LogLine {
    LogLineKind kind = LogLineKind::Note;
    std::string text;
};

class LogPaneObserver {
  public:
    virtual ~LogPaneObserver() = default;
    // count lines were added at the end (older ones may have gone at the front).
    virtual void linesAdded(std::size_t count) = 0;
    virtual void cleared() = 0;
    virtual void shownChanged() = 0;
};

class LogPane {
  public:
    static constexpr std::size_t MaxLines = 10000;

    void append(std::vector<LogLine> lines);
    void clear();
    const std::deque<LogLine>& lines() const { return m_lines; }

    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The pane's title and the item of its menu that clears it: the backend
    // posts clearCommand to the client as WM_COMMAND.
    struct Texts {
        std::string title;
        std::string clear;
        std::uint32_t clearCommand = 0;
    };
    void setTexts(Texts texts) { m_texts = std::move(texts); }
    const Texts& texts() const { return m_texts; }

    void setObserver(LogPaneObserver* observer) { m_observer = observer; }

  private:
    std::deque<LogLine> m_lines;
    bool m_shown = false;
    Texts m_texts;
    LogPaneObserver* m_observer = nullptr;
};

} // namespace platform
