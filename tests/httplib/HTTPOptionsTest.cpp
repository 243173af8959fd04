// The options text and the URL rules of the HTTP library, without a network.
#include <gtest/gtest.h>

#include <string>

#include "httplib/HTTPOptions.h"
#include "httplib/HTTPUrl.h"

namespace {

TEST(HTTPOptions, KeywordsAndValuesAreReadWhereverTheyStand) {
    const HTTPOptions none = HTTPOptions::parse(nullptr);
    EXPECT_FALSE(none.decode || none.noEncode || none.noMeta || none.encodeSpacesOnly || none.browserMode);
    EXPECT_EQ(none.retries, 3);
    EXPECT_EQ(none.maxSize, 256 << 20);
    EXPECT_EQ(none.connectTimeout, 30);
    EXPECT_EQ(none.timeout, 300);

    const HTTPOptions all = HTTPOptions::parse(
        "browsermode,nometa decode retries = 7 connecttimeout=4 maxsize=1000 cainfo=\"/a b/ca.pem\" timeout= 9");
    EXPECT_TRUE(all.browserMode && all.noMeta && all.decode);
    EXPECT_FALSE(all.noEncode || all.encodeSpacesOnly);
    EXPECT_EQ(all.retries, 7);
    EXPECT_EQ(all.connectTimeout, 4);
    EXPECT_EQ(all.timeout, 9) << "the time-out is not taken from inside connecttimeout";
    EXPECT_EQ(all.maxSize, 1000);
    EXPECT_EQ(all.caInfo, "/a b/ca.pem");
    EXPECT_TRUE(all.problems.empty());

    EXPECT_TRUE(HTTPOptions::parse("encodespacesonly").encodeSpacesOnly);
    EXPECT_FALSE(HTTPOptions::parse("Decode").decode) << "keywords are case-sensitive";
    EXPECT_EQ(HTTPOptions::parse("connecttimeout=5").timeout, 300);
    EXPECT_EQ(HTTPOptions::parse("retries=").retries, 3);
    EXPECT_EQ(HTTPOptions::parse("retries=99999999999999999999999").retries, INT64_MAX);
    EXPECT_EQ(HTTPOptions::parse("cainfo=/etc/ca.pem,nometa").caInfo, "/etc/ca.pem");
}

TEST(HTTPOptions, AValueThatIsNotANumberIsNamedAndKeepsItsDefault) {
    const HTTPOptions o = HTTPOptions::parse("timeout=soon maxsize=-1");
    EXPECT_EQ(o.timeout, 300);
    EXPECT_EQ(o.maxSize, 256 << 20);
    EXPECT_EQ(o.problems, (std::vector<std::string>{"Invalid option: maxsize=-1", "Invalid option: timeout=soon"}));
}

TEST(HTTPUrl, LocationsAreResolvedAgainstThePageThatGaveThem) {
    const HTTPOptions plain;
    struct Row {
        const char* base;
        const char* location;
        const char* expected;
    };
    const Row rows[] = {
        {"https://h:8443/a/b.html", "/next", "https://h:8443/next"},
        {"http://h:8080/a/b.html?q=1", "next.html", "http://h:8080/a/next.html"},
        {"http://h/a/b/", "../c", "http://h/a/c"},
        {"http://h/a", "https://other/x", "https://other/x"},
        {"http://h/a", "//other:81/y", "http://other:81/y"},
        {"http://h/a", "ftp://files/z", "ftp://files/z"},
        {"http://h/a", "/with space", "http://h/with%20space"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.base) + " + " + r.location);
        EXPECT_EQ(resolveLocation(r.base, r.location, plain), r.expected);
    }
}

TEST(HTTPUrl, TheOptionsTextChoosesHowAURLIsRead) {
    const HTTPUrl u = parseURL("http://ann:p%40ss@Example.org/a/../b c", HTTPOptions{});
    ASSERT_TRUE(u.valid);
    EXPECT_EQ(u.scheme, "http");
    EXPECT_EQ(u.port, "80");
    EXPECT_EQ(u.server(), "Example.org:80");
    EXPECT_EQ(u.address, "http://Example.org/b%20c") << "credentials are not part of the address";
    EXPECT_EQ(u.user, "ann");
    EXPECT_EQ(u.password, "p%40ss");
    EXPECT_EQ(parseURL("http://ann:p%40ss@h/", HTTPOptions::parse("decode")).password, "p@ss");

    EXPECT_FALSE(parseURL("http://h/b c", HTTPOptions::parse("noencode")).valid);
    EXPECT_EQ(parseURL("http://h/b c/\xc3\xa4", HTTPOptions::parse("encodespacesonly")).address,
              "http://h/b%20c/\xc3\xa4");
    EXPECT_EQ(parseURL("http://h/a/../b", HTTPOptions::parse("nometa")).address, "http://h/a/../b");
    EXPECT_FALSE(parseURL("www.example.org/x", HTTPOptions{}).valid);
    EXPECT_EQ(parseURL("www.example.org/x", HTTPOptions::parse("browsermode")).address, "http://www.example.org/x");

    const HTTPUrl ftp = parseURL("ftp://files/x", HTTPOptions{});
    EXPECT_TRUE(ftp.valid);
    EXPECT_FALSE(ftp.isHTTP());
    EXPECT_TRUE(parseURL("HTTPS://h/", HTTPOptions{}).isHTTP());
    EXPECT_FALSE(parseURL("http://", HTTPOptions{}).valid);
}

}  // namespace
