// Outside text made safe for a log line, a terminal or a message box.
#include "base/EscapeControls.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char *name;
    std::string in;
    std::string out;
};

void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, WritesOutControlsOnly)
{
    EXPECT_EQ(EscapeControls(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escape,
    ::testing::Values(
        EscapeCase{"plain_path", "/docs/a b/50%.pub", "/docs/a b/50%.pub"},
        EscapeCase{"backslash_stays", "c:\\a.pub \\n", "c:\\a.pub \\n"},
        EscapeCase{"line_ends_and_tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
        EscapeCase{"terminal_escape", "\x1b[31mred", "\\x1b[31mred"},
        EscapeCase{"nul_bell_and_del", std::string("a\0b\a\x7f", 5), "a\\x00b\\x07\\x7f"},
        EscapeCase{"letters_beyond_ascii", "Brosch\xc3\xbcre \xe6\x97\xa5 \xf0\x9f\x98\x80", "Brosch\xc3\xbcre \xe6\x97\xa5 \xf0\x9f\x98\x80"},
        EscapeCase{"c1_control", "a\xc2\x85" "b\xc2\x9b", "a\\u0085b\\u009b"},
        EscapeCase{"line_separator", "a\xe2\x80\xa8" "b", "a\\u2028b"},
        EscapeCase{"right_to_left_override", "evil\xe2\x80\xae" "fdp.pub", "evil\\u202efdp.pub"},
        EscapeCase{"isolate", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
        EscapeCase{"bytes_that_are_not_utf8", "a\xff" "b\xc3", "a\\xffb\\xc3"},
        EscapeCase{"overlong_slash", "\xc0\xaf", "\\xc0\\xaf"},
        EscapeCase{"encoded_surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        EscapeCase{"cut_sequence", "\xe2\x80", "\\xe2\\x80"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
