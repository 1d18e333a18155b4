// Linked into every test executable: the environment the tests run in, set before
// main() unless the caller set it already. (CTest's per-test environment cannot
// carry a list through test discovery, so the build passes the paths as macros.)

#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("LANG", "C.UTF-8", 0);
        ::setenv("QORFTP_RESOURCES", QORFTP_TEST_RCC, 0);
        ::setenv("QORFTP_SOURCE_DIR", QORFTP_TEST_SOURCE_DIR, 0);
    }
};

const TestEnvironment g_environment;

} // namespace
