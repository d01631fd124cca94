#include "docview/NudgeKeys.h"

#include "platform/VirtualKeys.h"

bool NudgeOfKey(UINT key, float* dx, float* dy)
{
    *dx = *dy = 0;
    switch (key) {
    case VK_LEFT:
        *dx = -1;
        return true;
    case VK_RIGHT:
        *dx = 1;
        return true;
    case VK_UP:
        *dy = 1;
        return true;
    case VK_DOWN:
    case VK_PRIOR: // Page Up moves down too, one point, as Page Down does
    case VK_NEXT:
        *dy = -1;
        return true;
    default:
        return false;
    }
}
