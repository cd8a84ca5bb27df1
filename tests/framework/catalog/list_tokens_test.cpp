// List tokens and dimension texts.
#include "framework/catalog/list_tokens.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/util/exceptions.h"

TEST(ListTextNextToken, Tokens) {
    struct Case { std::string text; std::vector<std::string> tokens; } cases[] = {
        {"1 2 3", {"1", "2", "3"}},
        {"  a\tb\r\nc  ", {"a", "b", "c"}},
        {"'A B' 'C'", {"A B", "C"}},
        {"'it's' 'x'", {"it's", "x"}},
        {"'a'\n'b'", {"a", "b"}},
        {"''", {""}},
        {"", {}},
    };
    // Each case is copied because the tokenizer eats its text.
    for (auto c : cases) {
        std::vector<std::string> got;
        std::string token;
        // The remaining text decides when to stop, not the token, since '' is a proper empty
        // token.
        while (c.text.find_first_not_of(" \t\r\n") != std::string::npos) {
            ListTextNextToken(token, c.text);
            got.push_back(token);
        }
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

// The quote before x does not close the token here, though it does in 'it's' 'x', where a quoted
// item follows.
TEST(ListTextNextToken, UnclosedQuoteThrows) {
    for (std::string text : {"'it's' x", "'abc"}) {
        std::string token;
        try {
            ListTextNextToken(token, text);
            ADD_FAILURE() << text;
        } catch (const CE2Exception& e) {
            EXPECT_EQ(e.Code(), 2);
        }
    }
}

// A size of 1 is left out, but the comma stays when only the second is given: 1 and 4 make ",4".
TEST(DimsText, Forms) {
    struct Case { const char* dim0; const char* dim1; const char* text; } cases[] = {
        {"5", "1", "5"}, {"3", "4", "3,4"}, {"1", "4", ",4"}, {"1", "1", ""}, {"7", "", "7"},
    };
    for (const auto& c : cases) {
        // The junk shows that the text is replaced, even by an empty one.
        std::string out = "junk";
        DimsText(c.dim1, "1", out, c.dim0);
        EXPECT_EQ(out, c.text) << c.dim0 << "," << c.dim1;
    }
}
