// The HTTP library as its hosts use it: loaded by name, one session, fetches against a real
// HTTP server on a loopback port (and an HTTPS one with a certificate made for the test).
#include <gtest/gtest.h>
#include <zlib.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "httplib/QNHTTP.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHTTPServer.h"

namespace {

struct Library {
    Library() { EXPECT_NE(handle, nullptr) << dlerror(); }
    ~Library() {
        if (handle) dlclose(handle);
    }
    template <class F>
    F fn(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle = dlopen(QUILLON_BIN_DIR "/libqnhttp.so", RTLD_NOW | RTLD_LOCAL);
    HTTPSessionOpenFn open = fn<HTTPSessionOpenFn>(kHTTPSessionOpenSymbol);
    HTTPGetFn get = fn<HTTPGetFn>(kHTTPGetSymbol);
    HTTPSessionCloseFn close = fn<HTTPSessionCloseFn>(kHTTPSessionCloseSymbol);
    HTTPSessionMessageCountFn messageCount = fn<HTTPSessionMessageCountFn>(kHTTPSessionMessageCountSymbol);
    HTTPSessionMessageFn message = fn<HTTPSessionMessageFn>(kHTTPSessionMessageSymbol);
    HTTPSessionSetStopCheckFn setStopCheck = fn<HTTPSessionSetStopCheckFn>(kHTTPSessionSetStopCheckSymbol);
    HTTPSetCredentialsPromptFn setPrompt = fn<HTTPSetCredentialsPromptFn>(kHTTPSetCredentialsPromptSymbol);
};

struct Fetched {
    int32_t result = -1;
    std::string document;
    std::string status;
    std::vector<std::string> lines;   // the status lines this fetch added
};

std::string gzipped(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(text.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool basicAuth(const httplib::Request& req, const std::string& user, const std::string& password) {
    return req.get_header_value("Authorization") == httplib::make_basic_authentication_header(user, password).second;
}

class HTTPSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.open && lib.get && lib.close && lib.message && lib.setStopCheck && lib.setPrompt);
        httplib::Server& s = web.server();
        s.Get("/one", [](const auto&, auto& res) { res.set_content("only line\r\n", "text/plain"); });
        s.Get("/three", [this](const httplib::Request& req, auto& res) {
            seenHeaders = req.get_header_value("Accept") + "|" + req.get_header_value("User-Agent");
            res.set_content("first\r\nsecond\n\nfourth", "text/plain");
        });
        s.Get("/r1", [this](const auto&, auto& res) { res.set_redirect(web.url("/r2"), 301); });
        s.Get("/r2", [](const auto&, auto& res) { res.set_redirect("/dir/r3", 302); });
        s.Get("/dir/r3", [](const auto&, auto& res) { res.set_redirect("page.html", 303); });
        s.Get("/dir/page.html", [](const auto&, auto& res) { res.set_content("arrived", "text/plain"); });
        s.Get("/nowhere", [this](const auto&, auto& res) {
            ++requests;
            res.status = 302;
        });
        s.Get("/loop", [this](const auto&, auto& res) {
            ++requests;
            res.set_redirect("/loop", 302);
        });
        s.Get("/to-ftp", [](const auto&, auto& res) { res.set_redirect("ftp://127.0.0.1/file", 302); });
        s.Get("/secret", [](const httplib::Request& req, auto& res) {
            if (basicAuth(req, "ann", "open sesame"))
                res.set_content("behind the door", "text/plain");
            else
                res.status = 401;
        });
        s.Get("/slow", [this](const auto&, auto& res) {
            web.pause(5000);
            res.set_content("late", "text/plain");
        });
        s.Get("/big", [](const auto&, auto& res) { res.set_content(std::string(5000, 'x'), "text/plain"); });
        s.Get("/big-chunked", [](const auto&, auto& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string block(1000, 'y');
                for (int i = 0; i < 5; ++i) sink.write(block.data(), block.size());
                sink.done();
                return true;
            });
        });
        s.Get("/gzip", [](const auto&, auto& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipped("\npacked\nand unpacked\n"), "application/octet-stream");
        });
        web.start();
        session = lib.open("QuillonTest");
        ASSERT_GE(session, 0);
    }
    void TearDown() override {
        if (session >= 0) lib.close(session);
    }

    Fetched fetch(const std::string& url, const char* options = "", const char* user = "",
                  const char* password = "") {
        Fetched f;
        const int32_t before = lib.messageCount(session);
        const char* document = nullptr;
        const char* status = nullptr;
        f.result = lib.get(session, url.c_str(), options, user, password, &document, &status);
        f.document = document ? document : "<null>";
        f.status = status ? status : "<null>";
        for (int32_t i = before; i < lib.messageCount(session); ++i) f.lines.emplace_back(lib.message(session, i));
        return f;
    }

    Library lib;
    TestHTTPServer web;
    int32_t session = -1;
    std::atomic<int> requests{0};
    std::string seenHeaders;
};

TEST_F(HTTPSession, DocumentsComeBackAsTheirLinesJoinedWithoutAFinalLineEnd) {
    Fetched one = fetch(web.url("/one"));
    EXPECT_EQ(one.result, 0);
    EXPECT_EQ(one.document, "only line");
    EXPECT_EQ(one.lines, std::vector<std::string>{"HTTP request successful"});

    Fetched three = fetch(web.url("/three"));
    EXPECT_EQ(three.document, "first\nsecond\n\nfourth");
    EXPECT_EQ(seenHeaders, "text/*|QuillonTest");

    Fetched packed = fetch(web.url("/gzip"));
    EXPECT_EQ(packed.document, "\npacked\nand unpacked") << "a leading empty line is kept";
}

TEST_F(HTTPSession, RedirectsAreFollowedUpToTheLimitWithAbsoluteAndRelativeLocations) {
    Fetched chain = fetch(web.url("/r1"), "retries=5");
    EXPECT_EQ(chain.document, "arrived");
    EXPECT_EQ(chain.status, "HTTP redirect (301)") << "the first line of this fetch";
    EXPECT_EQ(chain.lines, (std::vector<std::string>{"HTTP redirect (301)", "HTTP redirect (302)",
                                                     "HTTP redirect (303)", "HTTP request successful"}));

    Fetched cut = fetch(web.url("/r1"));
    EXPECT_EQ(cut.result, 0);
    EXPECT_EQ(cut.document, "") << "three requests by default: the last location is not asked for";
    EXPECT_EQ(cut.lines.size(), 3u);

    Fetched once = fetch(web.url("/loop"), "retries=1");
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(once.lines, std::vector<std::string>{"HTTP redirect (302)"});

    requests = 0;
    Fetched same = fetch(web.url("/nowhere"));
    EXPECT_EQ(requests, 3) << "the same URL is asked again up to the limit";
    EXPECT_EQ(same.lines, (std::vector<std::string>{"HTTP redirect (302)", "Site redirects with no new location",
                                                    "HTTP redirect (302)", "Site redirects with no new location",
                                                    "HTTP redirect (302)", "Site redirects with no new location"}));
}

TEST_F(HTTPSession, FailuresBecomeStatusLinesAndAnEmptyDocument) {
    struct Row {
        std::string url;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {web.url("/missing"), {"HTTP request code: 404"}},
        {"ftp://127.0.0.1/file", {"URL does not reference an HTTP resource: ftp://127.0.0.1/file"}},
        {web.url("/to-ftp"),
         {"HTTP redirect (302)", "URL does not reference an HTTP resource: ftp://127.0.0.1/file"}},
        {"http://", {"Invalid URL: http://"}},
        {web.url("/secret"), {"Access denied: Invalid password", "HTTP request code: 401"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        Fetched f = fetch(r.url);
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.document, "");
        EXPECT_EQ(f.lines, r.lines);
        EXPECT_EQ(f.status, r.lines.front());
    }
    EXPECT_EQ(lib.messageCount(session), 7) << "the session keeps every line";
}

TEST_F(HTTPSession, CredentialsFromTheURLWinAndThePromptMaySupplyThem) {
    EXPECT_EQ(fetch(web.url("/secret"), "", "ann", "open sesame").document, "behind the door");
    const std::string inUrl = "http://ann:open%20sesame@127.0.0.1:" + std::to_string(web.port()) + "/secret";
    EXPECT_EQ(fetch(inUrl, "decode", "bob", "wrong").document, "behind the door");

    struct Asked {
        std::string url;
        std::string triedUser;
        bool supply;
    } asked{"", "", true};
    lib.setPrompt(
        [](void* context, const char* url, char* user, int32_t userSize, char* password, int32_t passwordSize) {
            auto* a = static_cast<Asked*>(context);
            a->url = url;
            a->triedUser = user;
            if (!a->supply) return 0;
            snprintf(user, size_t(userSize), "ann");
            snprintf(password, size_t(passwordSize), "open sesame");
            return 1;
        },
        &asked);
    Fetched prompted = fetch(web.url("/secret"), "", "bob", "wrong");
    EXPECT_EQ(prompted.document, "behind the door");
    EXPECT_EQ(asked.url, web.url("/secret"));
    EXPECT_EQ(asked.triedUser, "bob");
    asked.supply = false;
    EXPECT_EQ(fetch(web.url("/secret")).lines,
              (std::vector<std::string>{"Access denied: Invalid password", "HTTP request code: 401"}));
    lib.setPrompt(nullptr, nullptr);
}

TEST_F(HTTPSession, CredentialsGivenForOneServerAreNotSentToAnotherOneARedirectNames) {
    TestHTTPServer other;
    std::string authorization = "<not asked>";
    other.server().Get("/landing", [&](const httplib::Request& req, auto& res) {
        authorization = req.get_header_value("Authorization");
        res.set_content("landed", "text/plain");
    });
    other.start();
    web.server().Get("/away", [&](const auto&, auto& res) { res.set_redirect(other.url("/landing"), 302); });
    EXPECT_EQ(fetch(web.url("/away"), "", "ann", "open sesame").document, "landed");
    EXPECT_EQ(authorization, "");
}

TEST_F(HTTPSession, SlowLargeOrStoppedTransfersEndWithResult22) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    Fetched late = fetch(web.url("/slow"), "timeout=1");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(late.result, 22);
    EXPECT_EQ(late.status.rfind("Get URL: ", 0), 0u) << late.status;
    EXPECT_EQ(late.document, "");

    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        Fetched big = fetch(web.url(path), "maxsize=4999");
        EXPECT_EQ(big.result, 22);
        EXPECT_EQ(big.status, "Get URL: the document is larger than maxsize (4999 bytes)");
        EXPECT_EQ(big.document, "");
        EXPECT_EQ(fetch(web.url(path), "maxsize=5000").document.size(), 5000u);
    }

    struct Stop {
        Clock::time_point at;
    } stop{Clock::now() + std::chrono::milliseconds(300)};
    ASSERT_EQ(lib.setStopCheck(session, [](void* c) { return int32_t(Clock::now() > static_cast<Stop*>(c)->at); },
                               &stop),
              1);
    start = Clock::now();
    Fetched stopped = fetch(web.url("/slow"));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1300));
    EXPECT_EQ(stopped.result, 22);
    EXPECT_EQ(stopped.status, "Get URL: stopped on request");
}

TEST(HTTPSessions, ClosedSlotsAreUsedAgainAndUnknownIdsAreLeftAlone) {
    Library lib;
    ASSERT_TRUE(lib.open && lib.get && lib.close);
    EXPECT_EQ(lib.open("a"), 0);
    EXPECT_EQ(lib.open("b"), 1);
    EXPECT_EQ(lib.close(0), 1);
    EXPECT_EQ(lib.close(0), 0);
    EXPECT_EQ(lib.open("c"), 0);
    const char* document = "untouched";
    const char* status = "untouched";
    EXPECT_EQ(lib.get(7, "http://127.0.0.1/", "", "", "", &document, &status), 0);
    EXPECT_EQ(lib.get(-1, "http://127.0.0.1/", "", "", "", &document, &status), 0);
    EXPECT_STREQ(document, "untouched");
    EXPECT_STREQ(status, "untouched");
    EXPECT_EQ(lib.close(-1), 0);
    EXPECT_EQ(lib.close(0), 1);
    EXPECT_EQ(lib.close(1), 1);
}

TEST(HTTPSessions, HTTPSIsCheckedAgainstTheTrustedAuthorities) {
    TempDir dir;
    const TestCertificate certificate = makeTestCertificate(dir.path().string());
    TestHTTPServer secure(certificate);
    secure.server().Get("/", [](const auto&, auto& res) { res.set_content("secret page", "text/plain"); });
    secure.start();
    Library lib;
    const int32_t id = lib.open("QuillonTest");
    const char* document = nullptr;
    const char* status = nullptr;
    EXPECT_EQ(lib.get(id, secure.url("/").c_str(), "", "", "", &document, &status), 22);
    EXPECT_STREQ(document, "");
    EXPECT_EQ(std::string(status).rfind("Get URL: ", 0), 0u) << status;

    const std::string trust = "cainfo=" + certificate.certFile;
    EXPECT_EQ(lib.get(id, secure.url("/").c_str(), trust.c_str(), "", "", &document, &status), 0);
    EXPECT_STREQ(document, "secret page");
    lib.close(id);
}

}  // namespace
