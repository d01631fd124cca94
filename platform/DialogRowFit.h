#pragma once
// Translated texts are often longer than the English a dialog's template was laid out for. A
// field's label, check box or option button whose text is wider than the one line its template
// gives it grows to the text, what stands after it on its row moves right by as much, and the
// dialog grows when its content then reaches its right edge (its push buttons at that edge moving
// with it). Texts that fit change nothing.

class CDialog;

void FitRowTexts(CDialog* dialog);
