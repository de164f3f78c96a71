// Result readers of the single run and of the batch run.
#include "macro/expand.h"
#include "core/globals.h"
#include "runs/runtexts.h"
#include "core/logger.h"
#include "core/valuecheck.h"
#include "macro/macroglobals.h"
#include "macro/pyengine.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "runs/resultdocument.h"
#include "runs/runstate.h"
#include "runs/runtrace.h"

#include <algorithm>
#include <string_view>

namespace {

const char* const kBlanksQuotes = " \t\"";

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// A reading stops on this; the caller reports it.
struct ReadFailure {
    std::string why;
};

// The whole text, blanks around it aside, is one number: "12abc" is none.
double toDouble(const std::string& text)
{
    const char* const blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    const std::size_t last = text.find_last_not_of(blanks);
    std::size_t used = 0;
    double v = 0;
    const std::string_view number =
        first == std::string::npos ? std::string_view() : std::string_view(text).substr(first, last + 1 - first);
    // A subnormal is a number as the edit block takes it; an overflow is none.
    if (!orv::leadingDouble(number, v, &used) || used != number.size())
        throw ReadFailure{"not a number: " + text};
    return v;
}

Macros& storeFor(int fileIndex)
{
    if (!macrores || fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= macrores->size())
        throw ReadFailure{"no macro store for file " + std::to_string(fileIndex)};
    return (*macrores)[static_cast<std::size_t>(fileIndex)];
}

// The wide encoding of text: as its byte-order mark names it, or UTF-16
// without a mark when its first characters are ASCII with a NUL beside each
// ("{" as 7B 00 or 00 7B), as Python's "utf-16-le" writes it.
const char* wideText(const std::string& text)
{
    if (const char* wide = orv::wideTextEncoding(text))
        return wide;
    const auto ascii = [&text](std::size_t i) { return text[i] != '\0' && static_cast<unsigned char>(text[i]) < 0x80; };
    if (text.size() >= 4 && ((ascii(0) && text[1] == '\0' && ascii(2) && text[3] == '\0') ||
                             (text[0] == '\0' && ascii(1) && text[2] == '\0' && ascii(3))))
        return "UTF-16";
    return nullptr;
}

// What both readers share: the trace file open for the whole reading, the
// result file loaded safely, and the reading done on a copy of the file's
// last record, stored only when the whole reading succeeds, so a failed
// reading leaves nothing half-stored.
class Reading {
public:
    Reading(const char* traceName, const std::string& sessionPath)
        : path(sessionPath + "/_property.txt"), traceName_(traceName)
    {
        trace("FILE " + path);
    }

    void trace(const std::string& text) const { runs::traceLine(traceName_, text); }

    // The file's text. False with PF001 logged when it is missing, with
    // PF002 naming it when it is no regular file, too large, unreadable or
    // no text document: a FIFO or a device left there never holds the
    // window, and UTF-16 or bytes that are no text never pass for a result.
    bool load(std::string& text) const
    {
        // The run's own file: a link, to whatever file, is no result of it.
        const orv::FileRead state = orv::readOwnFile(path, kMaxResultBytes, &text);
        if (state == orv::FileRead::Ok) {
            if (const char* wide = wideText(text)) {
                trace(std::string("NOT TEXT: ") + wide);
                LogMessage("PF002", path + " : it is " + wide + " text, and result files are read as UTF-8 text", "");
                return false;
            }
            if (!plainText(text)) {
                trace("NOT TEXT: control bytes");
                LogMessage("PF002", path, "");
                return false;
            }
            return true;
        }
        trace(std::string("NO FILE: ") + orv::fileReadText(state));
        if (state == orv::FileRead::Missing)
            LogMessage("PF001", "", "");
        else
            LogMessage("PF002", path, "");
        return false;
    }

    // fill(record) on a copy of target; false, with PF002 logged, when it fails.
    template <class Fill>
    bool stage(SessionResult* target, int fileIndex, Fill fill) const
    {
        try {
            if (!target)
                throw ReadFailure{"no session record for file " + std::to_string(fileIndex)};
            SessionResult record = *target;
            fill(record);
            *target = std::move(record);
            trace("DONE");
            return true;
        } catch (const ReadFailure& e) {
            trace("ERROR " + e.why);
        } catch (const ResultFileError& e) {
            trace(std::string("ERROR ") + e.what());
        }
        LogMessage("PF002", path, "");
        return false;
    }

    const std::string path;

private:
    runs::TraceScope scope_;
    const char* traceName_;
};

// The document of a result file's text, when it is a whole one: not empty,
// no garbage, not cut off by a processor that died writing it.
ResultDocument wholeResult(const std::string& text, const std::string& path)
{
    if (!wholeDocument(text))
        throw ReadFailure{"not a whole document"};
    return ResultDocument::fromText(text, path);
}

} // namespace

SessionResult* RunState::lastRecord(int fileIndex)
{
    const auto it = tabSessions.find(fileIndex);
    if (it == tabSessions.end() || it->second.empty())
        return nullptr;
    return &it->second.back();
}

void RunState::dropLastRecord(int fileIndex)
{
    const auto it = tabSessions.find(fileIndex);
    if (it == tabSessions.end() || it->second.empty())
        return;
    dropRecord(fileIndex, it->second.back().id);
}

void RunState::dropRecord(int fileIndex, int32_t id)
{
    const auto it = tabSessions.find(fileIndex);
    if (it == tabSessions.end())
        return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const SessionResult& r) { return r.id == id; }),
               list.end());
    // A tab whose runs all failed has no sessions, not an empty list of them.
    if (list.empty())
        tabSessions.erase(it);
}

std::string RunState::withProcessorError(const std::string& text, const std::string& folder) const
{
    const auto it = processorErrors_.find(folder);
    if (it == processorErrors_.end() || it->second.empty())
        return text;
    // The program log names the reason too, beside the message it explains;
    // it goes into no message list, where it would count as a new error.
    LogWarning("PF007", it->second, "");
    return text + "\n" + it->second;
}

void RunState::showRunBox(RunBoxKind kind, const std::string& title, const std::string& text)
{
    if (orv::PythonStopped())
        pythonStopSeen_ = true;
    if (boxService_)
        boxService_->runBox(kind, title, text);
    else
        orv::showMessageBox(title, text);
}

bool RunState::ReadResult(std::string sessionPath, int fileIndex)
{
    const Reading reading("ReadResult.txt", sessionPath);
    const auto trace = [&reading](const std::string& text) { reading.trace(text); };
    const auto fail = [&] {
        dropLastRecord(fileIndex);
        showRunBox(RunBoxKind::Warning, "Processing", withProcessorError(GetLastMessage(), sessionPath));
        return false;
    };

    std::string text;
    if (!reading.load(text))
        return fail();

    const bool stored = reading.stage(lastRecord(fileIndex), fileIndex, [&](SessionResult& record) {
        ResultDocument doc = wholeResult(text, reading.path);
        const ResultNode& root = doc.Current();
        int g = 0;
        for (const std::string& groupName : root.GetChildNames()) {
            // A batch's runs share their groups by name: one run without a
            // group moves no other group's values.
            g = record.GroupSlot(groupName);
            bool found = false;
            const ResultNode& group = doc.Child(found, groupName, root);
            trace("GROUP " + groupName + " " + std::to_string(g));
            const ResultNode& props = doc.Child(found, "Properties", group);
            if (found) {
                for (const std::string& propName : props.GetChildNames()) {
                    const ResultNode& prop = doc.Child(found, propName, props);
                    const std::string vartype = prop.GetValue("vartype");
                    std::string value = prop.GetValue("value");
                    const std::string tolerance = prop.GetValue("tolerance");
                    trace("PROPERTY " + propName + " VARTYPE " + vartype + " VALUE " + value +
                          " TOLERANCE " + tolerance);

                    std::map<std::string, std::string> comments;
                    std::string comment;
                    const ResultNode& commentNode = doc.Child(found, "comment", prop);
                    if (found) {
                        for (const auto& [key, text] : commentNode.values) {
                            comments[key] = text;
                            comment = text;
                        }
                    }

                    const ResultNode& rampNode = doc.Child(found, "ramp", prop);
                    if (found) {
                        const auto numbers = [&](const char* key) {
                            std::vector<double> out;
                            for (const std::string& item : StrToVect(rampNode.GetValue(key)))
                                out.push_back(toDouble(item));
                            return out;
                        };
                        RampInfo ramp;
                        ramp.value1 = numbers("value1");
                        ramp.value2 = numbers("value2");
                        if (rampNode.HasValue("err1"))
                            ramp.err1 = numbers("err1");
                        if (rampNode.HasValue("err2"))
                            ramp.err2 = numbers("err2");
                        ramp.quantity2 = rampNode.GetValue("quantity2");
                        record.SetRunRamp(groupName, propName, std::move(ramp));
                    }

                    Macros& store = storeFor(fileIndex);
                    const std::string reference = store.CheckRef(propName) ? store.GetRef(propName) : "No ref";

                    if (record.propValues.size() < static_cast<std::size_t>(g) + 1)
                        record.PropGroupResize(g + 1);

                    if (has(vartype, "int") || has(vartype, "real")) {
                        value = StrRound(toDouble(value), toDouble(tolerance), 0.0, vartype);
                        trace("ROUNDED " + value);
                    } else {
                        trace("NOT ROUNDED");
                    }
                    record.propInfo[static_cast<std::size_t>(g)][propName] = {vartype, comment, tolerance,
                                                                              reference};
                    record.AddRunResult(propName, value, reference, g);
                    record.setGroupList(propName, g, std::move(comments));
                }
            }

            const ResultNode& quantities = doc.Child(found, "Quantities", group);
            if (found) {
                for (const std::string& qName : quantities.GetChildNames()) {
                    const ResultNode& q = doc.Child(found, qName, quantities);
                    QuantityInfo info;
                    info.symbol = q.GetValue("symbol");
                    info.uname = q.GetValue("uname");
                    info.usymbol = q.GetValue("usymbol");
                    const ResultNode& names = doc.Child(found, "name", q);
                    if (found && !names.values.empty())
                        info.name = names.values.rbegin()->second;
                    record.SetQuantity(groupName, std::move(info));
                }
            }
        }
        record.EndRun();
    });
    return stored || fail();
}

bool RunState::ReadPackResult(std::string sessionPath, int fileIndex)
{
    const Reading reading("ReadPackResult.txt", sessionPath);
    const auto trace = [&reading](const std::string& text) { reading.trace(text); };

    std::string text;
    if (!reading.load(text))
        return false;

    // The single run's document reader: any layout, whole values, sections
    // of every kind; one value text per property and group.
    return reading.stage(lastRecord(fileIndex), fileIndex, [&](SessionResult& record) {
        ResultDocument doc = wholeResult(text, reading.path);
        const ResultNode& root = doc.Current();
        for (const std::string& groupName : root.GetChildNames()) {
            // An image list is no group, as it never was.
            if (has(groupName, "ImageList"))
                continue;
            // Its group is the iterations' group of that name.
            const int g = record.GroupSlot(groupName);
            trace("GROUP " + groupName + " " + std::to_string(g));
            bool found = false;
            const ResultNode& group = doc.Child(found, groupName, root);
            const ResultNode& props = doc.Child(found, "Properties", group);
            if (!found)
                continue;
            // As a single run's reading: a group of values only ("Results")
            // adds no group of properties.
            if (record.propValues.size() < static_cast<std::size_t>(g) + 1)
                record.PropGroupResize(g + 1);
            for (const std::string& name : props.GetChildNames()) {
                // A packet program's "Proc" and "extra" sections were never
                // properties; maxProcTime or extraStress are.
                if (name == "Proc" || name == "extra")
                    continue;
                const ResultNode& prop = doc.Child(found, name, props);
                std::string vartype = prop.GetValue("vartype");
                if (vartype.find_first_not_of(kBlanksQuotes) == std::string::npos)
                    throw ReadFailure{"property " + name + " without a vartype"};
                Macros& store = storeFor(fileIndex);
                if (store.hasPropType(name))
                    vartype = store.GetType(name);
                std::string value = prop.GetValue("value");
                trace("PROPERTY " + name + " VARTYPE " + vartype + " VALUE " + value);
                if (!has(vartype, "str"))
                    value = StrRound(toDouble(value), toDouble(prop.GetValue("tolerance")), 0.0, vartype);
                record.AddPackResult(name, value, g);
            }
        }
    });
}
