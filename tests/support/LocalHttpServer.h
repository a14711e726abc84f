#pragma once
// An HTTP server on 127.0.0.1 (a free port) for tests, stopped when it goes out of scope.
//   LocalHttpServer server;
//   server.http.Get("/x", [](const httplib::Request&, httplib::Response& r) { r.set_content("hi", "text/plain"); });
//   server.Start();  ... server.Url("/x") ...

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    httplib::Server http;

    void Start() {
        port_ = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 200 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalHttpServer() { Stop(); }
    void Stop() {
        release.store(true);
        if (thread_.joinable()) {
            http.stop();
            thread_.join();
        }
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }

    // Handlers that stall wait on this; Stop sets it so the server can end.
    std::atomic<bool> release{false};
    void StallUntilReleased(int maxMs = 5000) {
        for (int i = 0; i < maxMs / 5 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    int port_ = 0;
    std::thread thread_;
};
