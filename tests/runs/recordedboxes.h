// The boxes a run shows, recorded in order instead of shown.
#pragma once

#include <string>
#include <vector>

#include "runs/runboxservice.h"

struct Box {
    RunBoxKind kind;
    std::string title;
    std::string text;
};

class RecordedBoxes : public RunBoxService {
public:
    void runBox(RunBoxKind kind, const std::string& title, const std::string& text) override
    {
        boxes.push_back({kind, title, text});
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> t;
        for (const Box& b : boxes)
            t.push_back(b.title);
        return t;
    }
    std::vector<Box> boxes;
};
