// Page objects as self-contained XML for the clipboard:
//   <PageObject Kind="3|2" Matrix="a b c d e f" Bounds="l b r t" [Crop="x0 y0 x1 y1"]>
//     <Image Data="base64 PNG or JPEG"/>                 (images)
//     <Path State="base64 ops" Body="base64 ops"/>        (paths)
//   </PageObject>
// Clipboard data is untrusted: sizes are capped, path operators must be drawing operators with
// their operand counts and no names other than device colour spaces, and images are decoded under
// the same pixel limit as files. Anything else is refused.

#include "engine/EngineXml.h"
#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <QStringList>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Both caps count base64 characters before decoding. 1 << 20 characters hold at most 786,432
// bytes, and the limit applies to State and Body separately.
constexpr int kMaxOpsBytes = 1 << 20;
constexpr int kMaxImageBase64 = 96 << 20;

QString Numbers(std::initializer_list<float> values)
{
    QStringList parts;
    for (float v : values)
        parts << QString::fromLatin1(PdfNumberChars(v).text);
    return parts.join(QLatin1Char(' '));
}

// Wants exactly `count` finite numbers of magnitude up to 1e6. On failure `out` may be partly
// filled, so it must not be used.
bool ParseNumbers(const QString& text, int count, float* out)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts[i].toFloat(&ok);
        if (!ok || !std::isfinite(out[i]) || std::fabs(out[i]) > 1e6f)
            return false;
    }
    return true;
}

bool IsNumber(const std::string& t)
{
    if (t.empty() || t.size() > 32)
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole token must be consumed: "12pt" stops at the p and is refused, as are infinity and
    // NaN.
    return end == t.c_str() + t.size() && std::isfinite(v);
}

// Accepts only drawing operators with the right operands, q/Q balanced.
bool ValidOps(const std::string& text)
{
    // A value of zero or more is the exact operand count. The negative values mark special shapes
    // checked below: -1 is an array then one number, -2 a colour space name alone, -3 one to four
    // numbers.
    static const std::map<std::string, int> ops = {
        {"m", 2}, {"l", 2},  {"c", 6},   {"v", 4},   {"y", 4},   {"h", 0},    {"re", 4},  {"S", 0},
        {"s", 0}, {"f", 0},  {"F", 0},   {"f*", 0},  {"B", 0},   {"B*", 0},   {"b", 0},   {"b*", 0},
        {"n", 0}, {"W", 0},  {"W*", 0},  {"w", 1},   {"J", 1},   {"j", 1},    {"M", 1},   {"i", 1},
        {"g", 1}, {"G", 1},  {"rg", 3},  {"RG", 3},  {"k", 4},   {"K", 4},    {"cm", 6},  {"q", 0},
        {"Q", 0}, {"d", -1}, {"cs", -2}, {"CS", -2}, {"sc", -3}, {"scn", -3}, {"SC", -3}, {"SCN", -3}};
    // These describe what has been read since the last operator and are cleared after each
    // accepted one; only the depth carries on through the text.
    int operands = 0, depth = 0;
    bool inArray = false, hadArray = false, hadName = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '[') {
            // An array is accepted only as the first operand, and only once per operator.
            if (inArray || hadArray || operands)
                return false;
            inArray = true;
            ++i;
            continue;
        }
        if (c == ']') {
            if (!inArray)
                return false;
            inArray = false;
            hadArray = true;
            ++i;
            continue;
        }
        size_t j = i;
        // strchr also matches a zero byte, so such a byte ends the token. The next round then
        // yields an empty token, which the table lacks, and the text is refused instead of
        // looping.
        while (j < text.size() && !std::strchr(" \n\r\t[]", text[j]))
            ++j;
        const std::string tok = text.substr(i, j - i);
        i = j;
        if (IsNumber(tok)) {
            // Numbers inside an array are not counted: "[3 2] 0 d" reaches the operator with one
            // operand and hadArray set, which is what -1 asks for.
            if (!inArray)
                ++operands;
            continue;
        }
        if (inArray)
            return false;
        if (tok == "/DeviceGray" || tok == "/DeviceRGB" || tok == "/DeviceCMYK") {
            // The name has to come before any number and may appear once.
            if (hadName || operands)
                return false;
            hadName = true;
            continue;
        }
        const auto it = ops.find(tok);
        if (it == ops.end())
            return false;
        const int want = it->second;
        if (want >= 0 && (operands != want || hadArray || hadName))
            return false;
        if (want == -1 && !(hadArray && operands == 1 && !hadName))
            return false;
        if (want == -2 && !(hadName && operands == 0 && !hadArray))
            return false;
        if (want == -3 && !(operands >= 1 && operands <= 4 && !hadName && !hadArray))
            return false;
        if (tok == "q")
            ++depth;
        // Tested at each Q and not just at the end: "q Q Q q" sums to zero, yet its second Q would
        // pop a state saved outside this text.
        if (tok == "Q" && --depth < 0)
            return false;
        operands = 0;
        hadArray = hadName = false;
    }
    // Operands left at the end would be taken up by whatever operator is written after this text,
    // so they are refused too. Empty text passes.
    return depth == 0 && operands == 0 && !inArray && !hadArray && !hadName;
}

QString Base64(const std::string& bytes) { return QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64()); }

// The length is tested before decoding, so oversized text costs no allocation here. A malformed
// character fails the whole decode, while empty text succeeds with empty bytes.
bool FromBase64(const QString& text, int cap, QByteArray* out)
{
    if (text.size() > cap)
        return false;
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    *out = *r;
    return true;
}

} // namespace

IPdfEngineXmlElement* MuPageObject::ToXml() const
{
    QByteArray imageBytes;
    mupm::Object o;
    {
        // The object is copied and its image encoded under the lock; the XML is then built from
        // the copy without holding it.
        std::optional<DocLock> lock;
        if (m_page)
            lock.emplace(m_page->DocMutex());
        const mupm::Object* data = Data();
        if (!data || !data->excluded.isEmpty())
            return nullptr;
        if (data->kind != mupm::Kind::Image && data->kind != mupm::Kind::Path)
            return nullptr;
        // An object that depends on its page's own resources could not be drawn elsewhere, so it
        // is not exported.
        if (!mupm::Portable(*data))
            return nullptr;
        o = *data;
        if (o.kind == mupm::Kind::Image) {
            if (!o.image)
                return nullptr;
            bool isJpeg = false;
            // With JPEG allowed, a stored JPEG travels as it is and other images go as PNG.
            imageBytes = muimg::Encode(mu::Ctx(), o.image.get(), true, &isJpeg);
            if (imageBytes.isEmpty())
                return nullptr;
        }
    }
    IPdfEngineXmlElement* root = PDSDK_NewXmlElement(QString(), QStringLiteral("PageObject"));
    if (!root)
        return nullptr;
    fz_matrix m = o.Placement();
    if (o.kind == mupm::Kind::Image && !o.resName.empty() && o.body.find(" cm") != std::string::npos) {
        // A replaced image carries its fitting matrix in the body: fold it into the placement.
        float v[6];
        const QString body = QString::fromStdString(o.body.substr(0, o.body.find(" cm")));
        // The fitting matrix acts first, then the placement. A fit of "0.5 0 0 1 0.25 0" in a
        // placement 200 wide at x = 0 gives an image 100 wide at x = 50. If the text before "cm"
        // is not six numbers, the placement is used alone.
        if (ParseNumbers(body, 6, v))
            m = fz_concat(fz_make_matrix(v[0], v[1], v[2], v[3], v[4], v[5]), m);
    }
    const fz_rect b = o.Bounds();
    root->SetAttributeInt(QStringLiteral("Kind"), int(o.kind));
    root->SetAttribute(QStringLiteral("Matrix"), Numbers({m.a, m.b, m.c, m.d, m.e, m.f}));
    root->SetAttribute(QStringLiteral("Bounds"), Numbers({b.x0, b.y0, b.x1, b.y1}));
    if (o.kind == mupm::Kind::Image) {
        if (o.cropped)
            root->SetAttribute(QStringLiteral("Crop"), Numbers({o.crop.x0, o.crop.y0, o.crop.x1, o.crop.y1}));
        root->AddChild(QString(), QStringLiteral("Image"))
            ->SetAttribute(QStringLiteral("Data"), QString::fromLatin1(imageBytes.toBase64()));
    } else {
        std::string state;
        // Only the categories before kFont are joined, in index order; the reader gets them back
        // as one block of operators.
        for (int i = 0; i < mupm::kFont; ++i)
            state += o.state->cats[size_t(i)];
        IPdfEngineXmlElement* path = root->AddChild(QString(), QStringLiteral("Path"));
        path->SetAttribute(QStringLiteral("State"), Base64(state));
        path->SetAttribute(QStringLiteral("Body"), Base64(o.body));
        // Sent as flags because the reader does not work them out from the operators.
        path->SetAttributeInt(QStringLiteral("Stroked"), o.stroked ? 1 : 0);
        path->SetAttributeInt(QStringLiteral("Filled"), o.filled ? 1 : 0);
    }
    return root;
}

// Returns a private copy that is not yet on any page; the caller inserts it and later calls
// Release(). The page serves only for its type check and document lock.
IPdfEnginePageObject* PDSDK_NewPageObjectFromXML(IPdfEngineXmlElement* element, IPdfEnginePage* page, float x, float y)
{
    auto* mupage = dynamic_cast<MuPage*>(page);
    if (!element || !mupage || element->GetName() != QLatin1String("PageObject") || !std::isfinite(x) ||
        !std::isfinite(y))
        return nullptr;
    const int kind = element->GetAttributeInt(QStringLiteral("Kind"));
    float mv[6], bv[4];
    // Bounds must be in order, though zero width or height is allowed, as for a straight line.
    if (!ParseNumbers(element->GetAttribute(QStringLiteral("Matrix")), 6, mv) ||
        !ParseNumbers(element->GetAttribute(QStringLiteral("Bounds")), 4, bv) || bv[2] < bv[0] || bv[3] < bv[1])
        return nullptr;
    fz_matrix m = fz_make_matrix(mv[0], mv[1], mv[2], mv[3], mv[4], mv[5]);
    if (!(std::fabs(m.a * m.d - m.b * m.c) > 1e-9f))
        return nullptr;
    // Centre the object on (x, y).
    const fz_matrix shift = fz_translate(x - (bv[0] + bv[2]) / 2, y - (bv[1] + bv[3]) / 2);
    // The shift comes after the object's own matrix and so moves it in page units. Bounds "100 200
    // 300 260" have their centre at (200, 230); for a target of (50, 50) the shift is (-150,
    // -180).
    m = fz_concat(m, shift);
    mupm::Object o;
    auto state = std::make_shared<mupm::GState>();
    state->ctm = m;
    if (kind == int(mupm::Kind::Image)) {
        IPdfEngineXmlElement* img = element->FindChild(QStringLiteral("Image"));
        QByteArray bytes;
        if (!img || !FromBase64(img->GetAttribute(QStringLiteral("Data")), kMaxImageBase64, &bytes))
            return nullptr;
        fz_image* image = nullptr;
        {
            // Decoding uses the shared context, so it runs under the lock, which is released
            // straight after.
            DocLock lock(mupage->DocMutex());
            image = muimg::LoadBuffer(mu::Ctx(), bytes, nullptr);
        }
        if (!image)
            return nullptr;
        o.kind = mupm::Kind::Image;
        // The image is still read below, so it has to be held by the object from here on.
        o.image = mupm::HoldImage(image);
        o.pixelW = image->w;
        o.pixelH = image->h;
        o.resName = "Img"; // replaced by a fresh name when inserted
        o.body = "/Img Do\n";
        // Computed from the matrix; for images the Bounds attribute only serves to find the
        // centre.
        o.bounds = fz_transform_rect(fz_unit_rect, m);
        float cv[4];
        if (element->HasAttribute(QStringLiteral("Crop"))) {
            if (!ParseNumbers(element->GetAttribute(QStringLiteral("Crop")), 4, cv))
                return nullptr;
            // Trimmed to the image: "-0.2 0 0.5 1" becomes 0..0.5 by 0..1. A crop wholly outside
            // it is refused.
            const fz_rect crop = fz_intersect_rect(fz_make_rect(cv[0], cv[1], cv[2], cv[3]), fz_unit_rect);
            if (fz_is_empty_rect(crop))
                return nullptr;
            o.cropped = true;
            o.crop = crop;
        }
    } else if (kind == int(mupm::Kind::Path)) {
        IPdfEngineXmlElement* path = element->FindChild(QStringLiteral("Path"));
        QByteArray stateOps, body;
        if (!path || !FromBase64(path->GetAttribute(QStringLiteral("State")), kMaxOpsBytes, &stateOps) ||
            !FromBase64(path->GetAttribute(QStringLiteral("Body")), kMaxOpsBytes, &body))
            return nullptr;
        // State may be empty but Body may not. Each is checked on its own, so a q in one cannot be
        // closed by a Q in the other.
        if (body.isEmpty() || !ValidOps(stateOps.toStdString()) || !ValidOps(body.toStdString()))
            return nullptr;
        o.kind = mupm::Kind::Path;
        // Kept as one state entry; it sets only device colours and line state.
        state->cats[mupm::kFillSpace] = stateOps.toStdString();
        // Without the line break, the last operator could run into the text that follows it.
        if (!state->cats[mupm::kFillSpace].empty() && state->cats[mupm::kFillSpace].back() != '\n')
            state->cats[mupm::kFillSpace] += '\n';
        o.body = body.toStdString();
        o.stroked = path->GetAttributeInt(QStringLiteral("Stroked")) != 0;
        o.filled = path->GetAttributeInt(QStringLiteral("Filled")) != 0;
        // These bounds are already in page units, so only the shift applies; using the full matrix
        // would transform them twice.
        o.bounds = fz_transform_rect(fz_make_rect(bv[0], bv[1], bv[2], bv[3]), shift);
    } else {
        return nullptr;
    }
    o.state = state;
    // Zero tells InsertObject() to give the object a fresh id.
    o.id = 0;
    return new MuPageObject(std::move(o));
}
