// Error list shared by the dictionaries and the value dictionaries.
#include "errorlist.h"

namespace tolvane_loc {

bool ErrorList::add(const std::wstring& message)
{
    if (!seen_.insert(message).second)
        return false;
    messages_.push_back(message);
    return true;
}

void ErrorList::clear()
{
    messages_.clear();
    seen_.clear();
}

const wchar_t* ErrorList::at(int index) const
{
    if (messages_.empty())
        return L"";
    if (index < 0 || index >= count())
        return messages_.back().c_str();
    return messages_[static_cast<size_t>(index)].c_str();
}

} // namespace tolvane_loc
