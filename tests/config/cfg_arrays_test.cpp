// Array, list and number-pair getters: conversions, defaults, counts, error-log lines.
#include <cmath>
#include <optional>

#include "cfg_fixture.h"

using namespace cfgtest;

namespace {

// Runs the list and array getters over tables of cases and checks the value, the found flag with
// the count, and the exact text added to the error log. The tests share one JSON5 text, opened by
// the fixture as handle, and a case refers to it by key. newLines() has to be read once per case,
// because it hands back what was logged since its previous call. A value from the file is a new
// array that the test must free, while a default is the test's own array and must not be freed.
const char* const kFile = R"({
  P: {
    liA: '1, 2,3x', liB: '1,,2', liC: '2147483648', liD: '1.5,0x1F', liE: '-2147483648',
    liF: [1], liG: '', liH: ' +7',
    lrA: '1.5, -2e3,0x10,inf,1e-7', lrB: '', lrC: '1e999', lrD: 'x', lrE: '- 1', lrF: '0x',
    lsA: '', lsB: ' a,b,', lxA: 'x,y',
    aiA: [1.5, 0x1F, -3.7], aiB: [1, 'x', 'y'], aiC: [], aiD: [1e10], aiE: 'text', aiF: [Infinity],
    aiG: [NaN, 1, -Infinity, 2147483648],
    arA: [1e-7, 2, -Infinity], arB: [1, null],
    asA: ['a', 'b\u00e9', ''], asB: ['a', 1],
    fA: [[1, 2], [3.5, -4]], fB: [[1, 2, 3]], fC: [[1]], fD: [null, [1, 2]], fE: [[1, 'x']],
    fF: [], fG: {},
  },
})";

const auto mismatch = mismatchLine;

// Builds the log text for an array in which several elements fail: aiB holds two strings, so its
// line is expected twice.
std::string times(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

class Arrays : public HandleTest {
protected:
    void SetUp() override {
        HandleTest::SetUp();
        openHandle(kFile);
    }
};

// The default answer: the caller's own pointer and count, not found.
template <class T>
void expectDefault(bool found, T* got, T* def, int count, int defCount) {
    EXPECT_FALSE(found);
    // Pointers are compared, not contents, so a getter that returned an equal copy of the default
    // would fail here.
    EXPECT_EQ(got, def);
    EXPECT_EQ(count, defCount);
}

// Runs one number getter case: a result from the file is compared and freed,
// a default must be the caller's own pointer with its count.
template <class T, class Getter>
void numberCase(JSON5Section& s, Getter get, const char* key, const std::vector<T>* expected,
                T* def, int defCount) {
    SCOPED_TRACE(key);
    // A real count cannot be -5, so a getter that leaves it unwritten cannot pass.
    int count = -5;
    // Starts as the opposite of the expected answer, which forces the getter to write the flag in
    // both outcomes.
    bool found = expected == nullptr;
    T* got = (s.*get)(W(key).c_str(), count, def, defCount, found, L"", false);
    if (expected) {
        EXPECT_TRUE(found);
        // An empty array is still a value from the file: aiC must give count 0 and a pointer other
        // than the default.
        EXPECT_NE(got, def);
        EXPECT_EQ(std::vector<T>(got, got + count), *expected);
        delete[] got;
    } else {
        expectDefault(found, got, def, count, defCount);
    }
}

TEST_F(Arrays, IntsAndReals) {
    int idef[] = {9, 8};
    double rdef[] = {0.5};
    using V = std::vector<int>;
    using R = std::vector<double>;
    // Text lists parse as far as a number goes: '1, 2,3x' gives 1, 2, 3, and '1.5,0x1F' gives 1,
    // 0. In a JSON5 array 0x1F is already the number 31, and fractions are cut towards zero, so
    // -3.7 gives -3. One bad element rejects the whole result, yet aiG logs three lines, for NaN,
    // -Infinity and 2147483648, which is one above the largest int.
    const struct {
        // ParamLI and ParamIntArray share this signature, so one table can mix them.
        int* (JSON5Section::*get)(const wchar_t*, int&, int*, int, bool&, const wchar_t*, bool);
        const char* key;
        // V{} in the table means an empty array was read, while a bare {} leaves the optional
        // without a value and stands for the default.
        std::optional<V> value;
        std::string lines;
    } ints[] = {
        {&JSON5Section::ParamLI, "liA", V{1, 2, 3}, ""},
        {&JSON5Section::ParamLI, "liB", {}, mismatch("li", "liB")},
        {&JSON5Section::ParamLI, "liC", {}, mismatch("li", "liC")},
        {&JSON5Section::ParamLI, "liD", V{1, 0}, ""},
        {&JSON5Section::ParamLI, "liE", V{-2147483647 - 1}, ""},
        {&JSON5Section::ParamLI, "liF", {}, mismatch("li", "liF")},
        {&JSON5Section::ParamLI, "liG", {}, mismatch("li", "liG")},
        {&JSON5Section::ParamLI, "liH", V{7}, ""},
        {&JSON5Section::ParamLI, "aiQ", {},
         badPrefixLine("aiQ", "li")},
        {&JSON5Section::ParamIntArray, "aiA", V{1, 31, -3}, ""},
        {&JSON5Section::ParamIntArray, "aiB", {}, times(2, mismatch("ai", "aiB"))},
        {&JSON5Section::ParamIntArray, "aiC", V{}, ""},
        {&JSON5Section::ParamIntArray, "aiD", {}, mismatch("ai", "aiD")},
        {&JSON5Section::ParamIntArray, "aiE", {}, mismatch("ai", "aiE")},
        {&JSON5Section::ParamIntArray, "aiF", {}, mismatch("ai", "aiF")},
        {&JSON5Section::ParamIntArray, "aiG", {}, times(3, mismatch("ai", "aiG"))},
        {&JSON5Section::ParamIntArray, "aiZ", {}, noKeyLine("aiZ")},
    };
    for (const auto& c : ints) {
        // The optional becomes a pointer, and null selects the default branch of numberCase.
        numberCase<int>(*handle, c.get, c.key, c.value ? &*c.value : nullptr, idef, 2);
        EXPECT_EQ(newLines(), c.lines) << c.key;
    }
    // Real lists accept more than integer ones: '0x10' gives 16 and 'inf' gives infinity, though
    // '1e999' overflows and is rejected. '0x' without digits still yields 0.
    const struct {
        double* (JSON5Section::*get)(const wchar_t*, int&, double*, int, bool&, const wchar_t*, bool);
        const char* key;
        std::optional<R> value;
        std::string lines;
    } reals[] = {
        {&JSON5Section::ParamLR, "lrA", R{1.5, -2000, 16, INFINITY, 1e-7}, ""},
        {&JSON5Section::ParamLR, "lrB", {}, mismatch("lr", "lrB")},
        {&JSON5Section::ParamLR, "lrC", {}, mismatch("lr", "lrC")},
        {&JSON5Section::ParamLR, "lrD", {}, mismatch("lr", "lrD")},
        {&JSON5Section::ParamLR, "lrE", {}, mismatch("lr", "lrE")},
        {&JSON5Section::ParamLR, "lrF", R{0}, ""},
        {&JSON5Section::ParamDoubleArray, "arA", R{1e-7, 2, -INFINITY}, ""},
        {&JSON5Section::ParamDoubleArray, "arB", {}, mismatch("ar", "arB")},
        {&JSON5Section::ParamDoubleArray, "liQ", {},
         badPrefixLine("liQ", "ar")},
    };
    for (const auto& c : reals) {
        numberCase<double>(*handle, c.get, c.key, c.value ? &*c.value : nullptr, rdef, 1);
        EXPECT_EQ(newLines(), c.lines) << c.key;
    }
}

TEST_F(Arrays, Texts) {
    const wchar_t* def[] = {L"d"};
    using T = std::vector<std::wstring>;
    // An empty text is a list of one empty item here, whereas liG and lrB treat it as a mismatch.
    // ' a,b,' keeps its leading blank and ends with an empty third item. The number in asB rejects
    // the whole array.
    const struct {
        const wchar_t** (JSON5Section::*get)(const wchar_t*, int&, const wchar_t**, int, bool&,
                                              const wchar_t*, bool);
        const char* key;
        std::optional<T> value;
        std::string lines;
    } cases[] = {
        {&JSON5Section::ParamLS, "lsA", T{L""}, ""},
        {&JSON5Section::ParamLS, "lsB", T{L" a", L"b", L""}, ""},
        {&JSON5Section::ParamLX, "lxA", T{L"x", L"y"}, ""},
        {&JSON5Section::ParamLX, "lsC", {},
         badPrefixLine("lsC", "lx")},
        {&JSON5Section::ParamStringArray, "asA", T{L"a", L"b\u00e9", L""}, ""},
        {&JSON5Section::ParamStringArray, "asB", {}, mismatch("as", "asB")},
        {&JSON5Section::ParamLS, "asQ", {},
         badPrefixLine("asQ", "ls")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int count = -5;
        bool found = !c.value;
        // A smart pointer has no ->* operator, so the member pointer is applied to the raw one.
        const wchar_t** got = (handle.get()->*c.get)(W(c.key).c_str(), count, def, 1, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        if (c.value) {
            EXPECT_TRUE(found);
            // The loop below indexes the expected vector by count, so a wrong count has to end the
            // test here.
            ASSERT_EQ(count, int(c.value->size()));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(std::wstring(got[i]), (*c.value)[i]);
                // Each text is its own allocation and is freed before the array that holds the
                // pointers.
                delete[] got[i];
            }
            delete[] got;
        } else {
            expectDefault(found, got, def, count, 1);
        }
    }
    // A failed prefix check still counts the key as requested.
    bool found = false;
    int count = 0;
    // The table already asked for lsC through ParamLX, so this second request throws even though
    // the key fits this getter's prefix.
    EXPECT_THROW(handle->ParamLS(L"lsC", count, def, 1, found, L"", false), std::string);
}

TEST_F(Arrays, NumberPairs) {
    double d0[] = {7, 8};
    double* def[] = {d0};
    using P = std::vector<std::pair<double, double>>;
    // A value and a log line can go together: fB has a third number, which is logged and dropped,
    // leaving {1, 2} as a found result. Too few numbers, a null pair or a text inside a pair give
    // the default instead. In fF the empty array is a valid result, while the object in fG is not.
    const struct {
        const char* key;
        std::optional<P> value;
        std::string lines;
    } cases[] = {
        {"fA", P{{1, 2}, {3.5, -4}}, ""},
        {"fB", P{{1, 2}}, mismatch("f", "fB")},
        {"fC", {}, mismatch("f", "fC")},
        {"fD", {}, mismatch("f", "fD")},
        {"fE", {}, mismatch("f", "fE")},
        {"fF", P{}, ""},
        {"fG", {}, mismatch("f", "fG")},
        {"fZ", {}, noKeyLine("fZ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int count = -5;
        bool found = !c.value;
        double** got = handle->ParamF(W(c.key).c_str(), count, def, 1, found, L"", false);
        EXPECT_EQ(newLines(), c.lines);
        if (c.value) {
            EXPECT_TRUE(found);
            ASSERT_EQ(count, int(c.value->size()));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(got[i][0], (*c.value)[i].first);
                EXPECT_EQ(got[i][1], (*c.value)[i].second);
                // Pairs are allocated one by one, so they are freed before the outer array.
                delete[] got[i];
            }
            delete[] got;
        } else {
            expectDefault(found, got, def, count, 1);
        }
    }
}

TEST_F(Arrays, ConstantAndMissingSection) {
    int def[] = {1, 2, 3};
    int count = 0;
    bool found = false;
    // The last argument marks a constant: the file has a valid aiA, yet the default comes back and
    // found is true.
    EXPECT_EQ(handle->ParamIntArray(L"aiA", count, def, 3, found, L"", true), def);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(found);
    auto missing = section(*parser, L"Nowhere");
    // Drops whatever was logged so far, so the check at the end covers just the two calls on the
    // missing section.
    newLines();
    found = true;
    // The count is passed through as given: 2 comes back although def has three elements.
    EXPECT_EQ(missing->ParamLI(L"liA", count, def, 2, found, L"", false), def);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(missing->ParamF(L"fA", count, nullptr, 0, found, L"", false), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(newLines(), "");
}

}  // namespace
