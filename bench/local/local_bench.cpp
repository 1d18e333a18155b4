// The local side against the file system's own tools, in the real program with the
// Qt backend (offscreen unless QT_QPA_PLATFORM says otherwise):
//
// - the drive scan (records inserted into LocalTree's real item model) against
//   `find DIR -xdev -type d` over the same directory,
// - the listing of a directory of files into LocalFiles against `ls -l`,
// - the memory a directory record costs at the peak of the first scan,
// - the longest time the window thread could not run its event loop during a scan,
// - expand all and collapse all of the scanned tree, as the program's commands do
//   them, against QTreeView::expandAll() and collapseAll() on a plain
//   QStandardItemModel that holds the same tree (the run fails when the two views
//   do not end up showing the same rows).
//
//   qorftp_local_bench [--directories N] [--files N] [--repeats N] [--keep]
//
// The scan runs with /I set to the benchmark's directory, so it walks its real
// volume down to that directory and everything below it. Needs QORFTP_RESOURCES
// (or QORFtp.rcc beside the executable). Timings are the best of the repeats,
// taken in turns, after one run of each to warm the caches; expand all and
// collapse all also give the median.

#include "app/program.h"
#include "local/records.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/qt_backend.h"
#include "platform/window_system.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    long directories = 100000;
    long files = 10000;
    int repeats = 5;
    bool keep = false;
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time (user and system) of this process, or of its finished children.
double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto toSeconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Wall-clock and processor seconds of one run.
struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
    void keepBest(const Timing& other) {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

// A figure of /proc/self/status in bytes (VmRSS, VmHWM), or -1.
long long statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength &&
            line[keyLength] == ':') {
            return std::atoll(line.c_str() + keyLength + 1) * 1024;
        }
    }
    return -1;
}

// Starts the peak (VmHWM) afresh at the current size.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Runs a tool with its output thrown away and returns its times; the arguments go
// straight to the program, no shell in between.
Timing runTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    return {seconds(Clock::now() - start), cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
}

// Directories d0/d00/d00 ... spread evenly over three levels, about `count` in all.
long buildTree(const std::string& root, long count) {
    const long perLevel = std::max(2L, static_cast<long>(std::cbrt(static_cast<double>(count))));
    long made = 0;
    char name[32];
    for (long a = 0; a < perLevel && made < count; ++a) {
        std::snprintf(name, sizeof name, "/d%03ld", a);
        const std::string first = root + name;
        made += ::mkdir(first.c_str(), 0755) == 0;
        for (long b = 0; b < perLevel && made < count; ++b) {
            std::snprintf(name, sizeof name, "/d%03ld", b);
            const std::string second = first + name;
            made += ::mkdir(second.c_str(), 0755) == 0;
            for (long c = 0; c < perLevel && made < count; ++c) {
                std::snprintf(name, sizeof name, "/d%03ld", c);
                made += ::mkdir((second + name).c_str(), 0755) == 0;
            }
        }
    }
    // What the even spread leaves over goes one level down.
    for (long extra = 0; made < count; ++extra) {
        std::snprintf(name, sizeof name, "/x%06ld", extra);
        made += ::mkdir((root + name).c_str(), 0755) == 0;
    }
    return made;
}

void buildFiles(const std::string& root, long count) {
    char name[32];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/file-%06ld.dat", i);
        std::ofstream(root + name) << std::string(static_cast<std::size_t>(i % 4096), 'x');
    }
}

// The tree record with this path, searched from `record` down.
platform::ContainerRecord* findDirectory(platform::ContainerRecord* record,
                                         const std::string& path) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
    if (!record || (dir && dir->kind() == LOCAL_DIRECTORY && dir->path() == path)) {
        return record;
    }
    for (platform::ContainerRecord* child : record->childRecords()) {
        if (platform::ContainerRecord* hit = findDirectory(child, path)) {
            return hit;
        }
    }
    return nullptr;
}

// The same tree as plain items: only the texts, as a QStandardItemModel holds them.
void copyTree(platform::RecordView records, QStandardItem* into) {
    QList<QStandardItem*> row;
    for (const platform::ContainerRecord* record : records) {
        const std::string_view text = record->text();
        auto* item =
            new QStandardItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        copyTree(record->childRecords(), item);
        row.push_back(item);
    }
    into->appendRows(row);
}

// The rows a tree view shows: the top level and everything below an open row.
long shownRows(const QTreeView& view) {
    long rows = 0;
    for (QModelIndex index = view.model()->index(0, 0); index.isValid();
         index = view.indexBelow(index)) {
        ++rows;
    }
    return rows;
}

// The seconds of every repeat of one step, for its best and its median.
struct Runs {
    std::vector<double> seconds;
    double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
};

// Seconds of one step and of the layout and paint it leaves for the event loop.
template <typename Step> double timedWithRedraw(Step&& step) {
    const auto start = Clock::now();
    step();
    QCoreApplication::processEvents();
    return seconds(Clock::now() - start);
}

class Bench {
  public:
    Bench(Settings settings, std::string work) : m_settings(settings), m_work(std::move(work)) {}

    int run(platform::QtBackend& backend, const std::string& executableDir);

  private:
    // Posts the refresh and handles messages until the worker has reported its end.
    Timing fill(platform::MsgParam viewCode, std::uint32_t statusId);
    bool waitFor(const std::function<bool()>& condition) {
        return platform::WindowSystem::instance().processUntil(condition, std::chrono::minutes(10));
    }
    std::size_t directoryRecords() const { return mainWindowData()->LocalTree->recordCount(); }

    Settings m_settings;
    std::string m_work;
    qint64 m_longestStallMs = 0;
};

Timing Bench::fill(platform::MsgParam viewCode, std::uint32_t statusId) {
    setStatusText(STATUS_LOCAL, "");
    const std::string done = loadString(statusId) + loadString(STR_SUCCESS);
    // The window thread's event loop is watched with a 1 ms timer: a long gap between
    // two ticks is a time the window could not react.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    sinceTick.start();
    ticker.start();
    platform::postMessage(processValues().ClientWindow, UM_REFRESH, viewCode, 0);
    const bool finished = waitFor([&] {
        return runningWorkers() == 0 &&
               processValues().FrameWindow->statusText(STATUS_LOCAL) == done;
    });
    const Timing elapsed{seconds(Clock::now() - start), cpuSeconds(RUSAGE_SELF) - cpuBefore};
    ticker.stop();
    if (!finished) {
        std::fprintf(stderr, "the fill did not finish\n");
        std::exit(1);
    }
    m_longestStallMs = std::max(m_longestStallMs, longest);
    return elapsed;
}

int Bench::run(platform::QtBackend& backend, const std::string& executableDir) {
    const std::string scanRoot = m_work + "/scan";
    const std::string treeRoot = scanRoot + "/tree";
    const std::string filesRoot = scanRoot + "/files";
    const std::string home = m_work + "/home";
    const std::string nothing = m_work + "/nothing";
    for (const std::string& dir : {scanRoot, treeRoot, filesRoot, home, nothing}) {
        fs::create_directories(dir);
    }
    std::fprintf(stderr, "building %ld directories and %ld files in %s\n", m_settings.directories,
                 m_settings.files, m_work.c_str());
    const long made = buildTree(treeRoot, m_settings.directories);
    buildFiles(filesRoot, m_settings.files);

    // The program starts with a scan of an empty directory, so the first measured
    // scan starts from an almost empty tree.
    fs::current_path(home);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    Program program(backend, executableDir);
    const std::string option = "/I" + nothing;
    const char* argv[] = {"qorftp", option.c_str(), nullptr};
    if (!program.start(2, argv)) {
        std::fprintf(stderr, "the program did not start (is QORFTP_RESOURCES set?)\n");
        return 1;
    }
    if (!waitFor([] {
            return mainWindowData() && mainWindowData()->TransferList && runningWorkers() == 0;
        })) {
        std::fprintf(stderr, "the start-up did not settle\n");
        return 1;
    }
    MainWindowData* data = mainWindowData();
    if (scanRoot.size() >= sizeof processValues().IncludePath) {
        std::fprintf(stderr, "the work directory's path is too long\n");
        return 1;
    }
    std::snprintf(processValues().IncludePath, sizeof processValues().IncludePath, "%s",
                  scanRoot.c_str());

    // Warm the caches for both sides, then the first scan of ours gives the memory figure.
    runTool({"find", scanRoot, "-xdev", "-type", "d"});
    runTool({"ls", "-l", filesRoot});
    const std::size_t before = directoryRecords();
    const long long rssBefore = statusBytes("VmRSS");
    const bool peakReset = resetPeak();
    Timing bestScan = fill(VIEW_LOCAL_DRIVES, 0x459);
    const long long peak = statusBytes("VmHWM");
    const std::size_t records = directoryRecords();
    const long long rssAfter = statusBytes("VmRSS");

    // Our tree must hold what find finds: every directory below the scan root, the root
    // itself, and the chain of its ancestors with the volume and the root entry.
    const std::size_t expectedBelow = static_cast<std::size_t>(made) + 3; // scan, tree, files
    if (!findDirectory(data->LocalTree->firstRecord(), filesRoot) || records < expectedBelow) {
        std::fprintf(stderr, "the scan missed directories: %zu records for %zu directories\n",
                     records, expectedBelow);
        return 1;
    }

    Timing bestFind;
    for (int i = 0; i < m_settings.repeats; ++i) {
        bestFind.keepBest(runTool({"find", scanRoot, "-xdev", "-type", "d"}));
        if (i > 0) {
            bestScan.keepBest(fill(VIEW_LOCAL_DRIVES, 0x459));
        }
    }
    const qint64 scanStall = m_longestStallMs;

    // Expand all and collapse all, ours through the commands' own calls, Qt's on a
    // plain model in a view of the same size.
    QStandardItemModel plainModel;
    copyTree(data->LocalTree->topLevelRecords(), plainModel.invisibleRootItem());
    QTreeView plainView;
    plainView.setModel(&plainModel);
    plainView.resize(800, 600);
    plainView.show();
    QCoreApplication::processEvents();
    Runs ourExpand, ourCollapse, qtExpand, qtCollapse;
    for (int i = 0; i < m_settings.repeats; ++i) {
        ourExpand.seconds.push_back(timedWithRedraw([&] { data->LocalTree->expandTree(); }));
        ourCollapse.seconds.push_back(timedWithRedraw([&] { data->LocalTree->collapseTree(); }));
        qtExpand.seconds.push_back(timedWithRedraw([&] { plainView.expandAll(); }));
        qtCollapse.seconds.push_back(timedWithRedraw([&] { plainView.collapseAll(); }));
    }
    // The comparison holds only while both views end up showing the same rows.
    const QTreeView& ourView =
        *qobject_cast<platform::qt::ContainerWidget*>(backend.widgetFor(data->LocalTree))->view();
    long rowsExpanded = 0;
    for (const bool expanded : {true, false}) {
        if (expanded) {
            data->LocalTree->expandTree();
            plainView.expandAll();
        } else {
            data->LocalTree->collapseTree();
            plainView.collapseAll();
        }
        QCoreApplication::processEvents();
        if (shownRows(ourView) != shownRows(plainView)) {
            std::fprintf(stderr, "after %s all our view shows %ld rows, the plain one %ld\n",
                         expanded ? "expand" : "collapse", shownRows(ourView),
                         shownRows(plainView));
            return 1;
        }
        if (expanded) {
            rowsExpanded = shownRows(plainView);
        }
    }
    plainView.hide();

    // The listing: the files directory selected in the tree, as Enter would list it.
    m_longestStallMs = 0;
    // Each scan replaced the tree, so the record is looked up in the last one.
    platform::ContainerRecord* filesRecord =
        findDirectory(data->LocalTree->firstRecord(), filesRoot);
    data->LocalTree->setSelected(filesRecord, true);
    Timing bestList = fill(VIEW_LOCAL_FILES, 0x456);
    if (data->LocalFiles->recordCount() != static_cast<std::size_t>(m_settings.files)) {
        std::fprintf(stderr, "the listing of %s holds %zu records for %ld files\n",
                     data->LocalTitle, data->LocalFiles->recordCount(), m_settings.files);
        return 1;
    }
    Timing bestLs;
    for (int i = 0; i < m_settings.repeats; ++i) {
        bestLs.keepBest(runTool({"ls", "-l", filesRoot}));
        bestList.keepBest(fill(VIEW_LOCAL_FILES, 0x456));
    }

    platform::postMessage(processValues().ClientWindow, platform::WM_CLOSE, 0, 0);
    program.runLoop();
    program.finish();

    const std::size_t added = records - before;
    const double perRecord = static_cast<double>(peak - rssBefore) / static_cast<double>(added);
    std::printf(
        "directories            %zu records added by the scan (%ld made below the scan root)\n",
        added, made);
    std::printf(
        "scan       wall   ours %8.3f s   find -xdev -type d %8.3f s   ratio %.2f (goal <= 1.50)\n",
        bestScan.wall, bestFind.wall, bestScan.wall / bestFind.wall);
    std::printf("           cpu    ours %8.3f s   find -xdev -type d %8.3f s   ratio %.2f\n",
                bestScan.cpu, bestFind.cpu, bestScan.cpu / bestFind.cpu);
    std::printf("listing    wall   ours %8.3f s   ls -l              %8.3f s   ratio %.2f (goal <= "
                "2.00), %ld files\n",
                bestList.wall, bestLs.wall, bestList.wall / bestLs.wall, m_settings.files);
    std::printf("           cpu    ours %8.3f s   ls -l              %8.3f s   ratio %.2f\n",
                bestList.cpu, bestLs.cpu, bestList.cpu / bestLs.cpu);
    std::printf("memory per directory   %.0f bytes at the peak of the first scan%s (goal <= 300); "
                "%.0f bytes kept\n",
                perRecord, peakReset ? "" : " (peak not reset: upper bound)",
                static_cast<double>(rssAfter - rssBefore) / static_cast<double>(added));
    // Best and median of the repeats, and the ratio of each.
    auto printTree = [](const char* what, const Runs& ours, const char* qtCall, const Runs& qt) {
        std::printf("%-12s ours %6.3f / %6.3f s   %-24s %6.3f / %6.3f s   ratio %.2f / %.2f "
                    "(best / median, goal <= 1.00)\n",
                    what, ours.best(), ours.median(), qtCall, qt.best(), qt.median(),
                    ours.best() / qt.best(), ours.median() / qt.median());
    };
    printTree("expand all", ourExpand, "QTreeView::expandAll()", qtExpand);
    printTree("collapse all", ourCollapse, "QTreeView::collapseAll()", qtCollapse);
    std::printf("tree rows              %ld shown in both views after expand all\n", rowsExpanded);
    std::printf(
        "window thread          longest gap between 1 ms ticks: scan %lld ms, listing %lld ms\n",
        static_cast<long long>(scanStall), static_cast<long long>(m_longestStallMs));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--keep") {
            settings.keep = true;
        } else if (i + 1 < argc && argument == "--directories") {
            settings.directories = std::atol(argv[++i]);
        } else if (i + 1 < argc && argument == "--files") {
            settings.files = std::atol(argv[++i]);
        } else if (i + 1 < argc && argument == "--repeats") {
            settings.repeats = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(
                stderr,
                "usage: qorftp_local_bench [--directories N] [--files N] [--repeats N] [--keep]\n");
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM",
             std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorftp-local-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    int result = 0;
    {
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        QApplication application(qtArgc, qtArgv);
        application.setQuitOnLastWindowClosed(false);
        platform::QtBackend backend;
        const std::string executableDir = QCoreApplication::applicationDirPath().toStdString();
        const std::string previous = fs::current_path().string();
        result = Bench(settings, pattern).run(backend, executableDir);
        fs::current_path(previous);
    }
    if (!settings.keep) {
        std::error_code ignored;
        fs::remove_all(pattern, ignored);
    }
    return result;
}
