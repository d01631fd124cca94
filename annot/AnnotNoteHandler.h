#pragma once
// The handler of notes (type 1, the sticky-note icon, "Annot_StickNote"): a selected note shows a
// frame without handles; dragging it moves it (and every other selected annotation) as one undo
// item. Its text is edited in its pop-up window.

#include "annot/AnnotBoxHandler.h"

class CAnnotNoteHandler : public CAnnotBoxHandler {
public:
    explicit CAnnotNoteHandler(IAppServices* host) : CAnnotBoxHandler(host, kNoteType, "Annot_StickNote") {}

    static constexpr int kNoteType = 1;

protected:
    bool Resizable() const override { return false; }
};
