// The real environment probes: plain file tests, nothing is started.
#include "mainwindow/environs.h"

#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Decides whether Gmsh, the embedded Python and matplotlib are in place by testing paths on disk.
// The Gmsh and plotting probes look first in the environment folder their caller passes in, then
// on PATH or in the package folders; the Python probe uses paths fixed at build time. The probes
// are held as replaceable functions in one shared set, filled with the real checks on first use.
bool regularFile(const std::string& path) { return orv::isRegularFile(path); }

bool executable(const std::string& path) { return regularFile(path) && ::access(path.c_str(), X_OK) == 0; }

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && executable(orv::joinPath(std::string(folder), program)))
            return true;
        // This test has to come before the next step: npos + 1 wraps to 0, so nothing would be
        // removed and the loop would not end. With "/usr/bin::/bin" the passes see "/usr/bin", an
        // empty entry that is skipped, then "/bin".
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

std::vector<std::string> packageFolders()
{
    return {ORVELL_PY_STDLIB "/site-packages", ORVELL_PY_SITEARCH, ORVELL_PY_SITELIB, "/usr/lib/python3/dist-packages",
            "/usr/local/lib/python" ORVELL_PY_VERSION "/dist-packages"};
}

} // namespace

std::string environsFolder(const std::string& programFolder)
{
    // Expects no trailing slash: "/opt/app/bin" gives "/opt/app/Environs".
    const std::size_t slash = programFolder.find_last_of('/');
    const std::string parent = slash == std::string::npos ? programFolder : programFolder.substr(0, slash);
    return parent + "/Environs";
}

EnvironsProbes EnvironsProbes::system()
{
    EnvironsProbes p;
    p.gmsh = [](const std::string& environs) { return executable(environs + "/gmsh/gmsh") || onPath("gmsh"); };
    // The interpreter cannot start without its standard library; os.py is
    // what it imports first.
    p.python = [] { return regularFile(ORVELL_PY_STDLIB "/os.py") && regularFile(ORVELL_PY_STDLIB "/encodings/__init__.py"); };
    p.plotting = [](const std::string& environs) {
        if (regularFile(environs + "/py38MatPlot/matplotlib/pyplot.py"))
            return true;
        for (const std::string& folder : packageFolders())
            if (regularFile(folder + "/matplotlib/pyplot.py"))
                return true;
        return false;
    };
    return p;
}

EnvironsProbes& EnvironsProbes::current()
{
    static EnvironsProbes probes = system();
    return probes;
}
