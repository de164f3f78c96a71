// The outside packages the program relies on, and how the window looks for them.
#pragma once

#include <functional>
#include <string>

// Each probe answers whether one component is in place. The environment
// folder is "Environs" beside the program folder.
struct EnvironsProbes {
    std::function<bool(const std::string& environs)> gmsh;
    std::function<bool()> python;
    std::function<bool(const std::string& environs)> plotting;

    // The real checks: Gmsh in the environment folder or on PATH; the embedded
    // interpreter's standard library; pyplot in the environment folder or in
    // the interpreter's package folders. A status that cannot be read counts
    // as missing.
    static EnvironsProbes system();
    // What the next main window uses; tests replace it.
    static EnvironsProbes& current();
};

// "Environs" beside folder (the folder's parent + "/Environs").
std::string environsFolder(const std::string& programFolder);
