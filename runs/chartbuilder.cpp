// The chart builder: "graph.txt" for the chart scripts, and their run.
#include "core/generated.h"
#include "core/globals.h"
#include "core/logger.h"
#include "macro/Macros.h"
#include "macro/header.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "runs/runstate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The two built-in Cyrillic texts; the system code page is UTF-8 here.
const char* const kParamTitle = "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD1\x80\xD0\xB0";
const char* const kValueUnit = "\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5, \xD0\xB5\xD0\xB4";

void removeQuietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

bool decimal(const std::string& text, long long& value)
{
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos &&
           orv::parseInt(text, value);
}

std::string afterLastBlank(const std::string& header)
{
    const std::size_t blank = header.rfind(' ');
    return blank == std::string::npos ? header : header.substr(blank + 1);
}

// One block of "graph.txt": header, values lines (none, one or several), description.
struct Axis {
    std::string header;
    std::string description;
};

class GraphText {
public:
    explicit GraphText(const SessionResult& session) : session_(session) {}

    // The values lines of one axis variable.
    void values(const std::string& var)
    {
        if (var == "Iteration") {
            std::string line;
            for (int k = 1; k <= iterations(); ++k)
                line += std::to_string(k) + " ";
            text += line + "\n";
        } else if (var == "CalculationTime" || var == "SessionSize") {
            std::string line;
            for (double v : var == "CalculationTime" ? session_.calcTimes : session_.sessionSizes)
                line += orv::formatF(v) + " ";
            text += line + "\n";
        } else if (var.find('.') != std::string::npos) {
            const std::string group = var.substr(0, var.find('.'));
            const std::string prop = var.substr(var.find('.') + 1);
            // A batch record names more groups than it holds values for.
            const std::size_t groups = std::min(session_.groupNames.size(), session_.propValues.size());
            for (std::size_t g = 0; g < groups; ++g) {
                if (session_.groupNames[g] != group)
                    continue;
                const auto it = session_.propValues[g].find(prop);
                runValues(it != session_.propValues[g].end() ? &it->second : nullptr);
            }
        } else if (const auto it = session_.runMacros.find(var); it != session_.runMacros.end()) {
            // A macro: each run's value as its data files got it, whatever
            // the file holds now.
            runValues(&it->second);
        }
    }

    // The reference of var as the session's file had it.
    std::string reference(const std::string& var) const
    {
        const auto it = session_.runRefs.find(var);
        return it == session_.runRefs.end() || it->second.empty() ? std::string("No ref") : it->second;
    }

    void line(const std::string& l) { text += l + "\n"; }

    std::string text;

private:
    // The runs of the first group that holds properties.
    int iterations() const
    {
        for (std::size_t g = 0; g < session_.propValues.size(); ++g)
            if (!session_.propValues[g].empty())
                return session_.GetGroupSize(static_cast<int>(g));
        return 0;
    }

    // One value per run; a run without one keeps its place as no point.
    void runValues(const std::vector<std::string>* values)
    {
        std::string line;
        if (values)
            for (const std::string& v : *values)
                line += (v.empty() ? std::string("nan") : v) + " ";
        text += line + "\n";
    }

    const SessionResult& session_;
};

} // namespace

void RunState::onGraphCreate(std::string request, std::string, int sessionNum, bool show, bool multyRamp)
{
    const auto tabIt = tabSessions.find(currentTab());
    const SessionResult* session = nullptr;
    if (tabIt != tabSessions.end() && sessionNum >= 0 && static_cast<std::size_t>(sessionNum) < tabIt->second.size())
        session = &tabIt->second[static_cast<std::size_t>(sessionNum)];
    CreateSessionGraph(std::move(request), session, show, multyRamp);
}

void RunState::CreateSessionGraph(std::string request, const SessionResult* sessionPtr, bool show, bool multyRamp)
{
    orv::TraceWriter trace(orv::joinPath(logPath, "onGraphCreate.txt"), false);
    trace << "REQUEST " << request << " SESSION " << (sessionPtr ? sessionPtr->sessionFolder : std::string("none"))
          << " SHOW " << (show ? 1 : 0) << " MULTY " << (multyRamp ? 1 : 0) << "\n";
    // The chart data goes where only this launch writes; the chart script,
    // shipped in the program folder's "scripts", reads it from argv[0].
    const std::string scripts = generatedScriptsFolder();
    orv::makeFolders(scripts);
    const std::string graphPath = orv::joinPath(scripts, "graph.txt");
    // The earlier picture stays while this one is drawn (a reader sees the
    // old one or the new one); only one that was not replaced goes, so it
    // never passes for this request's.
    const std::string picture = orv::joinPath(rootPath, "temp/graph.png");
    const std::string earlier = orv::fileIdentity(picture);
    const auto dropEarlier = [&] {
        if (!earlier.empty() && orv::fileIdentity(picture) == earlier)
            removeQuietly(picture);
    };

    const auto refuse = [&](const std::string& why) {
        trace << "REFUSED " << why << "\n";
        removeQuietly(graphPath);
        dropEarlier();
        LogMessage("PF006", request, "");
        showRunBox(RunBoxKind::Warning, "No Graphs", messageList->empty() ? std::string() : messageList->back());
        graphCreated();
    };

    if (!sessionPtr)
        return refuse("no session");
    const SessionResult& session = *sessionPtr;

    const std::size_t blank = request.find(' ');
    const std::string rest = blank == std::string::npos ? std::string() : request.substr(blank + 1);
    const std::size_t blank2 = rest.find(' ');
    const std::string target = rest.substr(0, blank2);
    const std::string tail = blank2 == std::string::npos ? std::string() : rest.substr(blank2 + 1);

    GraphText out(session);
    std::vector<Axis> axes;
    // The request's kind is its first word: a property's name may hold another.
    const std::string kind = request.substr(0, blank);
    const bool isProp = kind == "chartProp";
    const bool isRamp = kind == "chartRamp";

    if (isRamp) {
        const std::size_t dot = target.find('.');
        const std::string group = dot == std::string::npos ? target : target.substr(0, dot);
        const std::string prop = dot == std::string::npos ? std::string() : target.substr(dot + 1);
        long long j = -1;
        const auto g = session.ramps.find(group);
        const std::vector<RampInfo>* ramps = nullptr;
        if (g != session.ramps.end()) {
            const auto p = g->second.find(prop);
            if (p != g->second.end())
                ramps = &p->second;
        }
        if (!decimal(tail.substr(0, tail.find(' ')), j) || !ramps || static_cast<std::size_t>(j) >= ramps->size())
            return refuse("no ramp " + target + " " + tail);
        const auto numbers = [](const std::vector<double>& v) {
            std::string line;
            for (double d : v)
                line += orv::formatC("%g", d) + " ";
            return line;
        };
        const RampInfo& ramp = (*ramps)[static_cast<std::size_t>(j)];
        out.line("Ramp");
        out.line(prop);
        // One series per ramp the property holds.
        const std::size_t series = multyRamp ? ramps->size() : 1;
        out.line(std::to_string(series));
        out.line("10 0 0 RampX");
        out.line(numbers(ramp.value2));
        out.line("Ramp x Values");
        if (!multyRamp) {
            out.line("20 0 0 RampY");
            out.line(numbers(ramp.value1));
            out.line("Ramp y Values");
        } else {
            for (std::size_t k = 1; k <= series; ++k) {
                out.line("20 0 0 RampY" + std::to_string(k));
                out.line(numbers((*ramps)[k - 1].value1));
                out.line("Ramp y Values Session " + std::to_string(k));
            }
        }
    } else {
        std::string title, name;
        if (isProp) {
            title = kParamTitle;
            name = target;
            axes = {{"10 0 0 Iteration", "Process Number"}, {"20 0 0 " + target, kValueUnit}};
        } else {
            const std::string word = request.substr(0, blank);
            const std::string number = word.substr(std::min(word.find_first_not_of("chart"), word.size()));
            // Read as the chart block's number was: a sign, or text after
            // the digits, names the chart the file declared.
            bool ok = false;
            const int n = ParseWholeNumber(number, &ok);
            if (!ok)
                return refuse("chart number " + word);
            // The session's own declarations, as its chooser lists them.
            const auto chart = session.charts.find(n);
            if (chart == session.charts.end())
                return refuse("undeclared chart " + number);
            // Number and name as the session declared them.
            const ChartInfo& info = chart->second;
            title = info.num;
            name = info.name;
            for (std::size_t k = 0; k < info.axes.size(); ++k)
                axes.push_back({info.axes[k], k < info.descriptions.size() ? info.descriptions[k] : std::string()});
        }
        out.line(title);
        out.line(name);
        out.line(std::to_string(axes.empty() ? 0 : axes.size() - 1));
        for (const Axis& a : axes) {
            out.line(a.header);
            out.values(afterLastBlank(a.header));
            out.line(a.description);
        }
        for (std::size_t k = 1; k < axes.size(); ++k) {
            const std::string var = afterLastBlank(axes[k].header);
            out.line("40 0 0 " + var);
            out.line(out.reference(var));
        }
    }

    if (!writeGeneratedFile(graphPath, out.text)) {
        trace << "GRAPH FILE NOT WRITTEN " << graphPath << "\n";
        dropEarlier();
        showRunBox(RunBoxKind::Warning, "No Graphs", messageList->back());
        graphCreated();
        return;
    }
    trace << out.text;
    // The interface language comes third: the picture shows the builder's
    // own words in it, while graph.txt keeps them as they stand.
    std::vector<std::string> argv = {scripts, rootPath, currentLanguage};
    {
        const orv::UnwatchedPython ownScript;
        PythonLaunch(show ? "graph_create_show" : "graph_create", "__name__", &argv);
    }
    dropEarlier();
    trace << "DONE\n";
    graphCreated();
}
