// The static pass: a style file's "@STATIC" bindings over one line, blocks carried across lines.
#pragma once

#include "highlight/linework.h"

class StaticPass {
public:
    // The block open at the start of the line: a binding index (kNoBlock for
    // none) in the static list of style file def.
    void setOpenBlock(int binding, int def)
    {
        openBlock_ = binding;
        openDef_ = def;
    }
    int openBlock() const { return openBlock_; }
    int openDef() const { return openDef_; }

    // Colours the line with the static bindings of style file d.
    void run(SyntaxDef& def, int d, LineWork& work);

private:
    int openBlock_ = kNoBlock;
    int openDef_ = 0;
};
