// The record of one calculation session, filled by the result readers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "macro/header.h"

class Macros;

struct RampInfo {
    std::vector<double> value1;
    std::vector<double> value2;
    std::vector<double> err1;
    std::vector<double> err2;
    std::string quantity2;
};

// An editable variable of a session's file: its name and type word as the run had them.
struct RunVariable {
    std::string name;
    std::string type;
};

struct QuantityInfo {
    std::string symbol;
    std::string name;
    std::string uname;
    std::string usymbol;
};

// Records made in this process; never reset.
extern int32_t resultCounter;

class SessionResult {
public:
    SessionResult();
    SessionResult(std::string folder, std::map<int, ChartInfo> charts, std::string text1,
                  std::string text2, std::string text3, std::string text4);

    void AddGroupName(std::string name);
    void AddResult(std::string name, std::string value, int g);
    void AddPackResult(std::string name, std::string value, int g);
    void SetRamp(std::string group, std::string name, RampInfo ramp);
    void SetQuantity(std::string group, QuantityInfo q);
    void setGroupList(std::string name, int g, std::map<std::string, std::string> comments);
    void PropGroupResize(int n);
    void SetCalcTimes(std::vector<double> times);
    void SetSessionSizes(std::vector<double> sizes);

    // Reading a run's result file into the record (a single run, or one
    // iteration of a batch). Each run has its slot: its position among the
    // runs read, in every property's list of values, references and ramps.
    // A run without a property leaves an empty text (an empty ramp) there,
    // so no later value slides into its place.
    //
    // The index of a result group: its place in groupNames, the name
    // appended when it is new, so every run's group of that name is one.
    int GroupSlot(const std::string& name);
    // The value and the reference it was read against, in the slot of the
    // run being read.
    void AddRunResult(const std::string& name, std::string value, std::string reference, int g);
    void SetRunRamp(const std::string& group, const std::string& name, RampInfo ramp);
    // Ends the run's reading: every property of the record has its slot.
    void EndRun();
    // The reference of run's value of property key in group g: the one it was
    // read against, else the one of propInfo; "No ref" when there is none.
    std::string RunReference(const std::string& key, int g, int run) const;
    // A run's macros in its slot: every macro's value text as the run used
    // it, every digit (the store's texts, MacroValueText).
    void SetRunMacros(int run, const std::map<std::string, std::string>& values);
    // The value text run used for the macro name; empty when the record
    // holds none for that run.
    std::string RunMacro(const std::string& name, int run) const;

    // Accessors answer an empty text, list or record for anything missing.
    std::string GetGroupName(int i) const;
    std::string pathCopy() const;
    std::vector<double> GetCalcTimes() const;
    std::vector<double> GetSessionSizes() const;
    std::vector<std::map<std::string, std::vector<std::string>>> propValuesCopy() const;
    std::vector<std::map<std::string, std::string>> groupMapsCopy() const;
    std::string mapValueAt(std::string key, int i);
    std::string entryKeyAt(std::string key, int i) const;
    std::string entryFieldAt(std::string key, int i) const;
    RampInfo GetRamp(std::string group, std::string name, int j) const;
    int GetGroupSize(int i) const;
    // The comment of a property in the current language, else in "en", else empty.
    std::string GetComment(std::string name, int group) const;

    int32_t id = 0;
    std::map<int, ChartInfo> charts;
    std::string sessionFolder;
    std::string spareText1;
    std::string spareText2;
    std::string spareText3;
    std::string spareText4;
    std::string spareText5;
    std::vector<double> calcTimes;
    std::vector<double> sessionSizes;
    std::vector<std::string> groupNames;
    std::vector<std::map<std::string, std::vector<std::string>>> propValues;
    std::vector<std::map<std::string, std::map<std::string, std::string>>> propComments;
    std::vector<std::map<std::string, std::string>> groupValues;
    std::vector<std::map<std::string, std::vector<std::string>>> propInfo;
    std::map<std::string, std::map<std::string, std::vector<RampInfo>>> ramps;
    std::map<std::string, QuantityInfo> quantities;
    // Runs read into the record; the slot of the next one.
    int runsRead = 0;
    // Per group index, like propValues: the reference of each run's value.
    std::vector<std::map<std::string, std::vector<std::string>>> propRefs;
    // The session's macros: name to each run's value as its data files got
    // it (an empty text for a run without the macro).
    std::map<std::string, std::vector<std::string>> runMacros;
    // The file's editable variables when it ran, in the order its session
    // files list them; the viewer's variable rows.
    std::vector<RunVariable> variables;
    // The file's references when it ran (a batch: its last iteration's),
    // for the charts' reference lines.
    std::map<std::string, std::string> runRefs;

private:
    std::string propInfoAt(const std::string& key, int i, std::size_t field) const;
};
