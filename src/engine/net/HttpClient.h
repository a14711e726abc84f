#pragma once
// HTTP GET and POST with libcurl on worker threads. A request never blocks a frame: it runs on
// its own thread and its completion is handed to the main thread (MainThread), where it runs
// during a later frame. Completions can outlive the frame that sent them: capture Refs.
//
// Only http and https are spoken (redirects from https stay on https). Every request has a
// connect timeout, a total timeout and a cap on the size of the response body.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::string body;                  // POST only
    std::vector<std::string> headers;  // "Name: value"
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    size_t maxResponseBytes = size_t(4) << 20;
    int maxRedirects = 5;

    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    static HttpRequest Post(std::string url, std::string body, std::vector<std::string> headers = {}) {
        HttpRequest r;
        r.method = Method::Post;
        r.url = std::move(url);
        r.body = std::move(body);
        r.headers = std::move(headers);
        return r;
    }
};

struct HttpResponse {
    bool ok = false;   // the transfer completed with a 2xx status
    long status = 0;   // HTTP status, 0 when none was received
    std::string body;  // empty when the body was over the cap
    std::string error; // why it failed (empty when ok)
};

class HttpClient {
public:
    using Id = uint64_t;
    using Completion = std::function<void(const HttpResponse&)>;

    static HttpClient& Get();
    ~HttpClient();

    // Starts the request on a worker thread; `done` runs on the main thread afterwards.
    Id Send(HttpRequest request, Completion done);
    // The completion of that request never runs; the transfer is aborted soon after.
    void Cancel(Id id);
    // Cancels every request (engine reset).
    void CancelAll();
    // Aborts and waits for every worker (process end).
    void Shutdown();
    size_t InFlight() const;

    // The blocking transfer behind Send, for code that is already on a worker thread.
    // `abort`, when given, stops the transfer soon after it becomes true.
    static HttpResponse Perform(const HttpRequest& request, const std::atomic<bool>* abort = nullptr);
    // Whether https can be spoken here: libcurl loads and has TLS (always in the browser).
    static bool SecureTransfers();

private:
    HttpClient() = default;
    struct Job {
        Id id = 0;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
        std::thread worker;
    };
    void JoinFinished();

    mutable std::mutex mutex_;
    std::list<std::shared_ptr<Job>> jobs_;
    Id nextId_ = 1;
};

}  // namespace engine
