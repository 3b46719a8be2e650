#pragma once

// A paint device that keeps what was drawn on it: the texts with their positions and fonts, and
// the number of other shapes. Tests of the paint room read pictures back through it without the
// SVG module, which under Qt 5 would bring the widgets in.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <QVector>

struct RecordedText
{
    QString text;
    QPointF position;
    QFont font;
};

class RecordingEngine : public QPaintEngine
{
public:
    // Claims every feature, so QPainter hands over its calls as they are instead of emulating some
    // of them with others.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++images; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { ++images; }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // With all features claimed, the point arrives untransformed. Mapping it here gives the
        // place on the device after translation, scaling and rotation.
        texts.append({item.text(), painter()->transform().map(p), item.font()});
    }
    void drawPath(const QPainterPath &) override { ++shapes; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++shapes; }
    // One call may carry several lines, so the count is added; a path or a polygon counts as one.
    void drawLines(const QLineF *, int count) override { shapes += count; }
    void drawRects(const QRectF *, int count) override { shapes += count; }
    void drawEllipse(const QRectF &) override { ++ellipses; }
    Type type() const override { return QPaintEngine::User; }

    QVector<RecordedText> texts;
    int shapes = 0;
    int ellipses = 0;
    int images = 0;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QSize &deviceSize) : size(deviceSize) {}
    QPaintEngine *paintEngine() const override { return &engine; }

    QStringList texts() const
    {
        QStringList all;
        for (const RecordedText &t : engine.texts)
            all << t.text;
        return all;
    }

    // paintEngine() is const but has to return a pointer through which painting changes the
    // engine.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        // Millimetres at 96 dpi, 25.4 / 96 in whole numbers: 960 pixels give 254 mm.
        case PdmWidthMM: return size.width() * 254 / 960;
        case PdmHeightMM: return size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // The same ratio of 1 in Qt's fixed-point form; a plain 1 here would read as nearly zero.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize size;
};
