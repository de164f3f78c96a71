// Number checks and rounding of value texts.
#pragma once

#include <string>

bool doubleCheck(std::string text);
double CustomRound(double x, double absErr, double relErr);
std::string StrRound(std::string value, double absErr, double relErr, int digits, std::string type);
std::string StrRound(double value, double absErr, double relErr, std::string type);
std::string charRound(std::string value, int digits, std::string type);
