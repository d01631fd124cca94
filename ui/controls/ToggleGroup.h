#pragma once
// One-of-many groups of checkable buttons. Members are held weakly: a destroyed button drops out
// of its partners' groups by itself.

#include <QPointer>
#include <algorithm>
#include <vector>

// Adds other to self's group once; null and self are ignored.
template <class Button>
void AddToggleGroupMember(std::vector<QPointer<Button>>& group, const Button* self, Button* other)
{
    if (!other || other == self)
        return;
    if (std::find(group.begin(), group.end(), other) != group.end())
        return;
    group.emplace_back(other);
}

// Unchecks every live partner after the owner became the checked one.
template <class Button> void UncheckToggleGroup(const std::vector<QPointer<Button>>& group)
{
    for (const auto& member : group)
        if (member)
            member->SetCheck(0);
}
