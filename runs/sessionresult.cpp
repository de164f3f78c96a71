// The record of one calculation session.
#include "runs/sessionresult.h"

#include "runs/runtrace.h"

#include "core/globals.h"
#include "macro/Macros.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <algorithm>

// Keeps the values, references, ramps, macros and comments of one calculation session and answers
// lookups on them by group index, name and run. A reader gets a group's index from GroupSlot,
// stores that run's data with AddRunResult and SetRunRamp, then calls EndRun, which moves runsRead
// to the next slot. Until then the run's values, references and ramps land at index runsRead, so
// position in a list identifies the run. AddResult and SetRamp instead append without regard to
// runsRead. The lookups check their indexes and fall back to empty results, or to a default text
// in RunReference.
int32_t resultCounter = 0;

namespace {

// Puts item at slot of list; slots before it that no run filled stay empty.
template <class T>
void putAt(std::vector<T>& list, std::size_t slot, T item)
{
    // The list only grows, so writing a slot a second time replaces its item and leaves later
    // slots alone.
    if (list.size() <= slot)
        list.resize(slot + 1);
    list[slot] = std::move(item);
}

} // namespace

// The counter is raised before it is read, so the first record gets id 1. A copied record keeps
// the id of its source.
SessionResult::SessionResult() : id(++resultCounter) {}

SessionResult::SessionResult(std::string folder, std::map<int, ChartInfo> chartDecl,
                             std::string text1, std::string text2, std::string text3,
                             std::string text4)
    : id(++resultCounter), charts(std::move(chartDecl)), sessionFolder(std::move(folder)),
      spareText1(std::move(text1)), spareText2(std::move(text2)), spareText3(std::move(text3)),
      spareText4(std::move(text4))
{
}

void SessionResult::AddGroupName(std::string name) { groupNames.push_back(std::move(name)); }

void SessionResult::AddResult(std::string name, std::string value, int g)
{
    runs::traceLine("AddResult.txt", name + " " + value + " " + std::to_string(g));
    // A negative group is dropped here, after the trace line has been written, so the trace also
    // shows refused values.
    if (g < 0)
        return;
    // Callers resize first; a group beyond the lists grows them rather than
    // writing past their end.
    if (static_cast<std::size_t>(g) >= propValues.size())
        PropGroupResize(g + 1);
    propValues[static_cast<std::size_t>(g)][name].push_back(std::move(value));
}

// Unlike AddResult, this keeps one text per name, and a repeated name overwrites the earlier one.
// groupValues grows on its own and is not tied to the length of the prop lists.
void SessionResult::AddPackResult(std::string name, std::string value, int g)
{
    runs::traceLine("AddPackResult.txt", name + " " + value + " " + std::to_string(g));
    if (g < 0)
        return;
    if (groupValues.size() < static_cast<std::size_t>(g) + 1)
        groupValues.resize(static_cast<std::size_t>(g) + 1);
    groupValues[static_cast<std::size_t>(g)][name] = std::move(value);
}

void SessionResult::SetRamp(std::string group, std::string name, RampInfo ramp)
{
    ramps[group][name].push_back(std::move(ramp));
}

void SessionResult::SetQuantity(std::string group, QuantityInfo q)
{
    quantities[group] = std::move(q);
}

void SessionResult::setGroupList(std::string name, int g, std::map<std::string, std::string> comments)
{
    if (g < 0)
        return;
    if (static_cast<std::size_t>(g) >= propComments.size())
        PropGroupResize(g + 1);
    propComments[static_cast<std::size_t>(g)][name] = std::move(comments);
}

// Keeps the four per-group lists at one length; the adders test just one of them before indexing,
// so they must be resized together. A smaller n discards the groups at the end, and a negative n
// clears them all.
void SessionResult::PropGroupResize(int n)
{
    runs::traceLine("PropGroupResize.txt", std::to_string(n));
    const std::size_t size = n < 0 ? 0 : static_cast<std::size_t>(n);
    propValues.resize(size);
    propInfo.resize(size);
    propComments.resize(size);
    propRefs.resize(size);
}

// With groupNames holding A and B, asking for B gives 1, while asking for C appends it and gives
// 2. If a name was added twice through AddGroupName, the first place is returned.
int SessionResult::GroupSlot(const std::string& name)
{
    const auto it = std::find(groupNames.begin(), groupNames.end(), name);
    if (it != groupNames.end())
        return static_cast<int>(it - groupNames.begin());
    AddGroupName(name);
    return static_cast<int>(groupNames.size()) - 1;
}

void SessionResult::AddRunResult(const std::string& name, std::string value, std::string reference, int g)
{
    if (g < 0)
        return;
    if (static_cast<std::size_t>(g) >= propValues.size())
        PropGroupResize(g + 1);
    // The slot is the count of runs already ended. With runsRead at 2 and one stored value, the
    // list is padded to two entries, leaving run 1 empty, and the new value goes to index 2.
    const std::size_t slot = static_cast<std::size_t>(runsRead);
    // This reference stays valid through the AddResult call below because the group already exists
    // by now, so no resize of propValues follows.
    std::vector<std::string>& values = propValues[static_cast<std::size_t>(g)][name];
    if (values.size() < slot)
        values.resize(slot);
    // A property met twice in the same run finds its slot filled and replaces the value, so the
    // list does not run ahead of the run count.
    if (values.size() == slot)
        AddResult(name, std::move(value), g);
    else
        values[slot] = std::move(value);
    putAt(propRefs[static_cast<std::size_t>(g)][name], slot, std::move(reference));
}

void SessionResult::SetRunRamp(const std::string& group, const std::string& name, RampInfo ramp)
{
    putAt(ramps[group][name], static_cast<std::size_t>(runsRead), std::move(ramp));
}

// Counts the run first, then pads with empty texts each value and reference list shorter than the
// new count. After the first run the lists have at least one entry. Ramps are not padded, since
// GetRamp answers an empty ramp past the end.
void SessionResult::EndRun()
{
    const std::size_t runs = static_cast<std::size_t>(++runsRead);
    for (auto* lists : {&propValues, &propRefs})
        for (auto& group : *lists)
            for (auto& entry : group)
                if (entry.second.size() < runs)
                    entry.second.resize(runs);
}

std::string SessionResult::RunReference(const std::string& key, int g, int run) const
{
    if (g >= 0 && run >= 0 && static_cast<std::size_t>(g) < propRefs.size()) {
        const auto& group = propRefs[static_cast<std::size_t>(g)];
        const auto it = group.find(key);
        if (it != group.end() && static_cast<std::size_t>(run) < it->second.size() &&
            !it->second[static_cast<std::size_t>(run)].empty())
            return it->second[static_cast<std::size_t>(run)];
    }
    // Reached also when the run's slot exists but is empty, as padding leaves it, so an empty
    // reference counts as none.
    const std::string kept = entryFieldAt(key, g);
    return kept.empty() ? std::string("No ref") : kept;
}

// The run is given by the caller and is independent of runsRead. A macro first seen in run 2 gets
// empty texts for runs 0 and 1.
void SessionResult::SetRunMacros(int run, const std::map<std::string, std::string>& values)
{
    if (run < 0)
        return;
    const std::size_t slot = static_cast<std::size_t>(run);
    for (const auto& [name, value] : values)
        putAt(runMacros[name], slot, value);
    // Macros known from other runs but absent from this one get an empty slot; longer lists are
    // left as they are, so runs may be set in any order.
    for (auto& entry : runMacros)
        if (entry.second.size() <= slot)
            entry.second.resize(slot + 1);
}

std::string SessionResult::RunMacro(const std::string& name, int run) const
{
    const auto it = runMacros.find(name);
    if (it == runMacros.end() || run < 0 || static_cast<std::size_t>(run) >= it->second.size())
        return std::string();
    return it->second[static_cast<std::size_t>(run)];
}

void SessionResult::SetCalcTimes(std::vector<double> times) { calcTimes = std::move(times); }

void SessionResult::SetSessionSizes(std::vector<double> sizes) { sessionSizes = std::move(sizes); }

std::string SessionResult::GetGroupName(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= groupNames.size())
        return std::string();
    return groupNames[static_cast<std::size_t>(i)];
}

std::string SessionResult::pathCopy() const { return sessionFolder; }

std::vector<double> SessionResult::GetCalcTimes() const { return calcTimes; }

std::vector<double> SessionResult::GetSessionSizes() const { return sessionSizes; }

std::vector<std::map<std::string, std::vector<std::string>>> SessionResult::propValuesCopy() const
{
    return propValues;
}

std::vector<std::map<std::string, std::string>> SessionResult::groupMapsCopy() const
{
    return groupValues;
}

std::string SessionResult::mapValueAt(std::string key, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= groupValues.size())
        return std::string();
    // Indexing the map adds an empty entry for an unknown key, which is why this lookup is not
    // const.
    return groupValues[static_cast<std::size_t>(i)][key];
}

std::string SessionResult::propInfoAt(const std::string& key, int i, std::size_t field) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= propInfo.size())
        return std::string();
    const auto& group = propInfo[static_cast<std::size_t>(i)];
    const auto it = group.find(key);
    // The list must reach past the asked field: entryFieldAt reads index 3 and so needs at least
    // four entries.
    if (it == group.end() || it->second.size() <= field)
        return std::string();
    return it->second[field];
}

std::string SessionResult::entryKeyAt(std::string key, int i) const { return propInfoAt(key, i, 0); }

std::string SessionResult::entryFieldAt(std::string key, int i) const { return propInfoAt(key, i, 3); }

RampInfo SessionResult::GetRamp(std::string group, std::string name, int j) const
{
    const auto g = ramps.find(group);
    if (g == ramps.end())
        return RampInfo();
    const auto n = g->second.find(name);
    if (n == g->second.end() || j < 0 || static_cast<std::size_t>(j) >= n->second.size())
        return RampInfo();
    return n->second[static_cast<std::size_t>(j)];
}

int SessionResult::GetGroupSize(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= propValues.size())
        return 0;
    const auto& group = propValues[static_cast<std::size_t>(i)];
    if (group.empty())
        return 0;
    // The first property in key order stands for the whole group, so the answer is that list's
    // length, including empty slots.
    return static_cast<int>(group.begin()->second.size());
}

std::string SessionResult::GetComment(std::string name, int group) const
{
    orv::TraceWriter trace(orv::joinPath(logPath, "GetComment.txt"), true);
    trace.line("");
    trace.line(name + " " + std::to_string(group) + " " + currentLanguage);
    if (group < 0 || static_cast<std::size_t>(group) >= propComments.size())
        return std::string();
    const auto& comments = propComments[static_cast<std::size_t>(group)];
    auto it = comments.find(name);
    if (it == comments.end())
        return std::string();
    // A text that is present but empty counts as found; "en" is tried only when the current
    // language has no entry.
    auto text = it->second.find(currentLanguage);
    if (text == it->second.end())
        text = it->second.find("en");
    return text == it->second.end() ? std::string() : text->second;
}
