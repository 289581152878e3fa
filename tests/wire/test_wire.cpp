#include "platform/automation/Wire.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace wire;

TEST(Wire, RequestRoundTripCarriesEveryValueType)
{
    Request q;
    q.requestId = 7;
    q.objectId = 3;
    q.dispatchId = 54;
    q.kind = Kind::Method;
    q.args = {Value::fromInt(-2), Value::fromBool(true), Value::fromText(u"c:\\dös\\50%.ps"),
              Value::fromObject(9), Value::empty()};
    auto back = decodeRequest(encodeRequest(q));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, q);
}

TEST(Wire, ResponseRoundTripForResultAndError)
{
    Response ok;
    ok.requestId = 1;
    ok.result = Value::fromText(u"Inkwell");
    EXPECT_EQ(decodeResponse(encodeResponse(ok)), ok);

    Response bad;
    bad.requestId = 2;
    bad.ok = false;
    bad.error = {E_DispException, u"Tessaline Publisher Server", u"not a Publisher document", 0};
    EXPECT_EQ(decodeResponse(encodeResponse(bad)), bad);
}

TEST(Wire, MalformedPayloadsAreRejected)
{
    Request q;
    q.args = {Value::fromText(u"abc")};
    std::string good = encodeRequest(q);
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(decodeRequest(good.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(decodeRequest(good + "x"));

    std::string badTag = good;
    badTag[18] = 42; // the first value's tag
    EXPECT_FALSE(decodeRequest(badTag));

    // A huge argument count must not allocate before failing.
    std::string hugeArgc = encodeRequest(Request{});
    hugeArgc[14] = hugeArgc[15] = hugeArgc[16] = hugeArgc[17] = '\xff';
    EXPECT_FALSE(decodeRequest(hugeArgc));

    // The count is capped, however short each value is.
    Request most;
    most.args.assign(kMaxArgs, Value::empty());
    EXPECT_TRUE(decodeRequest(encodeRequest(most)));
    Request tooMany;
    tooMany.args.assign(kMaxArgs + 1, Value::empty());
    EXPECT_FALSE(decodeRequest(encodeRequest(tooMany)));
}

TEST(Wire, HelloCarriesTheVersion)
{
    uint32_t version = 0;
    EXPECT_TRUE(decodeHello(encodeHello(), &version));
    EXPECT_EQ(version, kProtocolVersion);
    EXPECT_FALSE(decodeHello(std::string("TSPX\x01\0\0\0", 8)));
}

TEST(Wire, FramesTravelThroughAPipeAndOversizeIsRefused)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(writeFrame(fds[1], "hello"));
    std::string got;
    ASSERT_TRUE(readFrame(fds[0], got));
    EXPECT_EQ(got, "hello");

    const char oversize[4] = {'\xff', '\xff', '\xff', '\x7f'};
    ASSERT_EQ(write(fds[1], oversize, 4), 4);
    EXPECT_FALSE(readFrame(fds[0], got));
    close(fds[1]);
    EXPECT_FALSE(readFrame(fds[0], got)); // end of file
    close(fds[0]);
}

TEST(Wire, Utf8ConversionKeepsAstralCharactersAndReplacesBrokenBytes)
{
    std::u16string s = u"a\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(fromUtf8(toUtf8(s)), s);
    EXPECT_EQ(fromUtf8("a\xff" "b"), u"a\uFFFDb");
}
