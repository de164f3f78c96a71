// Number checks and rounding of value texts.
#pragma once

#include <string>

bool doubleCheck(std::string text);
double CustomRound(double x, double absErr, double relErr);
std::string StrRound(std::string value, double absErr, double relErr, int digits, std::string type);
std::string StrRound(double value, double absErr, double relErr, std::string type);
// StrRound of the number a text writes ("35273.36856800001", "9007199254740993",
// "3e30"): where a double would not hold the digits the rounding keeps, they
// come from the text itself.
std::string StrRoundText(const std::string& value, double absErr, double relErr, std::string type);
std::string charRound(std::string value, int digits, std::string type);

// While one lives, StrRound, charRound and CustomRound append their traces
// through one open stream per file rather than opening the file per call (an
// expansion rounds every macro value it writes). Lines and order stay the same.
class RoundingTraceSession {
public:
    RoundingTraceSession();
    ~RoundingTraceSession();
    RoundingTraceSession(const RoundingTraceSession&) = delete;
    RoundingTraceSession& operator=(const RoundingTraceSession&) = delete;

private:
    bool owner_ = false;
};
