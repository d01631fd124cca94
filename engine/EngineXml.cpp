/*
 * Presents a pugixml document through the engine's element interface. An XmlTree holds the
 * document and the element objects made for its nodes; parsing, creating and moving between
 * elements all go through its Wrap, so asking twice for a node gives the same pointer. Elements
 * keep a plain pointer to their tree, and they live until Release on the root deletes the tree
 * together with them.
 */
#include "engine/EngineXml.h"
#include "engine/PdfNumber.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <sstream>

namespace {

class XmlTree;

class XmlElement final : public IPdfEngineXmlElement {
public:
    XmlElement(XmlTree* tree, pugi::xml_node node) : m_tree(tree), m_node(node) {}
    ~XmlElement() override = default;

    void Release() override;
    QString GetName() const override
    {
        const QString full = QString::fromUtf8(m_node.name());
        // Splits at the first colon: "a:b" gives "b" here and "a" from GetPrefix.
        const qsizetype colon = full.indexOf(QLatin1Char(':'));
        return colon >= 0 ? full.mid(colon + 1) : full;
    }
    QString GetPrefix() const override
    {
        const QString full = QString::fromUtf8(m_node.name());
        const qsizetype colon = full.indexOf(QLatin1Char(':'));
        return colon >= 0 ? full.left(colon) : QString();
    }
    // Reads the first text or CDATA child alone: for text "a", a child element and then text "c",
    // the result is "a".
    QString GetText() const override { return QString::fromUtf8(m_node.text().get()); }
    int GetChildCount() const override
    {
        // Text nodes are children in pugixml too, so they are skipped; GetChild counts the same
        // way, which keeps its indices in step with this count.
        int n = 0;
        for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                ++n;
        return n;
    }
    IPdfEngineXmlElement* GetChild(int index) override;
    IPdfEngineXmlElement* GetParent() override;
    IPdfEngineXmlElement* FindChild(const QString& name) override;
    IPdfEngineXmlElement* AddChild(const QString& prefix, const QString& tag) override;

    int GetAttributeCount() const override
    {
        int n = 0;
        for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute())
            ++n;
        return n;
    }
    QString GetAttributeName(int index) const override
    {
        int i = 0;
        for (pugi::xml_attribute a = m_node.first_attribute(); a; a = a.next_attribute(), ++i)
            if (i == index)
                return QString::fromUtf8(a.name());
        return {};
    }
    bool HasAttribute(const QString& name) const override { return bool(m_node.attribute(name.toUtf8().constData())); }
    QString GetAttribute(const QString& name) const override
    {
        return QString::fromUtf8(m_node.attribute(name.toUtf8().constData()).value());
    }
    int GetAttributeInt(const QString& name) const override
    {
        bool ok = false;
        // The whole trimmed text must be an integer: " 12 " gives 12, but "12.5" gives 0.
        const int v = GetAttribute(name).trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    float GetAttributeFloat(const QString& name) const override
    {
        bool ok = false;
        const float v = GetAttribute(name).trimmed().toFloat(&ok);
        return ok ? v : 0.f;
    }
    void SetAttribute(const QString& name, const QString& value) override
    {
        Attr(name).set_value(value.toUtf8().constData());
    }
    void SetAttributeInt(const QString& name, int value) override { Attr(name).set_value(value); }
    void SetAttributeFloat(const QString& name, float value) override
    {
        // Locale-independent text, as short as round-trips, in the form the value takes in a PDF.
        Attr(name).set_value(PdfNumberChars(value).text);
    }

    int Serialize(char* buffer, int size) const override
    {
        // The size query prints the element in full as well, so its result holds for the second
        // call only while the tree stays unchanged. No terminating zero is counted or written.
        std::ostringstream out;
        m_node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        const std::string text = out.str();
        if (!buffer)
            return int(text.size());
        if (size < int(text.size()))
            return -1;
        std::copy(text.begin(), text.end(), buffer);
        return int(text.size());
    }

    pugi::xml_node Node() const { return m_node; }

private:
    // Finds the attribute or appends it at the end, so setting an existing name replaces its value
    // in place and adds no duplicate.
    pugi::xml_attribute Attr(const QString& name)
    {
        const QByteArray n = name.toUtf8();
        pugi::xml_attribute a = m_node.attribute(n.constData());
        return a ? a : m_node.append_attribute(n.constData());
    }

    XmlTree* m_tree;
    pugi::xml_node m_node;
};

// One parsed document and the element objects handed out for its nodes.
class XmlTree {
public:
    pugi::xml_document doc;
    XmlElement* Wrap(pugi::xml_node node)
    {
        if (!node)
            return nullptr;
        // Keyed by the address of pugixml's node, which stays the same for the node's life. Nodes
        // are not removed here, so an entry cannot come to stand for a different node.
        auto& slot = m_elements[node.internal_object()];
        if (!slot)
            slot = std::make_unique<XmlElement>(this, node);
        return slot.get();
    }
    pugi::xml_node Root() const { return doc.document_element(); }

private:
    std::map<const void*, std::unique_ptr<XmlElement>> m_elements;
};

void XmlElement::Release()
{
    // Compares nodes, so the root reached through GetParent counts as the root too; it is the same
    // object and must be released once only.
    if (m_node == m_tree->Root())
        delete m_tree; // deletes this element too
}

IPdfEngineXmlElement* XmlElement::GetChild(int index)
{
    int i = 0;
    // The index advances on element nodes alone: among text, element, text, element, index 1 is
    // the second element. A negative index matches nothing and gives null.
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && i++ == index)
            return m_tree->Wrap(c);
    return nullptr;
}

IPdfEngineXmlElement* XmlElement::GetParent()
{
    pugi::xml_node p = m_node.parent();
    // The root's parent is the document node, which is not an element, hence the type test.
    return p && p.type() == pugi::node_element ? m_tree->Wrap(p) : nullptr;
}

IPdfEngineXmlElement* XmlElement::FindChild(const QString& name)
{
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            XmlElement* e = m_tree->Wrap(c);
            // Prefixes are ignored: "a:x" and "b:x" both match "x", and the earlier one wins.
            if (e->GetName() == name)
                return e;
        }
    return nullptr;
}

QByteArray QualifiedName(const QString& prefix, const QString& tag)
{
    // The comparison is case-sensitive: "rdf" with "RDF" gives "rdf:RDF", while "x" with "x" gives
    // "x".
    return (prefix.isEmpty() || prefix == tag ? tag : prefix + QLatin1Char(':') + tag).toUtf8();
}

IPdfEngineXmlElement* XmlElement::AddChild(const QString& prefix, const QString& tag)
{
    return m_tree->Wrap(m_node.append_child(QualifiedName(prefix, tag).constData()));
}

} // namespace

IPdfEngineXmlElement* PDSDK_ParseXmlFromBuf(const void* buffer, std::size_t length)
{
    if (!buffer)
        return nullptr;
    const char* bytes = static_cast<const char*>(buffer);
    while (length > 0 && bytes[length - 1] == '\0')
        --length;
    if (length == 0)
        return nullptr;
    auto tree = std::make_unique<XmlTree>();
    const pugi::xml_parse_result r = tree->doc.load_buffer(bytes, length, pugi::parse_default, pugi::encoding_auto);
    if (!r || !tree->Root())
        return nullptr;
    // Up to here a failed parse frees the tree by itself; from here the caller holds it through
    // the root element.
    XmlTree* owned = tree.release();
    return owned->Wrap(owned->Root());
}

IPdfEngineXmlElement* PDSDK_NewXmlElement(const QString& prefix, const QString& tag)
{
    if (tag.isEmpty())
        return nullptr;
    auto* tree = new XmlTree;
    // The element becomes the document's top-level node, so Root finds it and its Release deletes
    // the tree.
    return tree->Wrap(tree->doc.append_child(QualifiedName(prefix, tag).constData()));
}
