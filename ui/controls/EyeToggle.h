#pragma once
// The drawn eye of a password box: a check box shown as the skin's eye picture in its four states
// (normal, hover, checked, disabled) instead of a text and a tick.

class QAbstractButton;

// Gives the button the eye pictures. FALSE, and the button left as it was, without the skin.
bool MakeEyeToggle(QAbstractButton* button);
