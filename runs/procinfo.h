// Records of the configured processors and viewers.
#pragma once

#include <string>
#include <vector>

// Holds one processor's settings as plain values that own their strings. A record is either filled
// whole by the long constructor or left at the defaults written beside the members, and nothing
// here checks the values, such as minFiles against maxFiles.
struct ProcInfo {
    // The record a lookup of an unregistered name gives.
    ProcInfo() = default;
    // Each parameter hides the member of its name, so the body would see the moved-from strings.
    // text2 is not set here and stays empty.
    ProcInfo(int num, std::string name, std::string fileDef, std::string calcFileName,
             std::string packetFileName, std::string calcFileType, std::string packetFileType,
             int minFiles, int maxFiles, std::vector<std::string> fileExts, bool flag,
             std::string commentary)
        : num(num), name(std::move(name)), fileDef(std::move(fileDef)),
          calcFileName(std::move(calcFileName)), packetFileName(std::move(packetFileName)),
          calcFileType(std::move(calcFileType)), packetFileType(std::move(packetFileType)),
          minFiles(minFiles), maxFiles(maxFiles), fileExts(std::move(fileExts)), flag(flag),
          commentary(std::move(commentary))
    {
    }

    int num = 0;
    std::string name;
    std::string fileDef;
    std::string calcFileName;
    std::string packetFileName;
    // The "S" defaults hold only for a default-built record: an empty type given to the long
    // constructor stays empty.
    std::string calcFileType = "S";
    std::string packetFileType = "S";
    int minFiles = 0;
    int maxFiles = 0;
    std::vector<std::string> fileExts;
    bool flag = false;
    std::string text2;   // no configuration key feeds it
    std::string commentary;
};

struct ViewerInfo {
    // Must be spelled out, since the constructor below suppresses the implicit default one.
    ViewerInfo() = default;
    ViewerInfo(std::string name, std::string description, std::string type, std::string fileName,
               std::vector<std::string> fileExts)
        : name(std::move(name)), description(std::move(description)), type(std::move(type)),
          fileName(std::move(fileName)), fileExts(std::move(fileExts))
    {
    }

    std::string name;
    std::string description;
    std::string type;
    std::string fileName;
    // One element: the whole "sFileExts" text.
    std::vector<std::string> fileExts;
};
