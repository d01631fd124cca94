#pragma once
// The document window's cloud commands: Recognize Text (OCR, after the language choice) and the
// conversions to Word, PowerPoint, Excel and text, from the tool pane and from File > Export To.
// They convert the document's file as stored; a document never saved is saved first.

class CVorelPDFView;

void InstallConvertCommands(CVorelPDFView& view);

// Runs the language choice (OCR) and the progress dialog for the view's document with operation
// type 0 (OCR), 1, 3, 5 or 9; a never-saved document is offered Save instead.
void RunCloudConvertCommand(CVorelPDFView* view, int type);
