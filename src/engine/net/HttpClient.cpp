/*
 * Fetches http and https addresses with libcurl. Perform blocks its caller for one transfer; Send
 * runs it on a thread of its own and posts the completion to the main thread. Each job carries two
 * atomic flags: cancelled, read by the transfer and the completion, and finished, set as the
 * worker's last step. The mutex guards the job list, and threads are joined outside it by a later
 * Send, CancelAll or Shutdown.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/MainThread.h"

namespace engine {

namespace {

// Several workers can reach this at once, so call_once makes the others wait until curl's global
// setup is complete.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State the curl callbacks share for one transfer. It lives on Perform's stack, which is enough
// because curl_easy_perform returns only after the last callback.
struct Transfer {
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never exceeds the cap: with 900 of 1000 bytes held, a
    // piece of 200 is refused whole.
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // curl stops with a write error
    }
    t->body.append(data, n);
    return n;
}

// A non-zero result makes curl abort. Curl also calls this while no data arrives, though less
// often, so a cancel can take about a second to be noticed.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->abort && t->abort->load() ? 1 : 0;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

HttpClient& HttpClient::Get() {
    MainThread::Pending();  // the queue outlives the client, whose workers post to it
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() { Shutdown(); }

HttpResponse HttpClient::Perform(const HttpRequest& request, const std::atomic<bool>* abort) {
    HttpResponse response;
    const bool https = StartsWith(request.url, "https://");
    if (!https && !StartsWith(request.url, "http://")) {
        response.error = "only http and https addresses are fetched";
        return response;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.cap = request.maxResponseBytes;
    transfer.abort = abort;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began on https may not be redirected to plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    // Keeps curl from using signals for timeouts, which does not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Stops early when the server announces too large a size; OnData enforces the limit when it
    // announces none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress is off by default, and without this OnProgress would not run and a cancel would go
    // unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "SpireSiege/1");
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == HttpRequest::Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Curl keeps only this pointer, so the request body must stay unchanged until the transfer
        // ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // Tested first, because a refusal by OnData reaches curl as an ordinary write error and would
    // be reported as one.
    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "the response is larger than " + std::to_string(request.maxResponseBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "cancelled";
    } else if (code != CURLE_OK) {
        response.error = errorText[0] ? errorText : curl_easy_strerror(code);
    } else if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
    } else {
        response.ok = true;
    }
    // The body is also kept for an error status, so the caller can read the server's message;
    // after other failures it may be partial.
    if (!transfer.overCap) response.body = std::move(transfer.body);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

HttpClient::Id HttpClient::Send(HttpRequest request, Completion done) {
    JoinFinished();
    auto job = std::make_shared<Job>();
    std::lock_guard lock(mutex_);
    job->id = nextId_++;
    // The worker holds its own reference to the job and never takes the mutex, so starting it
    // under the lock cannot deadlock.
    job->worker = std::thread([job, request = std::move(request), done = std::move(done)]() mutable {
        HttpResponse response = Perform(request, &job->cancelled);
        if (!job->cancelled.load() && done)
            MainThread::Post([job, done = std::move(done), response = std::move(response)] {
                // Checked again on the main thread, so a cancel made while the completion is
                // queued still suppresses it.
                if (!job->cancelled.load()) done(response);
            });
        job->finished.store(true);
    });
    jobs_.push_back(job);
    return job->id;
}

void HttpClient::Cancel(Id id) {
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_)
        if (job->id == id) job->cancelled.store(true);
}

void HttpClient::CancelAll() {
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs_) job->cancelled.store(true);
    }
    // JoinFinished takes the mutex itself, so the block above releases it first. Jobs still
    // stopping are left for a later join.
    JoinFinished();
}

void HttpClient::Shutdown() {
    std::list<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs_) job->cancelled.store(true);
        // The list is taken out under the lock and joined without it, so other calls are not held
        // up by a slow transfer. A second Shutdown finds nothing to do.
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        if (job->worker.joinable()) job->worker.join();
}

size_t HttpClient::InFlight() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& job : jobs_)
        if (!job->finished.load()) ++n;
    return n;
}

// Joins only workers whose finished flag is set, so the wait is brief. Without it, ended threads
// would pile up in the list until Shutdown.
void HttpClient::JoinFinished() {
    std::list<std::shared_ptr<Job>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if ((*it)->finished.load()) {
                done.push_back(*it);
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& job : done)
        if (job->worker.joinable()) job->worker.join();
}

}  // namespace engine
