// Which objects of a prepared page reach the canvas: the preview skips what
// it does not show and pages set invisible, a printer gets everything.

#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/FrViewDraw.h"

#include "platform/print/PrintCanvas.h"
#include "testsupport/Artifacts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <set>
#include <string>

namespace orv::reports::test {

using platform::print::TPrintCanvas;

namespace {

// A paint engine that notes every text it is asked to draw, clipped away or
// not: what the painter hands on is what the caller chose to draw.
class TNotingEngine : public QPaintEngine
{
public:
    TNotingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { Texts.insert(item.text().toStdString()); }
    Type type() const override { return QPaintEngine::User; }
    std::set<std::string> Texts;
};

class TNotingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::set<std::string>& Texts() { return m_engine.Texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 800;
        case PdmHeight: return 1000;
        case PdmWidthMM: return 211;
        case PdmHeightMM: return 264;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable TNotingEngine m_engine;
};

class PreparedPageDrawTest : public ReportTest
{
protected:
    // One prepared page: a title band holding three texts side by side, each
    // one letter (texts reach the engine a character at a time).
    void SetUp() override
    {
        ReportTest::SetUp();
        report = NewReport();
        TfrPage* p = AddPage(*report);
        AddBand(p, btReportTitle, "Title", 10, 40);
        AddMemo(p, "Far", 20, 15, 100, 20, "'F'");
        AddMemo(p, "Near", 100, 15, 95, 20, "'N'");
        AddMemo(p, "Inside", 250, 15, 100, 20, "'I'");
        ASSERT_TRUE(report->Prepare()) << frEngine().ErrorText;
        ASSERT_EQ(report->EMFPages.Count(), 1);
    }
    void TearDown() override
    {
        report.reset();
        ReportTest::TearDown();
    }
    std::unique_ptr<TfrReport> report;
};

} // namespace

// The preview draws the objects whose rectangle, widened by 10 pixels right
// and below, meets the part of the canvas it paints; a page set invisible
// is not drawn and its unpacked objects go. A printer gets every object.
TEST_F(PreparedPageDrawTest, ThePreviewDrawsWhatItShowsAndThePrinterEverything)
{
    const struct
    {
        const char* name;
        bool preview;
        bool pageVisible;
        std::set<std::string> drawn;
    } cases[] = {
        {"preview", true, true, {"N", "I"}},
        {"preview of a page set invisible", true, false, {}},
        {"printer", false, true, {"F", "N", "I"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrEMFPage& rec = report->EMFPages[0];
        rec.Visible = c.pageVisible;
        TNotingDevice device;
        {
            QPainter painter(&device);
            // The part being painted: from x 200 on.
            painter.setClipRect(QRect(200, 0, 400, 1000));
            TPrintCanvas canvas(&painter);
            if (c.preview) {
                TfrReportPreviewSource(*report).DrawPage(0, canvas, 0, 0, 1.0);
            } else {
                DrawPreparedPage(*report->EMFPages.ObjectsToPage(0), canvas, 1.0, 0, 0);
                rec.Page.reset();
            }
        }
        EXPECT_EQ(device.Texts(), c.drawn);
        if (c.preview && c.pageVisible) {
            // How it looks: the painted part from x 200 on, on an image.
            platform::print::TPrintImage image(600, 120);
            QPainter painter(&image.Image());
            painter.setClipRect(QRect(200, 0, 400, 120));
            TPrintCanvas canvas(&painter);
            TfrReportPreviewSource(*report).DrawPage(0, canvas, 0, 0, 1.0);
            painter.end();
            image.SavePng(orv::testing::ArtifactPath("preview-part-painted.png"));
        }
        EXPECT_EQ(rec.Page, nullptr) << "nothing stays unpacked";
        rec.Visible = true;
    }
}

} // namespace orv::reports::test
