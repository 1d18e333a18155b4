// The watch that ends an SFTP call whose server stopped answering, on a real
// loopback TCP connection: data that keeps coming keeps the socket open for
// far longer than the timeout, and silence shuts it.

#include "ftp/sftp_silence_watch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ftp::detail::SilenceWatch;

// Both ends of a connection on 127.0.0.1.
struct LoopbackPair {
    int client = -1;
    int server = -1;
    LoopbackPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair() {
        ::close(client);
        ::close(server);
    }
};

// True once the watch has shut the client's end: a read there ends at once.
bool waitUntilTripped(const SilenceWatch& watch) {
    for (auto waited = 0ms; waited < 10s; waited += 10ms) {
        if (watch.tripped()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(SilenceWatch, DataThatKeepsComingKeepsTheSocketOpenAndSilenceShutsIt) {
    LoopbackPair pair;
    ASSERT_GE(pair.server, 0);
    SilenceWatch watch(600);
    watch.watch(pair.client);
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending) {
            ASSERT_EQ(::send(pair.server, "x", 1, MSG_NOSIGNAL), 1);
            std::this_thread::sleep_for(50ms);
        }
    });
    std::this_thread::sleep_for(1800ms); // three timeouts
    sending = false;
    sender.join();
    EXPECT_FALSE(watch.tripped()) << "a socket that receives is not silent";

    ASSERT_TRUE(waitUntilTripped(watch));
    char bytes[4096];
    while (::recv(pair.client, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
    const timeval patience{5, 0};
    ::setsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    EXPECT_EQ(::recv(pair.client, bytes, sizeof bytes, 0), 0) << "shut for reading";
}

TEST(SilenceWatch, AQuestionToTheUserIsNotSilence) {
    LoopbackPair pair;
    SilenceWatch watch(300);
    watch.watch(pair.client);
    {
        const SilenceWatch::Pause userAsked;
        std::this_thread::sleep_for(1000ms);
    }
    EXPECT_FALSE(watch.tripped());
    EXPECT_TRUE(waitUntilTripped(watch)) << "the watch goes on after the question";
}

} // namespace
