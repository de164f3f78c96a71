// Parsing throughput of a generated configuration-like JSON5 document (~5 MB),
// beside RapidJSON parsing the JSON form of the same data.
#include "json5_parser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Sections of parameters as the configuration files hold them: prefixed keys,
// comments in two languages, numbers of every form, lists, colours, palettes.
// Beside it, the JSON form of the same values: quoted names, double-quoted
// strings, decimal numbers, no comments and no trailing commas ("-Infinity"
// stays, which RapidJSON reads with kParseNanAndInfFlag).
struct Documents {
    std::string json5;
    std::string json;
};

Documents makeDocuments(std::size_t targetBytes)
{
    Documents d;
    std::string& s = d.json5;
    std::string& j = d.json;
    s.reserve(targetBytes + 4096);
    j.reserve(targetBytes + 4096);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto both = [&](const std::string& t) {
        s += t;
        j += t;
    };
    // A member name, bare in JSON5 and quoted in JSON.
    auto name = [&](const std::string& n) {
        s += n;
        j += "\"" + n + "\"";
    };
    // A text in single quotes in JSON5.
    auto text = [&](const std::string& t) {
        s += "'" + t + "'";
        j += "\"" + t + "\"";
    };
    s += "// Generated configuration\n";
    both("{\n");
    for (int section = 0; s.size() < targetBytes; ++section) {
        const std::string sn = std::to_string(section);
        if (section) j += ",\n";
        s += "  /* Section " + sn + " of the generated file */\n";
        both("  ");
        name("Section" + sn);
        both(": {\n");
        for (int k = 0; k < 12; ++k) {
            const std::string n = std::to_string(k);
            both("    ");
            name("iCount" + n);
            both(": " + std::to_string(next() % 100000) + ",\n    ");
            name("iCount" + n + "_comment_EN");
            both(": ");
            text("Number of items in the list " + n);
            both(",\n    \"iCount" + n + "_comment_RU\": \"\xD0\xA7\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE "
                 "\xD1\x8D\xD0\xBB\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD0\xBE\xD0\xB2\",\n    ");
            name("rScale" + n);
            const std::string whole = std::to_string(next() % 1000);
            both(": " + whole + "." + std::to_string(next() % 100000) + ",");
            s += "  // metres";
            both("\n    ");
            name("rTolerance" + n);
            const std::string mantissa = std::to_string(next() % 9 + 1);
            both(": " + mantissa + ".5e-" + std::to_string(next() % 12) + ",\n    ");
            name("sPath" + n);
            both(": \"C:\\\\data\\\\run" + n + "\\\\out.txt\",\n    ");
            name("iMask" + n);
            // The decimal digits of the JSON5 text read as hexadecimal ones.
            const std::string hex = std::to_string(next() % 9000 + 1000) + "FF";
            s += ": 0x" + hex + ",\n    ";
            j += ": " + std::to_string(std::stoul(hex, nullptr, 16)) + ",\n    ";
            name("arValues" + n);
            both(": [");
            for (int i = 0; i < 8; ++i) {
                const std::string w = std::to_string(next() % 10000);
                const std::string number = w + "." + std::to_string(next() % 1000);
                s += number + ", ";
                j += (i ? ", " : "") + number;
            }
            both("],\n    ");
            name("cColor" + n);
            const std::string r = std::to_string(next() % 256);
            const std::string g = std::to_string(next() % 256);
            both(": [" + r + ", " + g + ", " + std::to_string(next() % 256) + ", 255],\n");
        }
        both("    ");
        name("pPalette");
        both(": {");
        name("sName");
        both(": ");
        text("Rainbow");
        both(", ");
        name("iIndex");
        both(": " + sn + ", ");
        name("arColorSet");
        const char* values5[] = {"0.0", ".5", "1."};
        const char* values[] = {"0.0", "0.5", "1.0"};
        const char* colors[] = {"[0, 0, 255, 255]", "[0, 255, 0, 255]", "[255, 0, 0, 255]"};
        both(": [");
        for (int p = 0; p < 3; ++p) {
            if (p) both(", ");
            both("{");
            name("rValue");
            s += std::string(": ") + values5[p];
            j += std::string(": ") + values[p];
            both(", ");
            name("cColor");
            both(std::string(": ") + colors[p] + "}");
        }
        s += ",";
        both("]},\n    ");
        name("lsNames");
        both(": ");
        text("alpha,beta,gamma,delta");
        both(",\n    ");
        name("bEnabled");
        both(": true, ");
        name("sNothing");
        both(": null, ");
        name("rLimit");
        both(": -Infinity");
        s += ",";
        both("\n  }");
        s += ",\n";
    }
    s += "}\n";
    j += "\n}\n";
    return d;
}

const Documents& documents()
{
    static const Documents d = makeDocuments(5 * 1000 * 1000);
    return d;
}

const std::string& document() { return documents().json5; }
const std::string& jsonDocument() { return documents().json; }

constexpr unsigned rapidFlags = rapidjson::kParseNanAndInfFlag;

// Values in a tree, containers and members included: both forms must hold
// the same number, or the comparison compares different data.
std::size_t countValues(const json::value& v)
{
    std::size_t n = 1;
    if (v.kind() == json::kind::array)
        for (const json::value& e : v.asArray()) n += countValues(e);
    else if (v.kind() == json::kind::object)
        for (const auto& m : v.asObject()) n += countValues(m.second);
    return n;
}

std::size_t countValues(const rapidjson::Value& v)
{
    std::size_t n = 1;
    if (v.IsArray())
        for (const auto& e : v.GetArray()) n += countValues(e);
    else if (v.IsObject())
        for (const auto& m : v.GetObject()) n += countValues(m.value);
    return n;
}

// An empty text when both forms parse to trees of the same size.
std::string checkSameData()
{
    std::string error;
    const auto ours = json::parser5::parse(document(), &error);
    if (!ours) return "JSON5 form: " + error;
    rapidjson::Document theirs;
    theirs.Parse<rapidFlags>(jsonDocument().data(), jsonDocument().size());
    if (theirs.HasParseError())
        return std::string("JSON form: ") + rapidjson::GetParseError_En(theirs.GetParseError()) + " at " +
               std::to_string(theirs.GetErrorOffset());
    const std::size_t a = countValues(*ours), b = countValues(theirs);
    if (a != b) return "the forms differ: " + std::to_string(a) + " and " + std::to_string(b) + " values";
    return std::string();
}

const std::string& sameDataError()
{
    static const std::string error = checkSameData();
    return error;
}

void setRates(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Parsing alone: the previous tree is freed outside the timed part.
void BM_Json5Parse(benchmark::State& state)
{
    const std::string& doc = document();
    std::string error;
    std::optional<json::value> tree;
    for (auto _ : state) {
        tree = json::parser5::parse(doc, &error);
        if (!tree) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    setRates(state, doc.size());
}
BENCHMARK(BM_Json5Parse)->Unit(benchmark::kMillisecond);

// Parsing and freeing the tree, as a reader that parses and lets go.
void BM_Json5ParseAndFree(benchmark::State& state)
{
    const std::string& doc = document();
    std::string error;
    for (auto _ : state) {
        auto v = json::parser5::parse(doc, &error);
        if (!v) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(v);
    }
    setRates(state, doc.size());
}
BENCHMARK(BM_Json5ParseAndFree)->Unit(benchmark::kMillisecond);

// RapidJSON's DOM parser on the JSON form (strings copied, not parsed in place).
void BM_RapidJsonParse(benchmark::State& state)
{
    if (!sameDataError().empty()) {
        state.SkipWithError(sameDataError().c_str());
        return;
    }
    const std::string& doc = jsonDocument();
    std::optional<rapidjson::Document> tree;
    for (auto _ : state) {
        tree.emplace();
        tree->Parse<rapidFlags>(doc.data(), doc.size());
        if (tree->HasParseError()) {
            state.SkipWithError(rapidjson::GetParseError_En(tree->GetParseError()));
            break;
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    setRates(state, doc.size());
    // The same data per second as the JSON5 runs: this form is shorter.
    state.counters["JSON5 MB/s"] = benchmark::Counter(static_cast<double>(document().size()) / 1e6,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParseAndFree(benchmark::State& state)
{
    if (!sameDataError().empty()) {
        state.SkipWithError(sameDataError().c_str());
        return;
    }
    const std::string& doc = jsonDocument();
    for (auto _ : state) {
        rapidjson::Document tree;
        tree.Parse<rapidFlags>(doc.data(), doc.size());
        if (tree.HasParseError()) {
            state.SkipWithError(rapidjson::GetParseError_En(tree.GetParseError()));
            break;
        }
        benchmark::DoNotOptimize(tree);
    }
    setRates(state, doc.size());
    state.counters["JSON5 MB/s"] = benchmark::Counter(static_cast<double>(document().size()) / 1e6,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RapidJsonParseAndFree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
