#pragma once
// XML elements of the engine: parse a buffer into a tree, read and write attributes, serialise.
// The root owns the tree: Release on the root frees every element of it; Release on any other
// element does nothing. Texts are UTF-8 in the file and QString here.

#include <QString>

#include <cstddef>

class IPdfEngineXmlElement {
public:
    virtual void Release() = 0;
    virtual QString GetName() const = 0; // local name, without a prefix
    virtual QString GetPrefix() const = 0;
    virtual QString GetText() const = 0; // the element's own character data
    // Children in document order; GetChild and GetParent give elements of the same tree (the root
    // releases them), null for an index out of range or for the root's parent.
    virtual int GetChildCount() const = 0;
    virtual IPdfEngineXmlElement* GetChild(int index) = 0;
    virtual IPdfEngineXmlElement* GetParent() = 0;
    // First child with that local name (case-sensitive), or null.
    virtual IPdfEngineXmlElement* FindChild(const QString& name) = 0;
    virtual IPdfEngineXmlElement* AddChild(const QString& prefix, const QString& tag) = 0;

    virtual int GetAttributeCount() const = 0; // names by index 0 .. count - 1
    virtual QString GetAttributeName(int index) const = 0;
    virtual bool HasAttribute(const QString& name) const = 0;
    // Empty text, 0 or 0.0 when the attribute is missing or not a number.
    virtual QString GetAttribute(const QString& name) const = 0;
    virtual int GetAttributeInt(const QString& name) const = 0;
    virtual float GetAttributeFloat(const QString& name) const = 0;
    virtual void SetAttribute(const QString& name, const QString& value) = 0;
    virtual void SetAttributeInt(const QString& name, int value) = 0;
    virtual void SetAttributeFloat(const QString& name, float value) = 0;

    // Writes the element (with its children) as UTF-8 XML. With a null buffer returns the
    // number of bytes needed; otherwise writes at most size bytes and returns the number written,
    // or -1 when the buffer is too small.
    virtual int Serialize(char* buffer, int size) const = 0;

protected:
    virtual ~IPdfEngineXmlElement() = default;
};

// The root of the XML in buffer (trailing zero bytes allowed); null when it does not parse or
// holds no element.
IPdfEngineXmlElement* PDSDK_ParseXmlFromBuf(const void* buffer, std::size_t length);
// A new root element "prefix:tag" (just "tag" when the prefix is empty or equals the tag).
IPdfEngineXmlElement* PDSDK_NewXmlElement(const QString& prefix, const QString& tag);
