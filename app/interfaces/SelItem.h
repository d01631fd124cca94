#pragma once
// One entry of a document's selection: an annotation or page object on a page, found by its owner's handler.

#include <QString>

class CBrxEdtPage;

class ISelItem {
public:
    virtual ~ISelItem() = default;
    // Module owning the object: "Annot", "ImgObj", "PathObj", "PageObj".
    virtual void GetOwnerName(QString& name) const = 0;
    // The engine object; two entries select the same thing when these are equal.
    virtual void* GetObject() const = 0;
    // Annotation type, or 1 image, 2 path, 0 other page object.
    virtual int GetKind() const = 0;
    // Key of the selection handler ("Annot_Rect", "Annot").
    virtual void GetName(QString& name) const = 0;
    virtual ISelItem* Clone() const = 0;
    virtual CBrxEdtPage* GetPage() const = 0;
};
