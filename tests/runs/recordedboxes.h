// The boxes a run shows, recorded in order instead of shown.
#pragma once

#include <string>
#include <vector>

#include "runs/runboxservice.h"

// Replaces shown boxes by entries in a vector in call order, which a test reads back whole or as
// one column of strings.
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
    std::vector<std::string> titles() const { return field(&Box::title); }
    std::vector<std::string> texts() const { return field(&Box::text); }
    std::vector<Box> boxes;

private:
    // The pointer to member picks the column, so index i of the result belongs to box i.
    std::vector<std::string> field(std::string Box::*member) const
    {
        std::vector<std::string> out;
        for (const Box& b : boxes)
            out.push_back(b.*member);
        return out;
    }
};
