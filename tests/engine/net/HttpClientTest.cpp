/*
 * Runs HttpClient against a local HTTP server and checks what its completion receives: success,
 * error status, oversized body, refused scheme, two kinds of timeout, and cancellation. The
 * fixture registers the routes and starts the server before each test. A test then sends a request
 * and steps engine frames in real time until the completion has run or a deadline passes.
 * Completions write into locals of the waiting code, so each test checks them only after that
 * wait.
 */
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/MainThread.h"
#include "engine/net/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

class HttpClientTest : public EngineTest {
protected:
    // Routes are registered before Start, so the server already has them all when the first
    // request arrives. The stall handler captures this and uses the server member, which is why
    // TearDown stops the server while the fixture still exists.
    void SetUp() override {
        EngineTest::SetUp();
        server.http.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        server.http.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.get_header_value("X-Kind") + ":" + q.body, "text/plain");
        });
        server.http.Get("/fail", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("down", "text/plain");
        });
        server.http.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        server.http.Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
            server.StallUntilReleased();
            r.set_content("late", "text/plain");
        });
        server.Start();
    }
    void TearDown() override {
        server.Stop();
        EngineTest::TearDown();
    }

    // Sends and steps frames until the completion has run on the main thread.
    std::optional<HttpResponse> SendAndWait(HttpRequest request, float maxSeconds = 5.f) {
        std::optional<HttpResponse> got;
        const auto mainThread = std::this_thread::get_id();
        HttpClient::Get().Send(std::move(request), [&, mainThread](const HttpResponse& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            got = r;
        });
        EXPECT_FALSE(got) << "a completion must never run inside Send";
        // A deadline that passes is not reported here: the result is then nullopt, so callers
        // assert on it before reading any field.
        WaitReal([&] { return got.has_value(); }, maxSeconds);
        return got;
    }
    // Frames are stepped while the worker runs in real time.
    static void WaitReal(const std::function<bool()>& done, float maxSeconds) {
        // The limit is real time, not a frame count: 5.f gives 5000 ms however many frames fit in
        // it. The wait returns nothing, so callers must check their own condition afterwards.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(maxSeconds * 1000));
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::Engine::Get().RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    LocalHttpServer server;
};

TEST_F(HttpClientTest, OutcomesOfGetAndPost) {
    struct Case {
        const char* what;
        HttpRequest request;
        bool ok;
        long status;
        std::string body;
        std::string errorHas;
    };
    HttpRequest post = HttpRequest::Post(server.Url("/echo"), "payload", {"X-Kind: batch"});
    HttpRequest capped = HttpRequest::Get(server.Url("/big"));
    // The route sends 64 * 1024 = 65536 bytes, well over this cap.
    capped.maxResponseBytes = 1024;
    // A status of 200 does not imply ok: the capped row expects 200 with ok false and an empty
    // body. The refused scheme expects status 0.
    const Case cases[] = {
        {"GET with a 200", HttpRequest::Get(server.Url("/hello")), true, 200, "hello", ""},
        {"POST sends body and headers", post, true, 200, "batch:payload", ""},
        {"a 500 is a failure that keeps its status", HttpRequest::Get(server.Url("/fail")), false, 500, "down",
         "HTTP status 500"},
        {"a body over the cap is dropped", capped, false, 200, "", "larger than 1024 bytes"},
        {"another scheme is never fetched", HttpRequest::Get("file:///etc/passwd"), false, 0, "",
         "only http and https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = SendAndWait(c.request);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        // Searching for an empty string always succeeds, so a row without an expected error needs
        // its own check that the error is empty.
        if (c.errorHas.empty()) {
            EXPECT_TRUE(r->error.empty()) << r->error;
        } else {
            EXPECT_NE(r->error.find(c.errorHas), std::string::npos) << r->error;
        }
    }
}

TEST_F(HttpClientTest, AStalledServerEndsAtTheTotalTimeoutWithoutHoldingFrames) {
    HttpRequest request = HttpRequest::Get(server.Url("/stall"));
    request.totalTimeoutMs = 300;
    int framesWhileWaiting = 0;
    std::optional<HttpResponse> got;
    HttpClient::Get().Send(request, [&](const HttpResponse& r) { got = r; });
    WaitReal(
        [&] {
            ++framesWhileWaiting;
            return got.has_value();
        },
        5.f);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_FALSE(got->error.empty());
    // Each pass sleeps at least 2 ms, so a 300 ms wait allows up to about 150 passes. Needing more
    // than 10 leaves room for slow frames, while a Send or frame that blocked until the timeout
    // would leave only a few.
    EXPECT_GT(framesWhileWaiting, 10) << "frames kept running while the request waited";
}

// A server whose accept queue is full never answers the handshake: the request ends at its
// connect timeout (milliseconds), long before its total timeout.
TEST_F(HttpClientTest, AHandshakeThatNeverCompletesEndsAtTheConnectTimeout) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The zeroed address leaves the port at 0, so bind picks a free one; getsockname then writes
    // it back for the fillers and the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Fill the queue: nothing is ever accepted.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpRequest request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    request.connectTimeoutMs = 300;
    request.totalTimeoutMs = 120000;
    // The 15 s wait lies between the 300 ms connect timeout and the 120 s total timeout, so a
    // result in time cannot come from the total timeout.
    auto got = SendAndWait(request, 15.f);
    // The sockets stay open until the wait is over to keep the queue full, and are closed before
    // the assertion, which may leave the test early.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    ASSERT_TRUE(got) << "the connect timeout did not end the request";
    EXPECT_FALSE(got->ok);
    EXPECT_FALSE(got->error.empty());
}

TEST_F(HttpClientTest, ACancelledRequestNeverCompletes) {
    HttpRequest request = HttpRequest::Get(server.Url("/stall"));
    bool ran = false;
    auto id = HttpClient::Get().Send(request, [&](const HttpResponse&) { ran = true; });
    HttpClient::Get().Cancel(id);
    // Released only after Cancel, so the stalled answer arrives for a request that is already
    // cancelled.
    server.release.store(true);
    // Both counts must reach zero: a request may have left the client while its main-thread task
    // is still queued.
    WaitReal([] { return HttpClient::Get().InFlight() == 0 && engine::MainThread::Pending() == 0; }, 5.f);
    // Two more frames give a late completion the chance to run and be caught.
    RunFrames(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(HttpClient::Get().InFlight(), 0u);
}

}  // namespace
