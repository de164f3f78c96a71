// What a tab of an Orvell text holds after its parse, and what a real run of
// it writes, as text: the tests compare tabs and texts by it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "recordedboxes.h"
#include "runs/runstate.h"

// The header settings a fresh program starts with; a fresh tab's parse
// follows no earlier text.
void freshProgramHeader();
// A text with the tab's folder and the session folders named alike, and
// without the clock times of its messages.
std::string sameFolders(const std::string& text, const std::string& folder);
// Messages since size, without their time.
std::string messagesSince(std::size_t size, const std::string& folder);
// What a parse leaves of the tab's file, right after it: the store, the
// header settings, the blocks and their order, the script texts.
std::string parsedState(int file);
// Every file a real run of the tab writes into its session folder, but its
// clock times, sizes and the session's number, with the run's outcome and
// the record the property viewer shows.
std::string runOutput(RunState& state, RecordedBoxes& boxes, int file, const std::string& folder);

// A program folder with the processor "keep", which records its arguments
// and answers with one property.
class TabStateTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Opens a new tab of text in a folder of its own (the file name,
    // deck.orv, is the same in every tab), parses it; its folder.
    int openTab(const std::string& text, std::string& folder);
    // The tab takes text and is parsed, as the window does before a run.
    std::string parse(int file, const std::string& text, const std::string& folder);
    // A fresh tab of text in a fresh program: what a tab of text holds.
    std::string fresh(const std::string& text);

    std::string program;
    RunState state;
    RecordedBoxes boxes;
};
