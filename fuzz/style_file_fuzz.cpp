// Fuzz target: the style-file reader and the matching of what it read; a crash or a broken rule aborts.
#include "core/globals.h"
#include "highlight/syntaxdef.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

std::string& inputPath()
{
    static std::string path;
    return path;
}

// The reader takes a path, so every input goes through one private file.
void writeInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

void checkOrdered(const std::vector<StyleBinding>& list, const char* name)
{
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i - 1].order > list[i].order)
            fail("bindings out of order", QString::fromLatin1(name));
}

// Lines to match against: the input's first short line, and one that holds
// what the built-in rules look for.
std::vector<QString> sampleLines(const uint8_t* data, size_t size)
{
    const int head = static_cast<int>(std::min<size_t>(size, 80));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), head);
    return {text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("{a*2} @if @/* x */ // y # z @@orvell")};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Compiling every pattern to machine code costs far more than reading a
    // file; the interpreter finds the same matches.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    if (!messageList) {
        static std::vector<std::string> messages;
        messageList = &messages;
    }
    // In memory where there is such a folder: a file per input.
    char shm[] = "/dev/shm/style_fuzz_XXXXXX";
    char tmp[] = "/tmp/style_fuzz_XXXXXX";
    char* folder = mkdtemp(shm);
    if (!folder)
        folder = mkdtemp(tmp);
    if (!folder)
        std::abort();
    inputPath() = std::string(folder) + "/style.txt";
    static std::string made = folder;
    std::atexit([] {
        std::remove(inputPath().c_str());
        rmdir(made.c_str());
    });
    // Traces and the program log would open a file per message: nowhere to go.
    logPath = "/dev/null";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    messageList->clear();
    writeInput(data, size);
    SyntaxDef def = SyntaxINIT(inputPath(), "{", "}");

    checkOrdered(def.staticBindings, "static");
    checkOrdered(def.dynamicBindings, "dynamic");
    const bool read = def.blockTypes.count("_INLINE_") != 0;
    if (!read && (!def.staticBindings.empty() || !def.dynamicBindings.empty() || !def.literals.empty()))
        fail("a stopped reading kept rules", QString());
    if (read && (!def.literals.count("_commLine_") || def.literals.at("_commLine_").patterns.size() != 1))
        fail("built-in literal missing", QStringLiteral("_commLine_"));
    if (!def.startMatches.empty() || !def.endMatches.empty())
        fail("match lists not empty after reading", QString());

    const std::vector<QString> lines = sampleLines(data, size);

    // The shortcut that skips lines without a needed character never loses a match.
    for (const auto& lit : def.literals) {
        for (const QRegularExpression& re : lit.second.patterns) {
            if (!re.isValid() || re.pattern().size() > 48)
                continue;
            const QChar need = requiredChar(re.pattern());
            if (need.isNull())
                continue;
            for (const QString& line : lines) {
                QRegularExpressionMatchIterator it = re.globalMatch(line);
                bool found = false;
                while (it.hasNext())
                    if (it.next().capturedLength(0) > 0)
                        found = true;
                if (found && !line.contains(need))
                    fail("needed character absent from a match", re.pattern() + QLatin1Char(' ') + need);
            }
        }
    }

    // Every binding matched against every sample line, as the passes do it.
    for (int isStatic = 0; isStatic < 2; ++isStatic) {
        const int n = std::min(def.bindingCount(isStatic != 0), 6);
        for (int i = 0; i < n; ++i) {
            for (const QString& line : lines) {
                def.Match(line, i, isStatic != 0);
                while (!def.startMatches.empty()) {
                    int group = 0;
                    const QRegularExpressionMatch m = def.GetMatch(group);
                    if (m.capturedEnd(group) > line.size())
                        fail("match beyond the line", line);
                }
                def.FEndMatch(line, i, isStatic != 0);
                def.ClearMatches();
                def.Format(i, isStatic != 0);
                def.BlockNumber(i, isStatic != 0);
            }
        }
    }
    return 0;
}
