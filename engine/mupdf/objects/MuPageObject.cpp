/*
 * Gives callers a handle on one page object, backed either by an entry in the page's model or by a
 * private copy. Reads take the document lock and look the entry up through Data(). Changes take
 * the change lock, get a writable entry from Edit(), and call Touched() once the fields are
 * altered. Moves, turns and free matrices all end in ApplyPageMatrix(). Clone() takes a snapshot
 * that CopyFrom() can later put back on the object with the same id.
 */
#include "engine/mupdf/objects/MuPageObject.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <optional>

namespace {

PdfRectF ToRect(const fz_rect& r) { return PdfRectF{r.x0, r.y0, r.x1, r.y1}; }

// A private copy has no page, so the optional stays empty and nothing is locked.
struct Lock {
    explicit Lock(MuPage* page)
    {
        if (page)
            m.emplace(page->DocMutex());
    }
    std::optional<DocLock> m;
};

// For a change of a page's object: the page's recordings called off first (MuDocMutex.h).
struct ChangeLock {
    explicit ChangeLock(MuPage* page)
    {
        if (page)
            m.emplace(page->DocMutex());
    }
    std::optional<DocChange> m;
};

} // namespace

void MuPageObject::Release()
{
    // Only a private copy deletes itself. A page's handle is owned by the page's m_objects map, so
    // deleting it here would free it twice.
    if (m_own)
        delete this;
}

const mupm::Object* MuPageObject::Data() const
{
    if (m_own)
        return m_own.get();
    // Looked up by id on each call, because ObjectModel() may replace the model and leave an older
    // pointer dangling.
    mupm::Model* model = m_page->ObjectModel();
    return model ? model->Find(m_id) : nullptr;
}

mupm::Object* MuPageObject::Edit()
{
    const mupm::Object* o = Data();
    // Placed signatures are left alone by the editing tools but move and resize like the rest.
    if (!o || (!o->excluded.isEmpty() && !mupm::IsChangeableSignature(*o)))
        return nullptr;
    if (m_own)
        return m_own.get();
    return m_page->ObjectModel()->Edit(m_id); // the page's captures keep the object as it was
}

void MuPageObject::Touched()
{
    // A private copy belongs to no model, so there is nothing to mark.
    if (!m_own)
        if (mupm::Model* model = m_page->ObjectModel())
            model->MarkDirty();
}

int MuPageObject::GetType() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o ? int(o->kind) : 0;
}

unsigned MuPageObject::GetId() const { return m_id; }

PdfRectF MuPageObject::GetBounds() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o ? ToRect(o->Bounds()) : PdfRectF{};
}

PdfQuadF MuPageObject::GetQuad() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    if (!o)
        return {};
    if (o->kind != mupm::Kind::Image) {
        const fz_rect b = o->Bounds();
        // Corner order is top left, top right, bottom left, bottom right, with y pointing up.
        return PdfQuadF{{b.x0, b.y1}, {b.x1, b.y1}, {b.x0, b.y0}, {b.x1, b.y0}};
    }
    const fz_matrix m = o->Placement();
    // The crop is kept in unit-square coordinates, so the placement matrix turns it together with
    // the image.
    const fz_rect u = o->cropped ? o->crop : fz_unit_rect;
    auto at = [&](float x, float y) {
        const fz_point p = fz_transform_point(fz_make_point(x, y), m);
        return PdfPointF{p.x, p.y};
    };
    return PdfQuadF{at(u.x0, u.y1), at(u.x1, u.y1), at(u.x0, u.y0), at(u.x1, u.y0)};
}

int MuPageObject::IsExcluded() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return !o || !o->excluded.isEmpty() ? 1 : 0;
}

QString MuPageObject::GetExcludedReason() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o ? o->excluded : QStringLiteral("The object is no longer on the page.");
}

int MuPageObject::ApplyPageMatrix(const fz_matrix& m)
{
    ChangeLock lock(m_page);
    mupm::Object* o = Edit();
    if (!o)
        return 0;
    // The new matrix is applied after the earlier edits, so it works in page coordinates.
    const fz_matrix next = fz_concat(o->edit, m);
    const fz_matrix placed = fz_concat(o->state ? o->state->ctm : fz_identity, next);
    // Checked before anything is stored, so a refusal leaves the object as it was. The negated
    // comparison also catches NaN.
    if (!(std::fabs(placed.a * placed.d - placed.b * placed.c) > 1e-9f) || !std::isfinite(placed.e) ||
        !std::isfinite(placed.f))
        return 0;
    o->edit = next;
    Touched();
    return 1;
}

int MuPageObject::Translate(float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return 0;
    return ApplyPageMatrix(fz_translate(dx, dy));
}

int MuPageObject::Transform(const PdfMatrixF& m)
{
    return ApplyPageMatrix(fz_make_matrix(m.a, m.b, m.c, m.d, m.e, m.f));
}

int MuPageObject::Rotate(int quarterTurns)
{
    // The turn is about the centre of the bounds. A box 0..100 by 0..50 has its centre at (50,
    // 25), and one quarter turn makes it 25..75 by -25..75.
    const PdfRectF b = GetBounds();
    const float cx = (b.left + b.right) / 2, cy = (b.bottom + b.top) / 2;
    // Clockwise on the page (y up) is a negative angle.
    const fz_matrix turn =
        fz_concat(fz_concat(fz_translate(-cx, -cy), fz_rotate(-90.0f * float(quarterTurns % 4))), fz_translate(cx, cy));
    return ApplyPageMatrix(turn);
}

IPdfEngineImageObject* MuPageObject::AsImage() { return GetType() == kPdfObjectImage ? this : nullptr; }

IPdfEnginePathObject* MuPageObject::AsPath() { return GetType() == kPdfObjectPath ? this : nullptr; }

IPdfEnginePageObject* MuPageObject::Clone() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o ? new MuPageObject(*o) : nullptr;
}

int MuPageObject::CopyFrom(const IPdfEnginePageObject* from)
{
    auto* src = dynamic_cast<const MuPageObject*>(from);
    // The source must be a private copy, so its data can be read without locking another page.
    if (!src || src == this || !src->m_own)
        return 0;
    ChangeLock lock(m_page);
    if (m_own) {
        *m_own = *src->m_own;
        // A copy that is overwritten keeps its own id.
        m_own->id = m_id;
        return 1;
    }
    mupm::Model* model = m_page->ObjectModel();
    mupm::Object copy = *src->m_own;
    // Only the same object can be restored. EnsureImageResource() may rename the image inside the
    // copy, which is why the snapshot itself is not passed.
    if (!model || copy.id != m_id || !m_page->EnsureImageResource(copy))
        return 0;
    return model->Restore(copy) ? 1 : 0;
}

int MuPageObject::GetPixelWidth() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o ? o->pixelW : 0;
}

int MuPageObject::SetCrop(const PdfRectF& rect)
{
    ChangeLock lock(m_page);
    mupm::Object* o = Edit();
    if (!o || o->kind != mupm::Kind::Image)
        return 0;
    // An empty rectangle removes the crop.
    if (rect.IsEmpty()) {
        o->cropped = false;
        o->crop = fz_unit_rect;
        Touched();
        return 1;
    }
    const fz_matrix m = o->Placement();
    if (!(std::fabs(m.a * m.d - m.b * m.c) > 1e-9f))
        return 0;
    // Maps the page rectangle back into the unit square. With an image 200 by 100 at the origin, a
    // rectangle 50..150 by 0..100 becomes 0.25..0.75 by 0..1. For a slanted image the result is
    // the box around the mapped corners.
    fz_rect u = fz_transform_rect(fz_make_rect(rect.left, rect.bottom, rect.right, rect.top), fz_invert_matrix(m));
    u = fz_intersect_rect(u, fz_unit_rect);
    if (fz_is_empty_rect(u))
        return 0;
    o->cropped = true;
    o->crop = u;
    Touched();
    return 1;
}

int MuPageObject::IsJpeg() const
{
    Lock lock(m_page);
    const mupm::Object* o = Data();
    return o && o->image && muimg::IsPlainJpeg(mu::Ctx(), o->image.get()) ? 1 : 0;
}

int MuPageObject::Export(const QString& path) const
{
    QByteArray bytes;
    bool isJpeg = false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool wantJpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    {
        // The lock covers only the encoding; converting and writing the file work on our own
        // bytes.
        Lock lock(m_page);
        const mupm::Object* o = Data();
        if (!o || !o->image)
            return 0;
        bytes = muimg::Encode(mu::Ctx(), o->image.get(), wantJpeg, &isJpeg);
    }
    if (bytes.isEmpty())
        return 0;
    // A JPEG was asked for but PNG bytes came back, so they are converted. Stored JPEG bytes skip
    // this and are not compressed again.
    if (wantJpeg && !isJpeg) {
        QImage image = QImage::fromData(bytes, "PNG");
        if (image.isNull())
            return 0;
        if (image.hasAlphaChannel()) { // JPEG has no alpha: flatten over white
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, image);
            image = flat;
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "JPEG");
        writer.setQuality(92);
        if (!writer.write(image))
            return 0;
        bytes = out.data();
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 0;
    return file.commit() ? 1 : 0;
}
