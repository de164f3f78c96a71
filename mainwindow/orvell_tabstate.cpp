// The one rule that keeps every per-file container in step with the tabs.
#include "mainwindow/Orvell.h"

#include "core/globals.h"
#include "highlight/orvhighlight.h"
#include "libs/bridge/KelApi.h"
#include "macro/macroglobals.h"

#include <QPlainTextEdit>
#include <QTabWidget>

#include <set>

namespace {

// Words one size mismatch, for example "fileTable holds 2, not 3".
std::string sizeFault(const char* name, std::size_t size, std::size_t want)
{
    return std::string(name) + " holds " + std::to_string(size) + ", not " + std::to_string(want);
}

} // namespace

// Returns the first broken rule as text, or an empty string when all hold. The order matters:
// sizes are compared first, because the loop over tabs then indexes these containers without a
// range check.
std::string Orvell::tabStateFault() const
{
    const int tabCount = ui.tabWidget->count();
    const std::size_t n = static_cast<std::size_t>(tabCount);
    // One element per tab; the macro preprocessor keeps one spare store and
    // text behind the last file.
    const std::pair<const char*, std::pair<std::size_t, std::size_t>> sizes[] = {
        {"fileTable", {fileTable.size(), n}},
        {"openFilePaths", {openFilePaths.size(), n}},
        {"blockOrder", {blockOrder.size(), n}},
        {"highlighters", {highlighters.size(), n}},
        {"tab records", {tabInfo.size(), n}},
        {"macrores", {macrores ? macrores->size() : 0, n + 1}},
        {"infores", {infores.size(), n + 1}},
        {"profres", {profres.size(), n + 1}},
    };
    // With three tabs fileTable must hold 3 and macrores 4. A null macrores counts as 0 and is
    // reported even without tabs, since one spare is wanted then.
    for (const auto& [name, got] : sizes)
        if (got.first != got.second)
            return sizeFault(name, got.first, got.second);
    // Only an upper bound: fewer copies than tabs is allowed.
    if (lastCopies.size() > n)
        return sizeFault("lastCopies", lastCopies.size(), n) + " or fewer";

    // Must come before the loop, which dereferences FD for each tab.
    if (!FD)
        return "no block table";
    std::set<int> ids;
    for (int i = 0; i < tabCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::string at = " of tab " + std::to_string(i);
        const auto* editor = qobject_cast<const QPlainTextEdit*>(ui.tabWidget->widget(i));
        if (!editor)
            return "no editor" + at;
        const int id = tabInfo[k].id;
        // With nextTabId at 4 only ids 1 to 3 pass, and insert fails for an id an earlier tab
        // already has.
        if (id <= 0 || id >= nextTabId || !ids.insert(id).second)
            return "id " + std::to_string(id) + at + " is not its own";
        // Delayed work such as closeTabLater keeps an id and looks up the position later, so both
        // lookups must agree.
        if (tabIndex(id) != i || tabId(i) != id)
            return "id " + std::to_string(id) + at + " does not lead back to it";
        // A tab without a highlighter passes; one that exists must be attached to this tab's
        // document.
        if (highlighters[k] && highlighters[k]->document() != editor->document())
            return "highlighter" + at + " colours another editor";
        // The path, the file table and the title name one file.
        const std::string& path = openFilePaths[k];
        const QString title = ui.tabWidget->tabText(i);
        // A new file titled "untitled.txt" must have the path "./temp/untitled.txt"; its file
        // table path is not compared.
        if (tabInfo[k].isNew) {
            if (path != "./temp/" + title.toStdString())
                return "path " + path + at + " is not its new file " + title.toStdString();
        } else {
            if (fileTable[k].path != path)
                return "file table path " + fileTable[k].path + at + " is not " + path;
            // The path "data/a.txt" needs the title "a.txt"; a path without a slash is compared
            // whole.
            const auto slash = path.rfind('/');
            if (title != QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)))
                return "title " + title.toStdString() + at + " does not name " + path;
        }
        // Each tab has its block table, and its block order names its blocks.
        const auto blocks = FD->find(i);
        if (blocks == FD->end())
            return "no block table" + at;
        // Checked one way only: a block in the table but absent from the order is not reported.
        for (const std::string& key : blockOrder[k])
            if (!blocks->second.count(key))
                return "block " + key + at + " is in its order but not in its table";
    }
    // The loop found a table for each tab; this finds leftovers, such as key 3 when tabs 0 to 2
    // exist.
    for (const auto& entry : *FD)
        if (entry.first < 0 || entry.first >= tabCount)
            return "block table under " + std::to_string(entry.first) + " with " + std::to_string(tabCount) + " tabs";
    // A tab may lack an entry here, which currentSessions reads as no sessions, so only stray keys
    // count.
    for (const auto& entry : tabSessions)
        if (entry.first < 0 || entry.first >= tabCount)
            return "sessions under " + std::to_string(entry.first) + " with " + std::to_string(tabCount) + " tabs";
    // Scripts between the user's actions work on the tab the user sees.
    if (!runBusy() && CKelApi::CurrentFile() != ui.tabWidget->currentIndex())
        return "the bridge is on file " + std::to_string(CKelApi::CurrentFile()) + ", the current tab is " +
            std::to_string(ui.tabWidget->currentIndex());
    return std::string();
}

// startRun calls this after setting the bridge back to the current tab, which the check expects
// once no run is busy.
void Orvell::assertTabState(const char* where) const
{
#ifndef QT_NO_DEBUG
    // The named string keeps the text behind c_str alive while the assertion reports it.
    const std::string fault = tabStateFault();
    Q_ASSERT_X(fault.empty(), where, fault.c_str());
#endif
}
