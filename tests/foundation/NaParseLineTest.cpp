/*
 * Checks how a line is cut into wide-character tokens, and how an exception carries a wide message
 * with a code. A parser is given its separators once and then adds the tokens of each line to the
 * caller's vector, leaving what is already there. A constant string is left as it was, whereas a
 * writable buffer is cut up in place.
 */
#include "foundation/NaParseLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NaException.h"

// Any mix of separators in a row counts as one, and those at either end yield nothing, so a line
// of separators alone gives no tokens. A comma splits only where it is listed: "a,b c" gives two
// tokens with blank and tab.
TEST(NaParseLine, SplitsAtSeparatorRunsWithoutEmptyTokens) {
    struct Case {
        const wchar_t* separators;
        const wchar_t* line;
        std::vector<std::wstring> tokens;
    };
    const Case cases[] = {
        {L" \t,", L"  1.5,\t2 ,,3  ", {L"1.5", L"2", L"3"}},
        {L" \t,", L" ,\t, ", {}},
        {L" \t,", L"", {}},
        {L" \t", L"a,b c", {L"a,b", L"c"}},
        {L" \t", L"単一", {L"単一"}},
        {L" \t", L"\t前 後\t", {L"前", L"後"}},
    };
    for (const Case& c : cases) {
        NaParseLine parser(c.separators);
        std::vector<std::wstring> out;
        const std::wstring line(c.line);
        parser.parse(out, line);
        EXPECT_EQ(out, c.tokens) << std::string(line.begin(), line.end());
        EXPECT_EQ(line, std::wstring(c.line));  // the caller's line is unchanged
    }
}

TEST(NaParseLine, AppendsAndTokenisesBuffersInPlace) {
    NaParseLine parser(L" ,");
    std::vector<std::wstring> out = {L"kept"};
    parser.parse(out, std::wstring(L"1 2"));
    // An array and not a pointer to the literal, because this parse writes into the characters it
    // is given.
    wchar_t buffer[] = L"3,4";
    parser.parse(out, buffer);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"1", L"2", L"3", L"4"}));
    EXPECT_EQ(buffer[1], L'\0');  // separators become terminators
}

TEST(NaParseLine, InterleavedParsersDoNotDisturbEachOther) {
    // Each parse keeps its own position, so two parsers used alternately stay independent.
    NaParseLine blanks(L" ");
    NaParseLine commas(L",");
    std::vector<std::wstring> a, b;
    blanks.parse(a, std::wstring(L"x y"));
    commas.parse(b, std::wstring(L"p,q"));
    blanks.parse(a, std::wstring(L"z"));
    EXPECT_EQ(a, (std::vector<std::wstring>{L"x", L"y", L"z"}));
    EXPECT_EQ(b, (std::vector<std::wstring>{L"p", L"q"}));
}

TEST(NaException, CarriesWideMessageAndCode) {
    try {
        // Thrown by value and caught as std::exception, so the cast below must find the full type
        // again for the message and the code to be reachable.
        throw NaException<int>(std::wstring(L"ファイルが開けません。"), 2);
    } catch (const std::exception& base) {
        const auto* e = dynamic_cast<const NaException<int>*>(&base);
        ASSERT_NE(e, nullptr);
        std::wstring msg;
        // Starts at a value that was not thrown, so a getCode that writes nothing is noticed.
        int code = -1;
        e->getMessage(msg);
        e->getCode(code);
        EXPECT_EQ(msg, L"ファイルが開けません。");
        EXPECT_EQ(code, 2);

        const NaException<int> copy(*e);
        std::wstring copied;
        int copiedCode = -1;
        copy.getMessage(copied);
        copy.getCode(copiedCode);
        EXPECT_EQ(copied, msg);
        EXPECT_EQ(copiedCode, 2);
    }
    const NaException<int> fromC(L"壊れています", 0);
    std::wstring m;
    fromC.getMessage(m);
    EXPECT_EQ(m, L"壊れています");
}
