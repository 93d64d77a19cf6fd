/*
 * Backs three controls. TPicture owns one graphic, chooses its class from a file extension or from
 * a class-name prefix in streamed data, and calls OnChange on each replacement. TImage owns a
 * TPicture, repaints when it changes, and draws its pixels by the Stretch, Proportional and Center
 * flags. TPaintBox lends its canvas to OnPaint during each paint. It passes drags from this
 * program's controls, and the mouse leaving, to its events, and runs each handler through Guarded.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Filer.h"
#include "platform/os/Paths.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/PaintWidget.h"
#include "platform/ui/QtBridge.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TPicture, TPersistent)
ORV_IMPLEMENT_CLASS(TImage, TControl)
ORV_IMPLEMENT_CLASS(TPaintBox, TControl)

// --- TPicture ---

void TPicture::DeclareProperties(TPropertyTable<TPicture>&) {}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Takes ownership and destroys the previous graphic; OnChange fires even when graphic is null.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    m_graphic = std::move(graphic);
    Changed();
}

TBitmap* TPicture::Bitmap()
{
    // When the graphic is no bitmap (a JPEG, or none at all), a new bitmap takes its place, copied
    // from it if there was one, so pointers to the old graphic are not valid afterwards.
    auto* b = dynamic_cast<TBitmap*>(m_graphic.get());
    if (!b) {
        auto bmp = std::make_unique<TBitmap>();
        if (m_graphic)
            bmp->Assign(*m_graphic);
        b = bmp.get();
        m_graphic = std::move(bmp);
        Changed();
    }
    return b;
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    // The extension is uppercased, so "photo.Jpg" gives ".JPG" and picks JPEG; any other extension
    // raises before anything is loaded.
    std::string ext = base::UpperCase(os::ExtractFileExt(fileName));
    std::unique_ptr<TGraphic> g;
    if (ext == ".JPG" || ext == ".JPEG")
        g = std::make_unique<TJPEGImage>();
    else if (ext == ".BMP" || ext == ".PNG")
        g = std::make_unique<TBitmap>();
    else
        throw base::Exception("Unknown picture file extension (" + ext + ")");
    // The file goes into the new object first, so a failed load throws before the current graphic
    // is replaced.
    g->LoadFromFile(fileName);
    SetGraphic(std::move(g));
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    if (m_graphic)
        m_graphic->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent* source)
{
    auto* src = ObjectAs<TPicture>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    if (!src->m_graphic) {
        SetGraphic(nullptr);
        return;
    }
    // The copy goes through a memory stream so this picture gets its own graphic of the same kind;
    // every source that is not a JPEG becomes a TBitmap.
    base::TMemoryStream m;
    src->m_graphic->SaveToStream(m);
    m.SetPosition(0);
    std::unique_ptr<TGraphic> g;
    if (dynamic_cast<TJPEGImage*>(src->m_graphic.get()))
        g = std::make_unique<TJPEGImage>();
    else
        g = std::make_unique<TBitmap>();
    if (m.Size() > 0)
        g->LoadFromStream(m);
    SetGraphic(std::move(g));
}

void TPicture::DefineProperties(TFiler& filer)
{
    // "Data": the graphic's class name, a zero byte, then its stream.
    filer.DefineProperty(
        "Data",
        [this](TReader&, const TStreamValue& v) {
            if (v.type != TStreamValue::Type::Binary)
                throw base::Exception("Invalid property value");
            // For "TBitmap", a zero byte, then the image bytes, cls is "TBitmap" and the stream
            // gets everything after the zero; data without a zero byte is refused.
            size_t zero = v.text.find('\0');
            if (zero == std::string::npos)
                throw base::Exception("Invalid picture data");
            std::string cls = v.text.substr(0, zero);
            std::unique_ptr<TGraphic> g;
            if (cls == "TJPEGImage")
                g = std::make_unique<TJPEGImage>();
            else if (cls == "TBitmap")
                g = std::make_unique<TBitmap>();
            else
                throw base::Exception("Unknown picture format " + cls);
            base::TMemoryStream m(v.text.substr(zero + 1));
            g->LoadFromStream(m);
            SetGraphic(std::move(g));
        },
        [this](TWriter&) {
            base::TMemoryStream m;
            m_graphic->SaveToStream(m);
            // Any graphic other than a JPEG is named TBitmap, one of the two names the reader
            // accepts.
            std::string cls = dynamic_cast<TJPEGImage*>(m_graphic.get()) ? "TJPEGImage" : "TBitmap";
            return TStreamValue::Binary(cls + std::string(1, '\0') + m.Data());
        },
        m_graphic && !m_graphic->Empty());
}

// --- TImage ---

void TImage::DeclareProperties(TPropertyTable<TImage>& p)
{
    p.Bool("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    p.Object("Picture", [](const TImage& i) { return i.Picture(); }, &TImage::SetPicture).NoDefault();
    p.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    p.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    p.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

TImage::TImage(TComponent* owner) : TControl(owner), m_picture(std::make_unique<TPicture>())
{
    auto* w = new TPaintWidget();
    w->paint = [this, w](QPainter& p) {
        TGraphic* g = m_picture->Graphic();
        const QImage* img = g ? g->Pixels() : nullptr;
        if (!img)
            return;
        // Without Stretch the image keeps its own size at the top left; Proportional alone changes
        // nothing.
        QRect target(0, 0, img->width(), img->height());
        if (m_stretch) {
            target = w->rect();
            if (m_proportional) {
                // The aspect ratio is kept inside the widget: a 200x100 image in a 105x105 box
                // becomes 105x52, still at the top left unless Center moves it.
                QSize s = img->size().scaled(w->size(), Qt::KeepAspectRatio);
                target = QRect(0, 0, s.width(), s.height());
            }
        }
        if (m_center)
            target.moveCenter(w->rect().center());
        p.drawImage(target, *img);
    };
    SetWidget(w);
    SetBounds(0, 0, 105, 105);
    // Every graphic change, including Bitmap()'s conversion, repaints the image.
    m_picture->OnChange = [this] { Invalidate(); };
}

TImage::~TImage()
{
    // The callback is cleared first, so nothing the picture reports while being torn down reaches
    // this half-destroyed control.
    m_picture->OnChange = nullptr;
}

void TImage::SetPicture(TPicture* picture)
{
    // The picture's contents are copied in and the caller keeps its object; null, or the image's
    // own picture, changes nothing.
    if (picture && picture != m_picture.get())
        m_picture->Assign(picture);
}

void TImage::SetStretch(bool v)
{
    m_stretch = v;
    Invalidate();
}

void TImage::SetCenter(bool v)
{
    m_center = v;
    Invalidate();
}

void TImage::SetProportional(bool v)
{
    m_proportional = v;
    Invalidate();
}

void TImage::SetTransparent(bool v)
{
    m_transparent = v;
    Invalidate();
}

// --- TPaintBox ---

void TPaintBox::DeclareProperties(TPropertyTable<TPaintBox>& p)
{
    p.Event("OnPaint", types::TNotifyEvent(), &TPaintBox::OnPaint);
}

namespace {

// The paint box's widget: drags of this program's controls and the mouse
// leaving go to the box's events.
class TPaintBoxWidget : public TPaintWidget
{
public:
    // Without this, Qt sends no drag events to the widget.
    explicit TPaintBoxWidget(TPaintBox* box) : m_box(box) { setAcceptDrops(true); }

protected:
    bool Accepts(QDropEvent* e) const
    {
        // This is null for drags that did not start at a control of this program, and those are
        // refused without asking.
        TControl* source = DragSourceOf(e->mimeData());
        bool accept = false;
        if (source && m_box->OnDragOver.Assigned()) {
            const QPoint at = e->position().toPoint();
            // An exception from the handler is reported, and the drag gets whatever accept held
            // when it was thrown.
            Guarded([&] { m_box->OnDragOver(m_box, source, at.x(), at.y(), accept); });
        }
        return accept;
    }
    void Over(QDropEvent* e)
    {
        // This runs on enter and on every move, so the answer may change with the position.
        if (Accepts(e))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { Over(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { Over(e); }
    void dragLeaveEvent(QDragLeaveEvent*) override { Guarded([this] { m_box->OnMouseLeave(m_box); }); }
    void dropEvent(QDropEvent* e) override
    {
        TControl* source = DragSourceOf(e->mimeData());
        if (!source || !m_box->OnDragDrop.Assigned()) {
            e->ignore();
            return;
        }
        // The source keeps what was dragged.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        const QPoint at = e->position().toPoint();
        Guarded([&] { m_box->OnDragDrop(m_box, source, at.x(), at.y()); });
    }
    void leaveEvent(QEvent* e) override
    {
        TPaintWidget::leaveEvent(e);
        // A box on its way out (hidden as its window goes) has no one left
        // to tell.
        if (!m_box->HasState(csDestroying))
            Guarded([this] { m_box->OnMouseLeave(m_box); });
    }

private:
    TPaintBox* m_box;
};

} // namespace

TPaintBox::TPaintBox(TComponent* owner) : TControl(owner)
{
    auto* w = new TPaintBoxWidget(this);
    w->paint = [this, w](QPainter& p) {
        // Each paint attaches the canvas to this painter and copies the control's font; Guarded
        // catches what OnPaint throws, so Detach always runs.
        m_canvas.AttachPainter(&p, Bounds(0, 0, w->width(), w->height()));
        m_canvas.Font().Assign(*Font());
        Guarded([this] { OnPaint(this); });
        m_canvas.Detach();
    };
    SetWidget(w);
    SetBounds(0, 0, 105, 105);
}

TPaintBox::~TPaintBox() = default;

} // namespace orv::platform::ui
