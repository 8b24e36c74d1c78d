// PDF pages through the PDF library. Each page is recorded once as a QPicture through the
// library's QPainter back end and replayed under the context's transform, so that the page is
// drawn as vectors at any scale or rotation. A page that the back end cannot record is drawn
// as a picture rendered at the device's resolution instead.
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGPDFDocument.h"

#include <QByteArray>
#include <QPicture>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

using namespace CGDetail;

// One page of a document, held in the document's slot for it. The recording is made at the first
// draw and replayed at later ones.
struct CGPDFPage {
    std::unique_ptr<Poppler::Page> page;
    QSizeF size; // points
    QPicture picture;
    // Says that the recording has been tried, not that it worked, so a page the back end cannot
    // record is not tried again at the next draw.
    bool recorded = false;
    // The result of that try: true replays `picture`, false renders an image on each draw.
    bool vector = false;
};

struct CGPDFDocument : CGDetail::RefCounted {
    CGDataProviderRef provider = nullptr; // keeps the bytes the library reads
    std::unique_ptr<Poppler::Document> document;
    // One slot per page from creation on, null until CGPDFDocumentGetPage is first asked for that
    // page.
    std::vector<std::unique_ptr<CGPDFPage>> pages;
    ~CGPDFDocument()
    {
        // The order matters: the pages come from the document, and the document reads the
        // provider's bytes in place, so each is destroyed before what it depends on.
        pages.clear();
        document.reset();
        CGDataProviderRelease(provider);
    }
};

CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider)
{
    const auto* bytes = static_cast<const char*>(CGDataProviderGetBytePointer(provider));
    const std::size_t size = CGDataProviderGetSize(provider);
    if (!bytes || size == 0 || size > std::size_t(std::numeric_limits<int>::max()))
        return nullptr;
    // The library checks the header itself but logs noisily on non-PDF input; refuse it first.
    if (size < 5 || std::string_view(bytes, std::min<std::size_t>(size, 1024)).find("%PDF-") ==
                        std::string_view::npos)
        return nullptr;
    // The library reports damaged input on standard error; a refused document is answer enough.
    static const bool quiet = [] {
        // Installed once for the whole process. The initialiser of a local static runs a single
        // time even when several threads open documents at once.
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    (void)quiet;
    // fromRawData does not copy: the byte array points straight at the provider's memory, which
    // therefore has to outlive the document.
    std::unique_ptr<Poppler::Document> document =
        Poppler::Document::loadFromData(QByteArray::fromRawData(bytes, qsizetype(size)));
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    auto* result = new CGPDFDocument;
    // Keeps the bytes alive after the caller drops its own reference, as
    // CGPDFDocumentCreateWithURL does at once.
    result->provider = CGDataProviderRetain(provider);
    result->document = std::move(document);
    result->pages.resize(std::size_t(result->document->numPages()));
    return result;
}

CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url)
{
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(provider);
    // A document that was made holds its own reference by now, so this one is dropped on success
    // and failure alike.
    CGDataProviderRelease(provider);
    return document;
}

CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document)
{
    return Retain(document);
}

void CGPDFDocumentRelease(CGPDFDocumentRef document)
{
    Release(document);
}

std::size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document)
{
    return document ? document->pages.size() : 0;
}

CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, std::size_t pageNumber)
{
    if (!document || pageNumber < 1 || pageNumber > document->pages.size())
        return nullptr;
    // Page 1 lives in slot 0. A slot is filled once, so repeated calls give the same pointer; a
    // page that fails to load leaves its slot empty and is tried again next time.
    std::unique_ptr<CGPDFPage>& slot = document->pages[pageNumber - 1];
    if (!slot) {
        std::unique_ptr<Poppler::Page> page = document->document->page(int(pageNumber - 1));
        if (!page)
            return nullptr;
        slot = std::make_unique<CGPDFPage>();
        // The size has to be read before the move below, which leaves `page` empty.
        slot->size = page->pageSizeF();
        slot->page = std::move(page);
    }
    return slot.get();
}

CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox)
{
    if (!page)
        return CGRectMake(0, 0, 0, 0);
    return CGRectMake(0, 0, CGFloat(page->size.width()), CGFloat(page->size.height()));
}

CGAffineTransform CGPDFPageGetDrawingTransform(CGPDFPageRef page, CGPDFBox box, CGRect rect,
                                               int rotate, bool preserveAspectRatio)
{
    const CGRect b = CGPDFPageGetBoxRect(page, box);
    // Written as !(x > 0) so that a NaN size also ends in the identity, as an empty one does,
    // before anything is divided by it.
    if (!page || !(b.size.width > 0) || !(b.size.height > 0))
        return CGAffineTransformMake(1, 0, 0, 1, 0, 0);
    // Quarter turns brought into 0..3, negative angles included: -90 gives -1, then 3; 450 gives
    // 5, then 1. The integer division drops what is not a multiple of 90, so 45 counts as 0.
    const int quarter = ((rotate / 90) % 4 + 4) % 4;
    const bool sideways = quarter % 2 == 1;
    // After an odd number of quarter turns the page's height lies along the rectangle's width, so
    // the fit is measured with the sides swapped.
    const qreal bw = sideways ? b.size.height : b.size.width;
    const qreal bh = sideways ? b.size.width : b.size.height;
    qreal sx = rect.size.width / bw, sy = rect.size.height / bh;
    if (preserveAspectRatio)
        sx = sy = std::min(sx, sy);
    // For a 600 x 800 page in a 300 x 200 rectangle at the origin, sx = 0.5 and sy = 0.25; keeping
    // the aspect ratio takes 0.25 for both, and the page covers 150 x 200, starting at x = 75.
    sx = std::min<qreal>(sx, 1);
    sy = std::min<qreal>(sy, 1);
    const qreal angle = -quarter * M_PI / 2;
    // At quarter turns the exact values are 0, 1 and -1. Rounding removes residues such as
    // cos(π/2) ≈ 6e-17, which would leave a slight skew.
    const qreal c = std::round(std::cos(angle)), s = std::round(std::sin(angle));
    const QTransform t = QTransform::fromTranslate(-(b.origin.x + b.size.width / 2.0),
                                                   -(b.origin.y + b.size.height / 2.0)) *
                         QTransform(c, s, -s, c, 0, 0) * QTransform(sx, 0, 0, sy, 0, 0) *
                         QTransform::fromTranslate(rect.origin.x + rect.size.width / 2.0,
                                                   rect.origin.y + rect.size.height / 2.0);
    return CGAffineTransformMake(CGFloat(t.m11()), CGFloat(t.m12()), CGFloat(t.m21()),
                                 CGFloat(t.m22()), CGFloat(t.dx()), CGFloat(t.dy()));
}

void CGContextDrawPDFPage(CGContextRef context, CGPDFPageRef page)
{
    if (!context || !page)
        return;
    if (!page->recorded) {
        page->recorded = true;
        // The painter's destructor ends the recording at the close of this block, before the
        // picture is replayed below.
        QPainter recorder(&page->picture);
        page->vector = page->page->renderToPainter(&recorder);
    }
    const qreal w = page->size.width(), h = page->size.height();
    // The library draws with y down from the page's top-left corner; PDF space has y up.
    const QTransform placed = QTransform(1, 0, 0, -1, 0, h) * UserToPixels(*context);
    const QRectF bounds = placed.mapRect(QRectF(0, 0, w, h));
    if (page->vector) {
        Record(*context, "pdf", bounds, 0);
        PaintOperation(*context, bounds, false, false, nullptr, [&](QPainter& painter) {
            painter.save();
            painter.setTransform(placed);
            // Set after the transform, so the rectangle is in page units and turns with the page;
            // intersecting keeps the clip that is already there.
            painter.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
            painter.drawPicture(0, 0, page->picture);
            painter.restore();
        });
        return;
    }
    // Device pixels per point, taken from the more enlarged axis so that neither is drawn too
    // coarse. The upper bound keeps the longer side at 4096 pixels: a page 792 points high stops
    // at a scale of about 5.17.
    const qreal scale = std::clamp(
        std::max(std::hypot(placed.m11(), placed.m12()), std::hypot(placed.m21(), placed.m22())),
        0.01, 4096.0 / std::max(w, h));
    // 72 dots per inch is one pixel per point, so a 612 x 792 page at scale 2 becomes 1224 x 1584
    // pixels.
    const QImage picture = page->page->renderToImage(72 * scale, 72 * scale);
    DrawImageInRect(*context, CGRectMake(0, 0, CGFloat(w), CGFloat(h)), picture, false, true,
                    "pdf");
}
