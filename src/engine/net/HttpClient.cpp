/*
 * Fetches http and https addresses without blocking the caller, in two builds behind one
 * interface: the page's fetch under Emscripten, and libcurl on one worker thread per request
 * elsewhere. Send lists a shared Job and returns its id; when the transfer ends, the response is
 * posted to the main thread, where the completion runs unless the job's cancelled flag is set. The
 * finished flag marks a Job that can be dropped and its thread joined, which the next Send or
 * CancelAll does through JoinFinished. The mutex guards the job list and the id counter, while the
 * flags are atomics shared with the transfers.
 */
#include "engine/net/HttpClient.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#else
#include <curl/curl.h>
#endif

#include <mutex>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/SharedLibrary.h"

namespace engine {

#ifdef __EMSCRIPTEN__

// In the browser a request is the page's own fetch (emscripten's fetch API): asynchronous, no
// thread, the completion called back between frames. The browser follows redirects itself
// (and refuses https → http); the body cap is checked once the body is in.
namespace {

// rfind with position 0 can match only at the very start, so a long string is not searched
// through. The match is case-sensitive.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What one browser fetch needs until it ends. Send allocates it and Finish deletes it. The two
// flag pointers point into the Job, so they are valid only while a reference to that Job is held.
struct FetchContext {
    std::shared_ptr<void> job;  // keeps the Job alive until the browser is done
    std::atomic<bool>* cancelled = nullptr;
    std::atomic<bool>* finished = nullptr;
    HttpClient::Completion done;
    size_t cap = 0;
    // Names and values alternate here, and the pointer array below refers to these strings.
    std::vector<std::string> headerStore;
    std::vector<const char*> headers;
    std::string body;
};

// Ends a fetch for both callbacks; transferred is false when it comes from onerror. A status of 0
// there means that no HTTP answer arrived.
void Finish(emscripten_fetch_t* fetch, bool transferred) {
    auto* ctx = static_cast<FetchContext*>(fetch->userData);
    HttpResponse response;
    response.status = long(fetch->status);
    if (!transferred) {
        response.error = response.status ? "HTTP status " + std::to_string(response.status)
                                         : std::string("the browser could not fetch it (network, address or CORS)");
    } else if (uint64_t(fetch->numBytes) > ctx->cap) {
        response.error = "the response is larger than " + std::to_string(ctx->cap) + " bytes";
    } else {
        // The bytes must be copied before emscripten_fetch_close below, which frees the fetch and
        // its data.
        response.body.assign(fetch->data, size_t(fetch->numBytes));
        if (response.status >= 200 && response.status <= 299) response.ok = true;
        else response.error = "HTTP status " + std::to_string(response.status);
    }
    emscripten_fetch_close(fetch);
    ctx->finished->store(true);
    // As on the desktop, the completion runs in the next frame's main-thread work.
    if (!ctx->cancelled->load() && ctx->done)
        MainThread::Post([job = ctx->job, cancelled = ctx->cancelled, done = std::move(ctx->done),
                          response = std::move(response)] {
            // Checked again because a cancel can arrive between the post and the frame that runs
            // it. The captured job keeps the flag alive until then, even after the context is
            // deleted.
            if (!cancelled->load()) done(response);
        });
    delete ctx;
}

}  // namespace

HttpClient& HttpClient::Get() {
    MainThread::Pending();  // the queue outlives the client, whose completions post to it
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() { Shutdown(); }

HttpResponse HttpClient::Perform(const HttpRequest&, const std::atomic<bool>*) {
    HttpResponse response;
    response.error = "a blocking transfer is not possible in the browser";
    return response;
}

bool HttpClient::SecureTransfers() { return true; }  // the page's fetch speaks https

HttpClient::Id HttpClient::Send(HttpRequest request, Completion done) {
    JoinFinished();
    auto job = std::make_shared<Job>();
    {
        std::lock_guard lock(mutex_);
        job->id = nextId_++;
        jobs_.push_back(job);
    }
    // A refused address still answers through the queue, so the completion does not run inside
    // Send, before the caller has the id.
    if (!StartsWith(request.url, "https://") && !StartsWith(request.url, "http://")) {
        job->finished.store(true);
        MainThread::Post([job, done = std::move(done)] {
            HttpResponse response;
            response.error = "only http and https addresses are fetched";
            if (!job->cancelled.load() && done) done(response);
        });
        return job->id;
    }
    auto* ctx = new FetchContext;
    ctx->job = job;
    ctx->cancelled = &job->cancelled;
    ctx->finished = &job->finished;
    ctx->done = std::move(done);
    ctx->cap = request.maxResponseBytes;
    ctx->body = std::move(request.body);
    for (const auto& h : request.headers) {
        // Splits each line into name and value: "Accept: text/plain" becomes "Accept" and
        // "text/plain". A line without a colon is skipped, and a name with nothing after the colon
        // gets an empty value.
        size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        size_t value = h.find_first_not_of(' ', colon + 1);
        ctx->headerStore.push_back(h.substr(0, colon));
        ctx->headerStore.push_back(value == std::string::npos ? std::string() : h.substr(value));
    }
    // Pointers are taken only once headerStore is full, since a growing vector moves its strings
    // and would leave earlier c_str() results dangling. The null entry ends the list.
    for (const auto& h : ctx->headerStore) ctx->headers.push_back(h.c_str());
    ctx->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method == HttpRequest::Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(request.totalTimeoutMs);
    attr.requestHeaders = ctx->headers.data();
    if (request.method == HttpRequest::Method::Post) {
        // The request points at the context's copy of the body, which lives until Finish, not at
        // the local request, which is gone when Send returns.
        attr.requestData = ctx->body.data();
        attr.requestDataSize = ctx->body.size();
    }
    attr.userData = ctx;
    attr.onsuccess = [](emscripten_fetch_t* f) { Finish(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { Finish(f, false); };
    emscripten_fetch(&attr, request.url.c_str());
    return job->id;
}

#else

namespace {

// libcurl's calls the client makes. The library (and the thirty-odd it brings) is loaded by the
// first transfer, so a process that fetches nothing never binds it.
#define SS_CURL_CALLS(X)                                                                          \
    X(global_init) X(easy_init) X(easy_setopt) X(easy_perform) X(easy_getinfo) X(easy_strerror)   \
    X(easy_cleanup) X(slist_append) X(slist_free_all) X(version_info)

struct CurlCalls {
// Each member takes the exact type of the libcurl function it stands for: easy_init becomes a
// pointer with the type of &::curl_easy_init.
#define SS_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    SS_CURL_CALLS(SS_CURL_MEMBER)
#undef SS_CURL_MEMBER
    bool loaded = false;
    std::string error;  // why the library is not there
    SharedLibrary* library = nullptr;
};

constexpr const char* kCurlSoname = "libcurl.so.4";

// Loaded once, on any thread (the analytics check asks from its own); null after one warning
// when it cannot be. Never destroyed: a worker may still be using it while the process ends.
const CurlCalls* Curl(std::string* why = nullptr) {
    // The static's initialiser runs once, and threads arriving meanwhile wait for it. A failure is
    // remembered too, so loading is not tried again, but each failing call that passes why still
    // gets the reason.
    static const CurlCalls* const calls = [] {
        auto* c = new CurlCalls;
        c->library = new SharedLibrary(kCurlSoname);
        bool bound = c->library->Loaded();
// After the first failed bind the && skips the rest, so loaded is true only when every listed call
// was found.
#define SS_CURL_BIND(name) bound = bound && c->library->Bind(c->name, "curl_" #name);
        SS_CURL_CALLS(SS_CURL_BIND)
#undef SS_CURL_BIND
        c->loaded = bound;
        if (!bound) {
            c->error = c->library->Error();
            Log::Warning("No network transfers ({})", c->error);
        }
        return c;
    }();
    if (!calls->loaded && why) *why = calls->error;
    return calls->loaded ? calls : nullptr;
}

// libcurl's own set-up (TLS among it), before the first transfer.
void GlobalInit(const CurlCalls& c) {
    // Simultaneous first transfers all wait here until the one set-up has finished.
    static std::once_flag once;
    std::call_once(once, [&c] { c.global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    const std::atomic<bool>* abort = nullptr;
};

// Collects the body as it arrives. With a cap of 1000 and 900 bytes held, a 200-byte piece is
// refused whole, while a 100-byte piece just fits. overCap lets Perform tell this stop from other
// write errors.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // curl stops with a write error
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK; this is how a cancel reaches a
// running transfer. With a null abort the transfer cannot be cancelled.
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

// Runs one transfer to its end on the calling thread. Failures come back in response.error with ok
// left false. The request must outlive the call, because curl reads the POST body straight from
// it.
HttpResponse HttpClient::Perform(const HttpRequest& request, const std::atomic<bool>* abort) {
    HttpResponse response;
    const bool https = StartsWith(request.url, "https://");
    if (!https && !StartsWith(request.url, "http://")) {
        response.error = "only http and https addresses are fetched";
        return response;
    }
    const CurlCalls* c = Curl(&response.error);
    if (!c) return response;
    GlobalInit(*c);
    CURL* curl = c->easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    Transfer transfer;
    transfer.cap = request.maxResponseBytes;
    transfer.abort = abort;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = c->slist_append(headers, h.c_str());

    c->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer begun over https may not be redirected down to http; one begun over http may go
    // to either.
    c->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    // easy_setopt is variadic and converts nothing, so the argument must already be the long that
    // curl reads.
    c->easy_setopt(curl, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    // Keeps curl from using signals for timeouts, which do not mix with transfers on several
    // threads.
    c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Stops early when the server announces too large a size; OnData enforces the cap when no size
    // is given.
    c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxResponseBytes));
    c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    c->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress reporting is off by default, and without this OnProgress would not be called.
    c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    c->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    c->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    c->easy_setopt(curl, CURLOPT_USERAGENT, "SpireSiege/1");
    if (headers) c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == HttpRequest::Method::Post) {
        c->easy_setopt(curl, CURLOPT_POST, 1L);
        c->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    CURLcode code = c->easy_perform(curl);
    c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // Tested first because a stop by OnData also yields a write error code, whose general text
    // would hide the real cause.
    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "the response is larger than " + std::to_string(request.maxResponseBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "cancelled";
    } else if (code != CURLE_OK) {
        response.error = errorText[0] ? errorText : c->easy_strerror(code);
    } else if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
    } else {
        response.ok = true;
    }
    // The body is kept for failures other than an exceeded cap, so a 404 carries its page with ok
    // false, and a broken transfer may carry a partial body.
    if (!transfer.overCap) response.body = std::move(transfer.body);
    c->slist_free_all(headers);
    c->easy_cleanup(curl);
    return response;
}

bool HttpClient::SecureTransfers() {
    const CurlCalls* c = Curl();
    const curl_version_info_data* info = c ? c->version_info(CURLVERSION_NOW) : nullptr;
    return info && (info->features & CURL_VERSION_SSL);
}

HttpClient::Id HttpClient::Send(HttpRequest request, Completion done) {
    JoinFinished();
    auto job = std::make_shared<Job>();
    // Held until the job is listed, so that no other thread can find it before its id and worker
    // are set.
    std::lock_guard lock(mutex_);
    job->id = nextId_++;
    job->worker = std::thread([job, request = std::move(request), done = std::move(done)]() mutable {
        HttpResponse response = Perform(request, &job->cancelled);
        if (!job->cancelled.load() && done)
            MainThread::Post([job, done = std::move(done), response = std::move(response)] {
                if (!job->cancelled.load()) done(response);
            });
        // Set last, after the completion is posted, so a join on a finished job waits only for the
        // thread to wind down.
        job->finished.store(true);
    });
    jobs_.push_back(job);
    return job->id;
}

#endif

void HttpClient::Cancel(Id id) {
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_)
        if (job->id == id) job->cancelled.store(true);
}

// Returns without waiting for transfers still running; they stay listed until a later sweep finds
// them finished.
void HttpClient::CancelAll() {
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs_) job->cancelled.store(true);
    }
    JoinFinished();
}

// Unlike CancelAll, waits for every listed worker. The list is swapped out first so that the mutex
// is not held during the joins, which can last until curl next calls OnProgress.
void HttpClient::Shutdown() {
    std::list<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs_) job->cancelled.store(true);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        if (job->worker.joinable()) job->worker.join();
}

// A job whose completion is still queued for the main thread no longer counts here.
size_t HttpClient::InFlight() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& job : jobs_)
        if (!job->finished.load()) ++n;
    return n;
}

// Finished jobs are moved out under the lock and joined outside it. The join is required, since
// destroying a joinable std::thread terminates the program. Browser jobs have no thread and are
// simply dropped.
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
