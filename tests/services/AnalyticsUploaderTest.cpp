/*
 * Drives the analytics uploader against a local HTTP server and a queue file in a temporary
 * directory, and checks the queue's line parser by itself. Events go from Enqueue to memory and
 * the file, Tick moves the uploads along, and the server's handler records the bodies it got and
 * answers with the status the test chose. The test thread, the HTTP side and the uploader's file
 * writer run at the same time. Server records are therefore shared under a mutex, the file is read
 * after WaitForFile, and tests wait with TickUntil for a condition before checking results.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "services/AnalyticsLog.h"
#include "services/AnalyticsQueue.h"
#include "services/AnalyticsUploader.h"
#include "services/PlatformAnalyticsManager.h"
#include "support/EngineFixture.h"
#include "support/HostileFiles.h"
#include "support/LocalHttpServer.h"

namespace {

class AnalyticsUploaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The directory is named after the test and emptied first, so a queue left by another test
        // or an aborted run is not loaded by Configure.
        dir = std::filesystem::temp_directory_path() /
              ("ss-upload-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        server.http.Post("/batch", [this](const httplib::Request& q, httplib::Response& r) {
            // Stalling comes before the lock; holding the mutex here would block BodyCount on the
            // test thread for as long as the request hangs.
            if (stall.load()) server.StallUntilReleased();
            std::lock_guard lock(mutex);
            bodies.push_back(nlohmann::json::parse(q.body, nullptr, false));
            apiKeys.push_back(q.get_header_value("X-Api-Key"));
            r.status = status.load();
            r.set_content("{}", "application/json");
        });
        server.Start();
    }
    void TearDown() override {
        // The server stops first because its handler uses the mutex and the lists, which are
        // declared after it and so are destroyed before it.
        server.Stop();
        uploader.Disable();
        AnalyticsLog::SetCollectionEnabled(true);
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    AnalyticsUploader::Config Config() {
        AnalyticsUploader::Config c;
        c.service = "platform";
        c.endpoint = server.Url("/batch");
        c.apiKey = "0123456789abcdef0123456789abcdef";
        c.queueFile = dir / "queue.jsonl";
        c.batchSize = 3;
        c.flushSeconds = 0.5f;
        c.retryBaseSeconds = 1.f;
        c.totalTimeoutMs = 400;
        return c;
    }
    void Enqueue(AnalyticsUploader& u, int from, int count) {
        for (int i = from; i < from + count; ++i)
            u.Enqueue(AnalyticsEvent{"platform", "e" + std::to_string(i), {{"level", int64_t(i)}}});
    }
    // Ticks with 1/60 s frames while the worker runs in real time.
    void TickUntil(AnalyticsUploader& u, const std::function<bool()>& done, float maxSeconds = 5.f) {
        // The limit is in real time, since an HTTP exchange does not speed up with simulated
        // frames. Running out of time is not reported here, so a caller has to check its condition
        // afterwards.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(maxSeconds * 1000));
        while (!done() && std::chrono::steady_clock::now() < end) {
            // A round moves the uploader by 1/60 s but sleeps for about 1 ms, so a 1 s retry wait
            // takes 60 rounds and can pass much faster than real time.
            u.Tick(1.f / 60.f);
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<std::string> Names(const nlohmann::json& body) {
        std::vector<std::string> out;
        for (auto& e : body["events"]) out.push_back(e["name"]);
        return out;
    }
    static std::vector<std::string> Names(const AnalyticsUploader& u) {
        std::vector<std::string> out;
        for (auto& e : u.Events()) out.push_back(e["name"]);
        return out;
    }
    std::vector<std::string> FileNames() {
        uploader.WaitForFile();
        std::string bytes;
        engine::ReadWholeFile(dir / "queue.jsonl", bytes, 1 << 20);
        std::vector<std::string> out;
        for (auto& e : AnalyticsQueue::Parse(bytes).events) out.push_back(e["name"]);
        return out;
    }
    size_t BodyCount() {
        std::lock_guard lock(mutex);
        return bodies.size();
    }

    AnalyticsUploader uploader;
    LocalHttpServer server;
    std::atomic<int> status{200};
    std::atomic<bool> stall{false};
    std::mutex mutex;
    std::vector<nlohmann::json> bodies;
    std::vector<std::string> apiKeys;
    std::filesystem::path dir;
};

TEST_F(AnalyticsUploaderTest, AFullBatchGoesAtOnceAndLeavesTheQueueOnlyAfterTheServerTookIt) {
    uploader.Configure(Config());
    Enqueue(uploader, 1, 4);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"e1", "e2", "e3", "e4"})) << "queued on disk before any upload";
    // The handler records a body before its answer reaches the uploader, so the body count alone
    // could let the checks run while e4 is still queued.
    TickUntil(uploader, [&] { return BodyCount() == 2 && !uploader.Uploading(); });
    ASSERT_EQ(BodyCount(), 2u) << uploader.Queued() << " queued, uploading " << uploader.Uploading() << ", failures " << uploader.ConsecutiveFailures();
    EXPECT_EQ(bodies[0]["service"], "platform");
    EXPECT_EQ(Names(bodies[0]), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_EQ(bodies[0]["events"][0]["params"]["level"], 1);
    EXPECT_EQ(apiKeys[0], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Names(bodies[1]), (std::vector<std::string>{"e4"})) << "the rest follows at once";
    EXPECT_EQ(uploader.Queued(), 0u);
    EXPECT_TRUE(FileNames().empty());
}

TEST_F(AnalyticsUploaderTest, ServerErrorsKeepTheEventsAndRetryWithAGrowingWait) {
    // Unconfigured, the base wait is 5 s. Config sets it to 1 s, and it doubles with each failure
    // in a row: 1, 2, 4.
    EXPECT_EQ(uploader.RetryDelay(1), 5.f);
    uploader.Configure(Config());
    EXPECT_EQ(uploader.RetryDelay(1), 1.f);
    EXPECT_EQ(uploader.RetryDelay(2), 2.f);
    EXPECT_EQ(uploader.RetryDelay(3), 4.f);
    status = 500;
    Enqueue(uploader, 1, 3);
    TickUntil(uploader, [&] { return uploader.ConsecutiveFailures() == 2; }, 8.f);
    EXPECT_EQ(uploader.ConsecutiveFailures(), 2);
    // The handler records refused requests as well, so two failures mean two bodies, and the
    // accepted third try below makes three.
    EXPECT_EQ(BodyCount(), 2u);
    EXPECT_EQ(uploader.Queued(), 3u);
    EXPECT_EQ(FileNames().size(), 3u);
    status = 200;
    TickUntil(uploader, [&] { return uploader.Queued() == 0; }, 8.f);
    EXPECT_EQ(uploader.ConsecutiveFailures(), 0);
    EXPECT_EQ(BodyCount(), 3u);
    EXPECT_EQ(Names(bodies[2]), (std::vector<std::string>{"e1", "e2", "e3"}));
}

TEST_F(AnalyticsUploaderTest, AStalledServerTimesOutWhileFramesGoOn) {
    stall = true;
    uploader.Configure(Config());
    Enqueue(uploader, 1, 3);
    int frames = 0;
    TickUntil(uploader, [&] {
        // The condition is checked once per round, so this counts frames. If Tick waited for the
        // 400 ms timeout itself, the count would stay near one.
        ++frames;
        return uploader.ConsecutiveFailures() == 1;
    });
    EXPECT_EQ(uploader.ConsecutiveFailures(), 1);
    EXPECT_GT(frames, 10);
    EXPECT_EQ(uploader.Queued(), 3u);
}

TEST_F(AnalyticsUploaderTest, TheQueueSurvivesARestartAndAKillDuringAnUpload) {
    stall = true;
    {
        AnalyticsUploader first;
        first.Configure(Config());
        Enqueue(first, 1, 3);
        TickUntil(first, [&] { return first.Uploading(); });
        ASSERT_TRUE(first.Uploading());
        // The process dies here, mid-upload: only the file is left, with a line cut short.
        first.WaitForFile();
        // Waiting for the writer first puts the cut line after the three whole records; it could
        // otherwise still be appending them.
        std::ofstream(dir / "queue.jsonl", std::ios::app) << R"({"id":"abc","time":1,"na)";
        engine::HttpClient::Get().CancelAll();
    }
    server.release = true;
    stall = false;
    {
        std::lock_guard lock(mutex);
        // The held request may record its body once it is released, even after this clear. That is
        // why the check below asks for at least one body and looks at the last; both uploads carry
        // the same three events.
        bodies.clear();
    }
    AnalyticsUploader second;
    second.Configure(Config());
    EXPECT_EQ(second.Queued(), 3u) << "every queued event is still there; the broken line is skipped";
    TickUntil(second, [&] { return second.Queued() == 0; });
    ASSERT_GE(BodyCount(), 1u);
    EXPECT_EQ(Names(bodies.back()), (std::vector<std::string>{"e1", "e2", "e3"}));
    second.Disable();
}

TEST_F(AnalyticsUploaderTest, TheCapDropsTheOldestAndReportsHowMany) {
    auto c = Config();
    c.maxQueued = 4;
    // A batch larger than the cap can never fill, so the events wait for flushSeconds and leave
    // together in one body.
    c.batchSize = 10;
    uploader.Configure(c);
    Enqueue(uploader, 1, 7);
    EXPECT_EQ(uploader.Dropped(), 3u);
    EXPECT_EQ(Names(uploader), (std::vector<std::string>{"e4", "e5", "e6", "e7"}));
    {
        // A restart reads the newest four, whatever older lines still wait for compaction.
        uploader.WaitForFile();
        AnalyticsUploader restarted;
        auto unreachable = c;
        // The restarted uploader must not send the events the first one still has to deliver. The
        // endpoint cannot just be empty, because then nothing would be queued.
        unreachable.endpoint = server.Url("/nowhere");
        restarted.Configure(unreachable);
        EXPECT_EQ(Names(restarted), (std::vector<std::string>{"e4", "e5", "e6", "e7"}));
        restarted.Disable();
    }
    TickUntil(uploader, [&] { return uploader.Queued() == 0; });
    ASSERT_EQ(BodyCount(), 1u);
    // Seven events against a cap of four drop three. The number travels with the batch and goes
    // back to 0 once the server has taken it.
    EXPECT_EQ(bodies[0]["dropped"], 3);
    EXPECT_EQ(uploader.Dropped(), 0u);
}

TEST_F(AnalyticsUploaderTest, WithoutAnEndpointOrWithCollectionOffNothingIsQueued) {
    auto c = Config();
    c.endpoint.clear();
    uploader.Configure(c);
    Enqueue(uploader, 1, 2);
    EXPECT_EQ(uploader.Queued(), 0u);

    // LogEvent feeds this shared instance and not the fixture's uploader. It outlives the test, so
    // it is disabled at the end.
    AnalyticsUploader::Platform().Configure(Config());
    AnalyticsLog::SetCollectionEnabled(false);
    PlatformAnalyticsManager::LogEvent("off");
    EXPECT_EQ(AnalyticsUploader::Platform().Queued(), 0u);
    AnalyticsLog::SetCollectionEnabled(true);
    PlatformAnalyticsManager::LogEvent("on");
    EXPECT_EQ(AnalyticsUploader::Platform().Queued(), 1u);
    AnalyticsUploader::Platform().Disable();
}

TEST(AnalyticsQueueParse, KeepsWellFormedRecordsAndCountsTheRest) {
    const std::string good = R"({"id":"a1","time":5,"name":"level_win","params":{"level":3,"hero":"zoro"}})";
    const std::string text = good + "\n" +                                          //
                             "not json\n" +                                         //
                             R"({"id":"a2","time":5,"name":"x","params":{"f":1.5}})" "\n" +  // a float param
                             R"({"id":"","time":5,"name":"x","params":{}})" "\n" +   // empty id
                             R"({"id":"a3","time":"5","name":"x","params":{}})" "\n" +  // time as text
                             R"([1,2,3])" "\n" +                                    //
                             "\n" +                                                 // blank lines are no records
                             good;                                                  // last line without newline
    // The same good record stands first and last, so two events also show that equal ids are not
    // merged. The five skipped are the plain text, the float, the empty id, the text time and the
    // array.
    auto loaded = AnalyticsQueue::Parse(text);
    EXPECT_EQ(loaded.events.size(), 2u);
    EXPECT_EQ(loaded.skippedLines, 5u);
    EXPECT_EQ(AnalyticsQueue::Parse(AnalyticsQueue::Serialize(loaded.events)).events, loaded.events);
    EXPECT_EQ(AnalyticsQueue::Parse(std::string(AnalyticsQueue::kMaxLineBytes + 1, 'x')).skippedLines, 1u);
}

// The reader turns most broken lines away before parsing them: it must keep exactly the lines a
// full parse keeps, padding and byte-order mark included.
TEST(AnalyticsQueueParse, KeepsTheSameLinesAsAFullParse) {
    const std::string good = R"({"id":"a1","time":5,"name":"level_win","params":{"level":3}})";
    const std::string lines[] = {
        good,
        good + "\r",  // a file saved with CRLF line ends
        " \t" + good + " \t\r",
        "\xEF\xBB\xBF" + good,
        "\xEF\xBB\xBF \t" + good,
        "\xEF\xBB" + good,  // a cut byte-order mark
        "\xEF\xBB\xBF",
        "\f" + good,  // not JSON white space
        good + "\v",
        good.substr(0, good.size() - 1),
        good.substr(1),
        good + "}",
        good + "x",
        "x" + good,
        " ",
        "{}",
        "{",
        "}",
    };
    for (const std::string& line : lines) {
        // The full parse is the reference: a line counts as kept when it is valid JSON and also a
        // record, which {} is not.
        const nlohmann::json full = nlohmann::json::parse(line, nullptr, false);
        const bool kept = !full.is_discarded() && AnalyticsQueue::IsRecord(full);
        const AnalyticsQueue::Loaded loaded = AnalyticsQueue::Parse(line);
        // Some lines are not valid UTF-8, on which a plain dump throws; replacing the bad bytes
        // and escaping the rest keeps the failure message printable.
        const std::string shown = nlohmann::json(line).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
        EXPECT_EQ(loaded.events.size(), kept ? 1u : 0u) << shown;
        // A line holding a single space counts as skipped, unlike an empty line.
        EXPECT_EQ(loaded.skippedLines, kept ? 0u : 1u) << shown;
        if (kept && !loaded.events.empty()) {
            EXPECT_EQ(loaded.events.front(), full);
        }
    }
}

// With a full queue each event is one append, not a rewrite of the whole file: the file is
// compacted once it holds twice the queue (at least 64 lines), on the writer thread.
TEST_F(AnalyticsUploaderTest, AFullQueueTakesOneAppendPerEventAndCompactsRarely) {
    auto c = Config();
    c.maxQueued = 4;
    c.endpoint = server.Url("/nowhere");  // nothing leaves the queue during the test
    uploader.Configure(c);
    const auto file = dir / "queue.jsonl";
    // An append keeps the file's inode, while putting a new file in its place changes it, so the
    // inode tells the two apart.
    auto inode = [&] {
        uploader.WaitForFile();
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_ino;
    };
    auto lines = [&] {
        uploader.WaitForFile();
        std::ifstream in(file);
        return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    };
    Enqueue(uploader, 1, 4);
    const auto first = inode();
    for (int i = 5; i < 64; ++i) {
        Enqueue(uploader, i, 1);
        ASSERT_EQ(inode(), first) << "event " << i << " rewrote the file";
        ASSERT_EQ(lines(), i) << "event " << i << " is one more line";
    }
    // Twice the queue is 8, so the floor of 64 lines decides. The 64th event reaches it, the file
    // shrinks to the newest four, and 64 - 4 = 60 events have been dropped.
    Enqueue(uploader, 64, 1);
    EXPECT_NE(inode(), first) << "compacted";
    EXPECT_EQ(lines(), 4);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"e61", "e62", "e63", "e64"}));
    EXPECT_EQ(uploader.Dropped(), 60u);
}

// A pipe in the queue's place is never written (an append would wait for a reader forever); a
// file beyond the cap is damage and goes. Each says so once.
TEST_F(AnalyticsUploaderTest, APipeOrAnOversizedQueueFileNeverHoldsTheGame) {
    const auto file = dir / "queue.jsonl";
    {
        hostile::Make(hostile::Kind::Fifo, file);
        int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);  // so a wrong append would not block
        ASSERT_GE(reader, 0);
        engine::Log::Capture capture;
        uploader.Configure(Config());
        Enqueue(uploader, 1, 2);
        uploader.WaitForFile();
        char byte;
        // On an empty pipe read gives 0 with no writer and -1 with one, because the reader does
        // not block; a positive count means bytes arrived.
        EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the pipe";
        ::close(reader);
        EXPECT_EQ(uploader.Queued(), 2u) << "the queue lives in memory";
        EXPECT_EQ(capture.Count("in memory only"), 1u);
        uploader.Disable();
        std::filesystem::remove(file);
    }
    {
        hostile::Make(hostile::Kind::Oversized, file, AnalyticsUploader::kMaxQueueFileBytes + 1);
        engine::Log::Capture capture;
        uploader.Configure(Config());
        EXPECT_TRUE(capture.Contains("its events are dropped"));
        EXPECT_EQ(uploader.Queued(), 0u);
        Enqueue(uploader, 1, 1);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"e1"})) << "a fresh queue file";
    }
}

}  // namespace
